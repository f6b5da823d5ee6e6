#pragma once

#include <QString>

// The names of the file tools (ToolExecutor::registerFileToolHandlers) that other code calls by
// name, written once: the tools' declarations and the plans that call them read them from here.
namespace FileTools {
inline constexpr QLatin1StringView createDirectory{"create_directory"};
inline constexpr QLatin1StringView deletePath{"delete_path"};
inline constexpr QLatin1StringView editFile{"edit_file"};
inline constexpr QLatin1StringView readFile{"read_file"};
inline constexpr QLatin1StringView writeFile{"write_file"};
} // namespace FileTools
