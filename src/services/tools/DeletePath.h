#pragma once

#include "services/tools/ToolResult.h"

#include <QString>

namespace ToolExecutor {

// Removes the file, link or folder with everything in it: "Deleted PATH", else
// "Error: " + why. A link is removed itself, never what it points at. A removal is
// noted to the local-change observer.
ToolResult deletePath(const QString& path);

} // namespace ToolExecutor
