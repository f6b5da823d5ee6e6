#pragma once

#include <QString>

class ToolRegistry;

namespace ToolExecutor {

// The game tools: the 3D game studio and the ROM studio.
// Declared with their names and catalogue entries; until their implementations land,
// each answers that it is not available in this build yet.
void declareGameTools(ToolRegistry& registry);

} // namespace ToolExecutor

// The names of the tools above that other code calls by name.
namespace GameTools {
inline constexpr QLatin1StringView buildGame{"build_game"};
inline constexpr QLatin1StringView buildRom{"build_rom"};
inline constexpr QLatin1StringView debugRom{"debug_rom"};
inline constexpr QLatin1StringView importRom{"import_rom"};
inline constexpr QLatin1StringView runRom{"run_rom"};
inline constexpr QLatin1StringView scaffold3dGame{"scaffold_3d_game"};
inline constexpr QLatin1StringView scaffoldRomStudio{"scaffold_rom_studio"};
} // namespace GameTools
