#include "services/games/GameToolDeclarations.h"

#include "services/tools/ToolRegistry.h"

namespace ToolExecutor {

void declareGameTools(ToolRegistry& registry)
{
    registry.add({.name = "scaffold_3d_game",
                  .catalogue = {{330, "scaffold_3d_game",
                                  "AI Game Studio: full 3D game project",
                                  {{"engine"}, {"name"}, {"genre"}, {"path"}},
                                  {"engine", "name"}}}});
    registry.add({.name = "build_game",
                  .catalogue = {{340, "build_game", "Run/play 3D game project", {{"engine"}, {"path"}}, {"engine", "path"}}},
                  .streamsTerminal = true,
                  .kind = ToolKind::gameBuild,
                  .offload = ToolOffload::gameBuild});
    registry.add({.name = "add_game_level",
                  .catalogue = {{350, "add_game_level",
                                  "Add level JSON to game",
                                  {{"game_path"}, {"level_name"}, {"description"}},
                                  {"game_path", "level_name"}}}});
    registry.add({.name = "scaffold_rom_studio",
                  .streamsTerminal = true});
    registry.add({.name = "build_rom",
                  .streamsTerminal = true,
                  .offload = ToolOffload::gameBuild});
    registry.add({.name = "run_rom",
                  .streamsTerminal = true});
    registry.add({.name = "debug_rom",
                  .streamsTerminal = true});
    registry.add({.name = "import_rom",
                  .streamsTerminal = true});
}

} // namespace ToolExecutor
