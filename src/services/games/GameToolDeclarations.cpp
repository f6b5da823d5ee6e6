#include "services/games/GameToolDeclarations.h"

#include "models/GameEngineIds.h"
#include "services/foundation/SafetyGate.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/games/GameROMStudio.h"
#include "services/games/GameScaffolder.h"
#include "services/tools/ToolRegistry.h"
#include "services/tools/XcodeProjectNames.h"

namespace ToolExecutor {

namespace {

// The folder a game is written into: the argument when one is given, else the games root.
QString gamesRootArgument(const ToolArgs& args, const QString& key)
{
    return nilIfEmpty(str(args, key)).value_or(defaultGamesRoot());
}

// Scaffolds write below the folder the model names, so it passes the write check of
// "write_file".
std::optional<QString> rootRefusal(const QString& root)
{
    if (!SafetyGate::assessWrite(root).blocked)
        return std::nullopt;
    return WorkspaceBoundaryGuard::blockWriteMessage(root);
}

ToolResult scaffoldResult(QString text)
{
    const bool ok = text.startsWith(QStringLiteral("✅"));
    return ToolResult{ok, std::move(text), {}};
}

ToolResult scaffold3dGameTool(const ToolCall& call)
{
    const QString engine = str(call.args, QStringLiteral("engine"), QLatin1String(GameEngineIds::web3d));
    const QString name = str(call.args, QStringLiteral("name"));
    const QString genre = str(call.args, QStringLiteral("genre"), QStringLiteral("adventure"));
    const QString root = gamesRootArgument(call.args, QStringLiteral("path"));
    if (const std::optional<QString> refusal = rootRefusal(root))
        return ToolResult::failure(*refusal);

    if (engine == QLatin1String(GameEngineIds::nesRomStudio) || engine == QLatin1String("nes_rom"))
        return scaffoldResult(GameROMStudio::scaffoldNewProject(name, genre, root));
    if (engine == QLatin1String(GameEngineIds::godot3d) || engine == QLatin1String(GameEngineIds::swift3d))
        return scaffoldResult(GameROMStudio::scaffoldFullStackGame(engine, name, genre, root));
    return scaffoldResult(GameScaffolder::scaffold(engine, name, genre, root));
}

ToolResult scaffoldRomStudioTool(const ToolCall& call)
{
    const QString name = str(call.args, QStringLiteral("name"), QStringLiteral("MyROMGame"));
    const QString genre = str(call.args, QStringLiteral("genre"), QStringLiteral("NES game"));
    const QString root = gamesRootArgument(call.args, QStringLiteral("path"));
    if (const std::optional<QString> refusal = rootRefusal(root))
        return ToolResult::failure(*refusal);
    return scaffoldResult(GameROMStudio::scaffoldNewProject(name, genre, root));
}

// The ROM file is only read; the project goes below the games root, which is checked.
ToolResult importRomTool(const ToolCall& call)
{
    const QString source = str(call.args, QStringLiteral("path"));
    const QString name = str(call.args, QStringLiteral("name"), QStringLiteral("Imported"));
    const QString root = gamesRootArgument(call.args, QStringLiteral("games_root"));
    if (const std::optional<QString> refusal = rootRefusal(root))
        return ToolResult::failure(*refusal);
    return scaffoldResult(GameROMStudio::importROM(source, name, root));
}

} // namespace

void declareGameTools(ToolRegistry& registry)
{
    registry.add({.name = GameTools::scaffold3dGame,
                  .catalogue = {{330, GameTools::scaffold3dGame,
                                  "AI Game Studio: full 3D game project",
                                  {{"engine"}, {"name"}, {"genre"}, {"path"}},
                                  {"engine", "name"}}},
                  .handler = scaffold3dGameTool});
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
                  .streamsTerminal = true,
                  .handler = scaffoldRomStudioTool});
    registry.add({.name = GameTools::buildRom,
                  .streamsTerminal = true,
                  .offload = ToolOffload::gameBuild});
    registry.add({.name = GameTools::runRom,
                  .streamsTerminal = true});
    registry.add({.name = GameTools::debugRom,
                  .streamsTerminal = true});
    registry.add({.name = GameTools::importRom,
                  .streamsTerminal = true,
                  .handler = importRomTool});
}

} // namespace ToolExecutor
