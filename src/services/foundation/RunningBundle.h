#pragma once

#include <QString>
#include <functional>
#include <tl/expected.hpp>

class CancelToken;

// The running application's bundle. On Linux the bundle is the folder that holds the
// executable (an install keeps it as "<install>/DUZIVE.app/"), and its version is the
// application version ("0" when none is set).
namespace RunningBundle {

QString path();
QString shortVersion();

// Copies the bundle folder, recursively, to `destination` (which must not exist). Done,
// or why not (a partial copy may remain).
tl::expected<void, QString> copyTo(const QString& destination);

// Copies a folder tree; symbolic links are recreated as links, not followed. A cancelled
// token stops the copy between two entries (a partial copy remains). Done, or why not.
tl::expected<void, QString> copyFolder(const QString& source, const QString& destination,
                                       const CancelToken* cancel = nullptr);

// Tests point the bundle elsewhere (empty path restores the real one).
void overrideForTesting(const QString& bundlePath, const QString& version = QString());

} // namespace RunningBundle
