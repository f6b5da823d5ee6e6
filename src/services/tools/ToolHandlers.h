#pragma once

#include "services/tools/ToolDispatchTable.h"

#include <QHash>

// The handler families of the dispatcher register here under their main names.
namespace ToolExecutor {

void registerBuiltInToolHandlers(QHash<QString, ToolHandler>& handlers);

// Families, one per source file.
void registerShellToolHandlers(QHash<QString, ToolHandler>& handlers);
void registerRemoteToolHandlers(QHash<QString, ToolHandler>& handlers);
void registerAppToolHandlers(QHash<QString, ToolHandler>& handlers);

// The "path" argument when it is a non-empty text; else the project root when there is
// one (even an empty one); else ".".
QString workingPath(const ToolCall& call);

} // namespace ToolExecutor
