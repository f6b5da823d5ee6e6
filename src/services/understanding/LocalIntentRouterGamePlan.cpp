// Game requests go straight to the game studio's tools: ROM import, ROM studio
// projects, ROM build and run, or a whole new game from an engine template.
#include "services/understanding/LocalIntentRouterProjectPlans.h"

#include "models/CodeToolNames.h"
#include "models/GameEngineIds.h"
#include "models/GameToolNames.h"
#include "platform/PathText.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/projects/ProjectNameSanitizer.h"
#include "services/projects/ProjectToolDeclarations.h"
#include "services/understanding/IntentRouteLog.h"
#include "services/understanding/LocalIntentRouter.h"

namespace LocalIntentRouter {

namespace {

bool gamePlanHasAny(const QString& lower, std::initializer_list<const char*> words)
{
    for (const char* word : words) {
        if (lower.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

// The first engine whose words the request uses; a Pac-Man style 2D game otherwise.
QString gameEngineFor(const QString& lower)
{
    const char* engine = GameEngineIds::pacman2d;
    if (gamePlanHasAny(lower, {"mario", "kart", "racing"}))
        engine = GameEngineIds::godot3d;
    else if (lower.contains(QLatin1String("nes")))
        engine = GameEngineIds::nesRomStudio;
    else if (lower.contains(QLatin1String("pac")))
        engine = GameEngineIds::pacman2d;
    else if (gamePlanHasAny(lower, {"pygame", "2d"}))
        engine = GameEngineIds::game2d;
    else if (gamePlanHasAny(lower, {"web", "browser"}))
        engine = GameEngineIds::web3d;
    else if (lower.contains(QLatin1String("unity")))
        engine = GameEngineIds::unity3d;
    else if (gamePlanHasAny(lower, {"csharp", "c#"}))
        engine = GameEngineIds::windowsCsharp;
    return QString::fromLatin1(engine);
}

} // namespace

std::optional<Plan> gameStudioPlan(const QString& prompt, const QString& lower, const QString& corrected,
                                   const QString& projectRoot)
{
    if (!looksLikeGameStudioRequest(lower))
        return std::nullopt;
    const QString gamesRoot = PathText::join(DuziveInstallLayout::projectsRoot(), QStringLiteral("Games"));
    const QString name = ProjectNameSanitizer::sanitize(extractNameRaw(corrected, QStringLiteral("MyGame")), corrected);
    const QString gamePath = PathText::join(gamesRoot, QString(name).remove(QLatin1Char(' ')));
    const QString romTarget = projectRoot.isEmpty() ? gamesRoot : projectRoot;

    if (lower.contains(QLatin1String("import")) && gamePlanHasAny(lower, {"rom", ".nes"})) {
        std::optional<QString> rom = firstMatch(QStringLiteral("(?i)([/~][^\\s'\"]+\\.nes)"), corrected);
        if (!rom)
            rom = firstMatch(QStringLiteral("(?i)([/~][^\\s'\"]+\\.bin)"), corrected);
        if (!rom)
            return std::nullopt; // the model asks where the ROM is
        return singleCallPlan(GameTools::importRom,
                              {{QStringLiteral("path"), *rom},
                               {QStringLiteral("name"), name},
                               {QStringLiteral("games_root"), gamesRoot}},
                              QStringLiteral("Import ROM into Game ROM Studio project"));
    }
    if (gamePlanHasAny(lower, {"rom studio", "nes game", "6502", "assembly game", "decompile rom"}))
        return singleCallPlan(
            GameTools::scaffoldRomStudio,
            {{QStringLiteral("name"), name}, {QStringLiteral("genre"), prompt}, {QStringLiteral("path"), gamesRoot}},
            QStringLiteral("Create Game ROM Studio project (6502 → .nes)"));
    if (gamePlanHasAny(lower, {"build rom", "compile rom", "assemble game"}))
        return singleCallPlan(GameTools::buildRom, {{QStringLiteral("path"), romTarget}},
                              QStringLiteral("Build .nes from assembly source"));
    if (gamePlanHasAny(lower, {"run rom", "play rom", "emulator preview", "debug rom"})) {
        const bool debug = lower.contains(QLatin1String("debug"));
        return singleCallPlan(debug ? GameTools::debugRom : GameTools::runRom, {{QStringLiteral("path"), romTarget}},
                              debug ? QStringLiteral("Debug ROM with CPU overlay")
                                    : QStringLiteral("Run ROM in internal emulator"));
    }

    const QString engine = gameEngineFor(lower);
    logIntentRoute(QStringLiteral("gameStudio.") + engine, prompt);
    return Plan{{planStep(GameTools::scaffold3dGame,
                            {{QStringLiteral("engine"), engine},
                             {QStringLiteral("name"), name},
                             {QStringLiteral("genre"), prompt},
                             {QStringLiteral("path"), gamesRoot}}),
                 planStep(GameTools::buildGame, {{QStringLiteral("engine"), engine}, {QStringLiteral("path"), gamePath}}),
                 planStep(ProjectTools::generateProjectDocs, {{QStringLiteral("path"), gamePath}}),
                 planStep(CodeTools::openItem, {{QStringLiteral("path"), gamePath}})},
                QStringLiteral("Create playable ") + engine + QStringLiteral(" game (") + name
                    + QStringLiteral(") + build + open")};
}

} // namespace LocalIntentRouter
