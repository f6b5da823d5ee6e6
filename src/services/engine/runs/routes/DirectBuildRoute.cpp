// The AI direct build and the fast Mac build: one coding agent writes the whole app, so
// the run skips research and worker armies, tells the agent to write complete sources
// before building, makes sure the project folder exists and leaves the run to the worker
// rows as a single-coder build.

#include "services/engine/runs/routes/DirectBuildRoute.h"

#include "platform/RunBlocking.h"
#include "services/ai/FrontierModelStore.h"
#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/sessions/ChatSessionController.h"
#include "services/engine/runs/RouteDiagnostics.h"
#include "services/engine/runs/ForegroundRun.h"
#include "services/prompts/AppConfig.h"
#include "services/understanding/IntentRouteLog.h"
#include "services/engine/loop/AgentLoop.h"
#include "services/engine/loop/LocalBuildSupport.h"

#include <QPointer>

QCoro::Task<bool> DirectBuildRoute::run(std::shared_ptr<ForegroundRun> run)
{
    const Parts& parts = m_parts;
    const QPointer<QObject> self(&parts.owner);
    const bool aiDirect = run->aiDirectBuild;
    LocalIntentRouter::logIntentRoute(aiDirect ? QStringLiteral("runNow.aiDirectBuild")
                                               : QStringLiteral("runNow.fastMacBuild"),
                                      run->prompt);
    parts.activity.pushThinking(QStringLiteral("Fast path — single coder agent (the model writes the code itself, as an AI code "
                                            "editor would)"),
                             AgentThinkingLineKind::planning);
    parts.activity.appendThought(QStringLiteral("Skipping research + Army — write Swift first, then build"), AgentThoughtPhase::route);

    if (aiDirect) {
        parts.activity.appendThought(FrontierModelStore::isActive()
                          ? QStringLiteral("Frontier model active — AI writes real, complete Swift (no template shell)")
                          : QStringLiteral("Local Ollama AI build — Qwen2.5-Coder writes Swift via tools (no template "
                                           "shell)"),
                                  AgentThoughtPhase::route);
        run->composedPrompt += QStringLiteral("\n\nWrite complete, real Swift files (App, Views, Models, logic) with "
                                              "write_file, then build_project apple_app. No placeholder shells.");
    } else {
        run->composedPrompt += QStringLiteral("\n\n") + AppConfig::macAppBuildPromptBlock();
    }

    run->rootSnapshot = run->root;
    const QString root = co_await parts.agentLoop.buildSupport().ensureMacAppFolderForDerozuBuild(run->root, run->prompt);
    if (!self)
        throw AwaitingObjectGone{};
    run->root = root;
    parts.sessions.projectLock().syncActiveProjectPath(root);
    RouteDiagnostics::e2eDiag(QStringLiteral("afterEnsureFolder root=") + root
                              + QStringLiteral(" fastMacBuild=true aiDirectBuild=")
                              + (aiDirect ? QStringLiteral("true") : QStringLiteral("false")));
    // A stop while the folder was prepared ends the run before the hand-off starts work.
    if (run->cancelled())
        co_return true;

    run->singleCoderBuild = true;
    run->researchNotes = std::nullopt;
    run->preparedForWorkers = true;
    co_return false;
}
