#pragma once

#include <QString>

class ToolRegistry;

namespace ToolExecutor {

// The tools that work through the developer services: copy, move, rename and open, the
// code searches, the repository summary and the pull-request review. Also installs the
// gates' tolerant matcher behind edit_file.
void registerCodeToolHandlers(ToolRegistry& registry);

} // namespace ToolExecutor

// The names of the tools above that other code calls by name.
namespace CodeTools {
inline constexpr QLatin1StringView copyFile{"copy_file"};
inline constexpr QLatin1StringView moveFile{"move_file"};
inline constexpr QLatin1StringView openItem{"open_item"};
inline constexpr QLatin1StringView renameFile{"rename_file"};
} // namespace CodeTools
