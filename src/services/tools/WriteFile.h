#pragma once

#include "services/tools/ToolResult.h"

#include <QByteArray>
#include <QString>
#include <tl/expected.hpp>

class AgentFilePlace;

namespace ToolExecutor {

// Replaces the file with `content` as UTF-8, atomically, creating the missing folders
// above it: "Wrote N bytes → PATH" (N the UTF-8 byte count), else "Error: " + why. A
// written file is noted to the local-change observer and reported as written. The path
// is reached below its writable root without following a link (AgentFilePlace); a last
// component that is a link into the same project folder is written through.
ToolResult writeFile(const QString& path, const QString& content);

// Creates the folder and every missing one above it, one at a time below its writable
// root, never through a link; an existing folder is a success: "Created PATH", else
// "Error: " + why. A created folder is reported as changed.
ToolResult createDirectory(const QString& path);

// The atomic UTF-8 write shared by the file tools, as writeFile() writes; done, or why it
// failed.
tl::expected<void, QString> replaceFileText(const QString& target, const QString& content);

// Replaces the file at `place` (its last link already followed) with `bytes`, making the
// missing folders above it: a link found there now is refused, never written through nor
// replaced. Done, or why it failed.
tl::expected<void, QString> replaceFileAt(const AgentFilePlace& place, const QByteArray& bytes);

} // namespace ToolExecutor
