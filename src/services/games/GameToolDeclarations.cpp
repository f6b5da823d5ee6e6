#include "services/games/GameToolDeclarations.h"

#include "services/tools/ToolRegistry.h"

namespace ToolExecutor {

void declareGameTools(ToolRegistry& registry)
{
    registry.add({.name = GameTools::scaffold3dGame,
                  .catalogue = {{330, GameTools::scaffold3dGame,
                                  "AI Game Studio: full 3D game project",
                                  {{"engine"}, {"name"}, {"genre"}, {"path"}},
                                  {"engine", "name"}}}});
    registry.add({.name = GameTools::buildGame,
                  .catalogue = {{340, GameTools::buildGame, "Run/play 3D game project", {{"engine"}, {"path"}}, {"engine", "path"}}},
                  .streamsTerminal = true,
                  .kind = ToolKind::gameBuild,
                  .offload = ToolOffload::gameBuild});
    registry.add({.name = "add_game_level",
                  .catalogue = {{350, "add_game_level",
                                  "Add level JSON to game",
                                  {{"game_path"}, {"level_name"}, {"description"}},
                                  {"game_path", "level_name"}}}});
    registry.add({.name = GameTools::scaffoldRomStudio,
                  .streamsTerminal = true});
    registry.add({.name = GameTools::buildRom,
                  .streamsTerminal = true,
                  .offload = ToolOffload::gameBuild});
    registry.add({.name = GameTools::runRom,
                  .streamsTerminal = true});
    registry.add({.name = GameTools::debugRom,
                  .streamsTerminal = true});
    registry.add({.name = GameTools::importRom,
                  .streamsTerminal = true});
}

} // namespace ToolExecutor
