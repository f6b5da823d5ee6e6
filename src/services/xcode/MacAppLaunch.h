#pragma once

#include "services/tools/ToolResult.h"

#include <QString>
#include <QStringList>

class CancelToken;

// Starting the application a project builds, found in Xcode's derived-data folder.
namespace ToolExecutor {

// Starts the application a project builds: "✅ Launched <bundle>\n..." or "Error: ...".
ToolResult launchMacApp(const QString& projectPath, const CancelToken* cancel = nullptr);

// The path of a built bundle for one of the names (empty names and repeats left out),
// or the empty text.
QString findBuiltApp(const QStringList& productNames, const CancelToken* cancel = nullptr);

// True when the bundle's "Contents/MacOS" folder holds an executable file.
bool appHasExecutable(const QString& bundlePath);

} // namespace ToolExecutor
