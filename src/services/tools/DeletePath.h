#pragma once

#include "services/tools/ToolResult.h"

#include <QString>

namespace ToolExecutor {

// Removes the file, link or folder with everything in it: "Deleted PATH", else
// "Error: " + why. A link is removed itself, never what it points at, and no link is
// followed on the way: the parent folder is opened below its writable root
// (AgentFilePlace) and the entry removed from it (TreeRemoval). A removal is noted to
// the local-change observer.
ToolResult deletePath(const QString& path);

} // namespace ToolExecutor
