#pragma once

#include "models/GameToolNames.h"

#include <QString>

class ToolRegistry;

namespace ToolExecutor {

// The game tools: the 3D game studio and the ROM studio. "scaffold_3d_game",
// "scaffold_rom_studio" and "import_rom" create games below the games root (or a folder
// that passes the write check), "add_game_level" writes a level where "write_file" may
// write; "build_game" plays a game, "build_rom", "run_rom" and "debug_rom" work on the
// ROM project of their working path.
void declareGameTools(ToolRegistry& registry);

} // namespace ToolExecutor
