#pragma once

#include <QString>

// The names of the code tools (ToolExecutor::registerCodeToolHandlers) that other code calls by
// name, written once: the tools' declarations and the plans that call them read them from here.
namespace CodeTools {
inline constexpr QLatin1StringView copyFile{"copy_file"};
inline constexpr QLatin1StringView moveFile{"move_file"};
inline constexpr QLatin1StringView openItem{"open_item"};
inline constexpr QLatin1StringView renameFile{"rename_file"};
} // namespace CodeTools
