/*
 * Binds the game and ROM tool names to handlers that turn a tool call into a request to
 * GameROMStudio or GameScaffolder. Each handler reads its arguments, fills in defaults and passes
 * back the result it gets. The two scaffolds, the import and the level tool first put their target
 * through rootRefusal, and a refusal ends the call before the studio or scaffolder is reached. The
 * handlers are local to this file, so callers reach them only through the registry that
 * declareGameTools fills.
 */
#include "services/games/GameToolDeclarations.h"

#include "models/GameEngineIds.h"
#include "platform/PathText.h"
#include "services/foundation/SafetyGate.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/games/GameLevel.h"
#include "services/games/GameROMStudio.h"
#include "services/games/GameScaffolder.h"
#include "services/tools/CloudFirstPolicy.h"
#include "services/tools/ToolRegistry.h"
#include "services/tools/XcodeProjectNames.h"

namespace ToolExecutor {

namespace {

// The folder a game is written into: the argument when one is given, else the games root.
QString gamesRootArgument(const ToolArgs& args, const QString& key)
{
    // An empty string counts as no argument, so a call with "path" set to "" ends up in
    // defaultGamesRoot() just like a call without it.
    return nilIfEmpty(str(args, key)).value_or(defaultGamesRoot());
}

// Scaffolds write below the folder the model names, so it passes the write check of
// "write_file".
std::optional<QString> rootRefusal(const QString& root)
{
    // SafetyGate decides and WorkspaceBoundaryGuard only supplies the wording. An empty optional
    // means the write may go ahead.
    if (!SafetyGate::assessWrite(root).blocked)
        return std::nullopt;
    return WorkspaceBoundaryGuard::blockWriteMessage(root);
}

ToolResult scaffold3dGameTool(const ToolCall& call)
{
    const QString engine = str(call.args, QStringLiteral("engine"), QLatin1String(GameEngineIds::web3d));
    // Unlike engine and genre, the name has no fallback here, so an absent one is left for
    // scaffoldGame to deal with.
    const QString name = str(call.args, QStringLiteral("name"));
    const QString genre = str(call.args, QStringLiteral("genre"), QStringLiteral("adventure"));
    const QString root = gamesRootArgument(call.args, QStringLiteral("path"));
    if (const std::optional<QString> refusal = rootRefusal(root))
        return ToolResult::failure(*refusal);

    return GameROMStudio::scaffoldGame(engine, name, genre, root);
}

ToolResult scaffoldRomStudioTool(const ToolCall& call)
{
    const QString name = str(call.args, QStringLiteral("name"), QStringLiteral("MyROMGame"));
    const QString genre = str(call.args, QStringLiteral("genre"), QStringLiteral("NES game"));
    const QString root = gamesRootArgument(call.args, QStringLiteral("path"));
    if (const std::optional<QString> refusal = rootRefusal(root))
        return ToolResult::failure(*refusal);
    return GameROMStudio::scaffoldNewProject(name, genre, root);
}

// The ROM file is only read; the project goes below the games root, which is checked.
ToolResult importRomTool(const ToolCall& call)
{
    // Here "path" is the ROM to read and "games_root" the destination, while in the two scaffold
    // tools "path" is the destination.
    const QString source = str(call.args, QStringLiteral("path"));
    const QString name = str(call.args, QStringLiteral("name"), QStringLiteral("Imported"));
    const QString root = gamesRootArgument(call.args, QStringLiteral("games_root"));
    if (const std::optional<QString> refusal = rootRefusal(root))
        return ToolResult::failure(*refusal);
    return GameROMStudio::importROM(source, name, root);
}

ToolResult buildGameTool(const ToolCall& call)
{
    const QString engine = str(call.args, QStringLiteral("engine"), QLatin1String(GameEngineIds::web3d));
    return GameScaffolder::build(engine, str(call.args, QStringLiteral("path")), call.cancel);
}

// The level file is written where the model says, so it passes the checks of
// "write_file" on that file.
ToolResult addGameLevelTool(const ToolCall& call)
{
    const QString gamePath = str(call.args, QStringLiteral("game_path"));
    const QString levelName = str(call.args, QStringLiteral("level_name"));
    const QString description = str(call.args, QStringLiteral("description"), QStringLiteral("AI level"));
    // The full file path is put together only for the two checks below: a game path /g/maze gives
    // a file in /g/maze/levels, named by GameLevel::fileName. addLevel gets the raw arguments
    // instead, so this join must keep matching the place where addLevel writes.
    const QString file = PathText::join(PathText::join(WorkspaceBoundaryGuard::normalizeWorkspacePath(gamePath),
                                                       QStringLiteral("levels")),
                                        GameLevel::fileName(levelName));
    // Two separate rules apply, each with its own message: first the blocked paths of
    // CloudFirstPolicy, then the write check. The first refusal is the one reported.
    if (CloudFirstPolicy::isBlockedPath(file))
        return ToolResult::failure(CloudFirstPolicy::blockMessage(file));
    if (const std::optional<QString> refusal = rootRefusal(file))
        return ToolResult::failure(*refusal);
    return GameScaffolder::addLevel(gamePath, levelName, description);
}

ToolResult buildRomTool(const ToolCall& call)
{
    const GameROMStudio::BuildResult built = GameROMStudio::build(workingPath(call.args, call.projectRoot), call.cancel);
    // build() returns its own BuildResult, so the success flag and message are repacked by hand
    // and the third member stays empty. run() and debug() already return a ToolResult.
    return ToolResult{built.ok, built.message, {}};
}

ToolResult runRomTool(const ToolCall& call)
{
    return GameROMStudio::run(workingPath(call.args, call.projectRoot), call.cancel);
}

ToolResult debugRomTool(const ToolCall& call)
{
    return GameROMStudio::debug(workingPath(call.args, call.projectRoot), call.cancel);
}

} // namespace

void declareGameTools(ToolRegistry& registry)
{
    // The defaults in the handler work independently of these lists: "engine" is in the second
    // one, yet a call without it still gets web3d.
    registry.add({.name = GameTools::scaffold3dGame,
                  .catalogue = {{330, GameTools::scaffold3dGame,
                                  "AI Game Studio: full 3D game project",
                                  {{"engine"}, {"name"}, {"genre"}, {"path"}},
                                  {"engine", "name"}}},
                  .handler = scaffold3dGameTool});
    registry.add({.name = GameTools::buildGame,
                  .catalogue = {{340, GameTools::buildGame, "Run/play 3D game project", {{"engine"}, {"path"}}, {"engine", "path"}}},
                  .streamsTerminal = true,
                  .handler = buildGameTool,
                  .kind = ToolKind::gameBuild,
                  .offload = ToolOffload::gameBuild});
    registry.add({.name = "add_game_level",
                  .catalogue = {{350, "add_game_level",
                                  "Add level JSON to game",
                                  {{"game_path"}, {"level_name"}, {"description"}},
                                  {"game_path", "level_name"}}},
                  .handler = addGameLevelTool});
    // This entry and the four after it have no catalogue; they give add() just the name, the
    // handler and their flags.
    registry.add({.name = GameTools::scaffoldRomStudio,
                  .streamsTerminal = true,
                  .handler = scaffoldRomStudioTool});
    registry.add({.name = GameTools::buildRom,
                  .streamsTerminal = true,
                  .handler = buildRomTool,
                  .offload = ToolOffload::gameBuild});
    registry.add({.name = GameTools::runRom,
                  .streamsTerminal = true,
                  .handler = runRomTool});
    registry.add({.name = GameTools::debugRom,
                  .streamsTerminal = true,
                  .handler = debugRomTool});
    registry.add({.name = GameTools::importRom,
                  .streamsTerminal = true,
                  .handler = importRomTool});
}

} // namespace ToolExecutor
