#pragma once

#include "services/tools/ToolResult.h"

#include <QString>
#include <optional>

namespace ToolExecutor {

// Replaces the file with `content` as UTF-8, atomically, creating the missing folders
// above it: "Wrote N bytes → PATH" (N the UTF-8 byte count), else "Error: " + why. A
// written file is noted to the local-change observer and reported as written.
ToolResult writeFile(const QString& path, const QString& content);

// Creates the folder and every missing one above it; an existing folder is a success:
// "Created PATH", else "Error: " + why. A created folder is reported as changed.
ToolResult createDirectory(const QString& path);

// The atomic UTF-8 write shared by the file tools; nothing, or why it failed.
std::optional<QString> replaceFileText(const QString& target, const QString& content);

} // namespace ToolExecutor
