#pragma once

#include <QString>

// The names of the game tools (ToolExecutor::declareGameTools) that other code calls by name,
// written once: the tools' declarations and the plans that call them read them from here.
namespace GameTools {
inline constexpr QLatin1StringView buildGame{"build_game"};
inline constexpr QLatin1StringView buildRom{"build_rom"};
inline constexpr QLatin1StringView debugRom{"debug_rom"};
inline constexpr QLatin1StringView importRom{"import_rom"};
inline constexpr QLatin1StringView runRom{"run_rom"};
inline constexpr QLatin1StringView scaffold3dGame{"scaffold_3d_game"};
inline constexpr QLatin1StringView scaffoldRomStudio{"scaffold_rom_studio"};
} // namespace GameTools
