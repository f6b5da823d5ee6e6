#pragma once

#include "models/GameToolNames.h"

#include <QString>

class ToolRegistry;

namespace ToolExecutor {

// The game tools: the 3D game studio and the ROM studio. "scaffold_3d_game",
// "scaffold_rom_studio" and "import_rom" create games below the games root (or a folder
// that passes the write check); the build, run, debug and level tools are declared with
// their names and catalogue entries and, until their implementations land, answer that
// they are not available in this build yet.
void declareGameTools(ToolRegistry& registry);

} // namespace ToolExecutor
