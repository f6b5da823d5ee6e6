#pragma once

#include <QString>

class ToolRegistry;

namespace ToolExecutor {

// The file tools: reading, writing, editing, listing, creating and deleting, and the
// file-name search. The write guards and the delete audit belong to the dispatcher.
void registerFileToolHandlers(ToolRegistry& registry);

} // namespace ToolExecutor

// The names of the tools above that other code calls by name.
namespace FileTools {
inline constexpr QLatin1StringView createDirectory{"create_directory"};
inline constexpr QLatin1StringView deletePath{"delete_path"};
inline constexpr QLatin1StringView editFile{"edit_file"};
inline constexpr QLatin1StringView readFile{"read_file"};
inline constexpr QLatin1StringView writeFile{"write_file"};
} // namespace FileTools
