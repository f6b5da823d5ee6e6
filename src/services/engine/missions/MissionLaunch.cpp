// The doors from the foreground run to multi-agent work: the mission entry and the three
// worker launches. The launches share one way of turning worker prompts into queued
// jobs; the background queue's drain starts them as slots come free.

#include "services/engine/missions/MissionLaunch.h"

#include "platform/Clock.h"
#include "services/ai/FrontierModelStore.h"
#include "services/engine/AgentEngine.h"
#include "services/engine/WorkerSlicePlan.h"
#include "services/engine/missions/WorkerJobQueue.h"
#include "services/foundation/StudioPreferences.h"
#include "services/jobs/DedeDaZezuzavCoordinator.h"
#include "services/jobs/MissionScheduler.h"
#include "services/projects/ProjectNameSanitizer.h"
#include "services/resources/WorkerPlatformLimits.h"
#include "services/routing/ModelRegistry.h"
#include "services/understanding/LocalIntentRouter.h"
#include "services/understanding/MissionIntentRouter.h"

#include <QFileInfo>
#include <QPointer>
#include <algorithm>

namespace {

// The figure the launch texts name for the workers that run at once.
const QString kOrchestrationConcurrentText = QStringLiteral("2");
// A hyper army needs a long request or one of these words, unless Use All Models is on.
constexpr qsizetype kOrchestrationHyperMinPromptLength = 160;

std::optional<QString> orchestrationRootOrNone(const QString& projectRoot)
{
    return projectRoot.isEmpty() ? std::nullopt : std::optional<QString>(projectRoot);
}

// One queued job per worker prompt, each at the front of the list, the first workers
// started while the later ones are still being queued; then the queue cap, the
// foreground released for the workers and one more drain.
void orchestrationQueueWorkers(AgentEngine& engine, const QStringList& prompts, const QString& titlePrefix,
                               AgentMode mode, const ModelProfile& profile, const QString& context,
                               const QString& projectRoot)
{
    StudioPreferences& preferences = StudioPreferences::shared();
    const bool useAllModels = preferences.useAllModelsEnabled();
    const int maxSteps = WorkerSlicePlan::stepCap(prompts.size(), mode, preferences.superMaxEnabled());
    const std::optional<QString> drainRoot = orchestrationRootOrNone(projectRoot);
    const QString count = QString::number(prompts.size());
    for (qsizetype i = 0; i < prompts.size(); ++i) {
        const QString role = WorkerSlicePlan::role(prompts.at(i));
        const AgentJob job = WorkerJobQueue::prepend(
            engine, titlePrefix + QString::number(i + 1) + QLatin1Char('/') + count + QStringLiteral(" · ") + role,
            WorkerSlicePlan::jobPrompt(role, prompts.at(i), useAllModels), mode, profile.id, maxSteps);
        engine.missions().registerWorkerJob(job.id, i);
        engine.runs().processQueue(context, drainRoot, true);
    }
    engine.runs().enforceQueueCap();
    engine.runs().releaseForegroundForWorkers();
    engine.live().setIsRunning(true);
    engine.runs().processQueue(context, drainRoot, true);
    engine.runs().syncWorkerProgress();
}

// How many workers a request gets out of `requested`.
int orchestrationWorkerCount(int requested, const QString& prompt)
{
    if (prompt.isEmpty())
        return std::min(requested, WorkerPlatformLimits::kMaxWorkers);
    return WorkerPlatformLimits::hyperWorkerCount(requested, prompt);
}

} // namespace

QCoro::Task<bool> MissionLaunch::handleMissionOrchestration(QString prompt, QString context, QString projectRoot,
                                                            AgentMode mode, ModelProfile profile,
                                                            AgentChatMode chatMode, PromptIntentRouter::Kind intent,
                                                            QPointer<ModelRegistry> registry)
{
    const bool handled = co_await m_flows.handleMissionOrchestration(
        std::move(prompt), std::move(context), std::move(projectRoot), mode, std::move(profile), chatMode, intent,
        std::move(registry));
    co_return handled;
}

// The per-role choice among the coding team's models belongs to the model assignment of
// worker armies; until it comes, every worker keeps the model it was given.
QCoro::Task<ModelProfile> MissionLaunch::profileForWorkerJob(QString /*workerPrompt*/, int /*workerIndex*/,
                                                             ModelProfile fallback, QString /*masterPrompt*/)
{
    co_return fallback;
}

// The Ruvev Odiz with the engine's own slices; the hyper-node planner of the
// orchestration work replaces them (coordinators, node statuses, per-slice models).
QCoro::Task<bool> MissionLaunch::spawnHyperArmy(QString prompt, QString context, QString projectRoot, AgentMode mode,
                                                ModelProfile profile, int workerCount)
{
    AgentEngine& engine = m_engine;
    const QString lower = prompt.toLower();
    StudioPreferences& preferences = StudioPreferences::shared();
    const bool declined = workerCount < 2 || LocalIntentRouter::looksLikeDirectScaffoldTask(lower)
        || MasterTaskIntent::resolve(prompt, projectRoot).skipHyperArmy()
        || PromptIntentRouter::classify(prompt) == PromptIntentRouter::Kind::imageCreate
        || LocalIntentRouter::looksLikeImageRequest(lower) || LocalIntentRouter::shouldSkipHyperArmy(prompt)
        || (mode == AgentMode::fast && !preferences.hyperArmyEnabled())
        || LocalIntentRouter::looksLikeCreativeWritingTask(lower) || LocalIntentRouter::looksLikeIncrementalEdit(lower)
        || (!preferences.useAllModelsEnabled() && prompt.size() < kOrchestrationHyperMinPromptLength
            && !lower.contains(QLatin1String("full app")) && !lower.contains(QLatin1String("entire project"))
            && !lower.contains(QLatin1String("ruvev odiz")));
    if (declined)
        co_return false;

    bool reachable = false;
    if (QPointer<ModelRegistry> registry = engine.registry())
        reachable = co_await registry->anyOllamaReachable();
    if (!reachable) {
        engine.activity().appendThought(QStringLiteral("Ollama offline — skipping Ruvev Odiz queue; using local tools + single-model retry"),
                                  AgentThoughtPhase::route);
        engine.activity().appendChatProgress(QStringLiteral("⚠️ Ollama offline — skipped worker queue; running local build tools…"));
        co_return false;
    }

    const QStringList prompts =
        WorkerSlicePlan::workerPrompts(prompt, orchestrationWorkerCount(workerCount, prompt));
    if (prompts.size() < 2)
        co_return false;
    const QString count = QString::number(prompts.size());
    engine.missions().startWorkerMission(prompt, prompts, context, orchestrationRootOrNone(projectRoot));
    engine.live().setHyperMissionLog({});
    engine.missions().setHyperProjectRoot(projectRoot);

    const QString summary = WorkerSlicePlan::summary(prompts);
    engine.activity().appendHyperLog(QStringLiteral("Plan: ") + count + QStringLiteral(" worker slices"));
    engine.activity().appendHyperLog(QString::number((prompts.size() + 127) / 128) + QStringLiteral(" coordinators · ") + count
                               + QStringLiteral(" workers · ") + kOrchestrationConcurrentText + QStringLiteral(" concurrent"));
    engine.activity().appendThought(QStringLiteral("Ruvev Odiz plan — ") + count + QStringLiteral(" workers, ") + count
                      + QStringLiteral(" logical slices:"),
                              AgentThoughtPhase::plan);
    for (const QString& line : summary.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        engine.activity().appendThought(line.trimmed(), AgentThoughtPhase::plan);
    engine.progress().apply(0.12, QStringLiteral("Ruvev Odiz"),
                  QStringLiteral("Planning ") + count + QStringLiteral(" worker slices · ") + kOrchestrationConcurrentText
                      + QStringLiteral(" concurrent"),
                  profile.name);
    engine.activity().pushThinking(summary, AgentThinkingLineKind::planning);
    engine.workPresenter().recordWork(QStringLiteral("hyper_army"), QStringLiteral("Ruvev Odiz planned"), prompt, {}, false);

    orchestrationQueueWorkers(engine, prompts, QStringLiteral("Hyper W "), mode, profile, context, projectRoot);
    engine.activity().appendHyperLog(QStringLiteral("Queued ") + count + QStringLiteral(" workers · ") + kOrchestrationConcurrentText
                       + QStringLiteral(" run concurrently"),
                               true);
    engine.sessions().appendChatMessage(ChatMessageRole::assistant,
                      QStringLiteral("⚡ **Ruvev Odiz** — ") + count
                          + QStringLiteral(" worker slices (Scaffold / Models / UI / Build / …).\n")
                          + kOrchestrationConcurrentText
                          + QStringLiteral(" run at once; queue drains until all finish. Progress = workers completed."));
    co_return true;
}

// The parallel coding team with the engine's own slices; the orchestration work brings
// the task orchestrator's batch and slice prompts, the per-worker models of Use All
// Models and its note.
QCoro::Task<bool> MissionLaunch::spawnParallelWorkers(QString prompt, QString context, QString projectRoot,
                                                      AgentMode mode, ModelProfile profile, int workerCount)
{
    AgentEngine& engine = m_engine;
    const QString lower = prompt.toLower();
    // A plain Mac app and a new app for the remote model are built by one agent; images
    // and requests that refuse an army are no work for a team.
    const bool declined = LocalIntentRouter::looksLikeSimpleMacAppBuild(lower)
        || (FrontierModelStore::isActive() && ProjectNameSanitizer::looksLikeNewAppBuildRequest(lower)
            && !LocalIntentRouter::looksLikeFixExistingProjectIntent(lower)
            && !LocalIntentRouter::looksLikeWebBrowserRepair(lower))
        || PromptIntentRouter::classify(prompt) == PromptIntentRouter::Kind::imageCreate
        || LocalIntentRouter::looksLikeImageRequest(lower) || LocalIntentRouter::shouldSkipHyperArmy(prompt)
        || workerCount < 2;
    if (declined)
        co_return false;

    const QStringList prompts = WorkerSlicePlan::workerPrompts(prompt, orchestrationWorkerCount(workerCount, prompt));
    if (prompts.size() < 2)
        co_return false;
    const QString count = QString::number(prompts.size());
    engine.missions().startWorkerMission(prompt, prompts, context, orchestrationRootOrNone(projectRoot));
    engine.progress().apply(0.12, QStringLiteral("Worker army"),
                  QStringLiteral("Spawning ") + count + QStringLiteral(" workers · ") + kOrchestrationConcurrentText
                      + QStringLiteral(" run at once"),
                  profile.name);
    engine.activity().pushThinking(prompts.size() >= 32 ? QStringLiteral("Army mode: ") + count + QStringLiteral(" real workers queued — ")
                                            + kOrchestrationConcurrentText + QStringLiteral(" executing concurrently")
                                      : QStringLiteral("All ") + count
                                            + QStringLiteral(" workers assigned — each owns a slice"),
                             AgentThinkingLineKind::planning);
    engine.workPresenter().recordWork(QStringLiteral("worker"), QStringLiteral("Spawned ") + count + QStringLiteral(" parallel workers"), prompt,
               {}, prompts.size() < 32);

    orchestrationQueueWorkers(engine, prompts, QStringLiteral("Worker "), mode, profile, context, projectRoot);
    engine.sessions().appendChatMessage(ChatMessageRole::assistant,
                      QStringLiteral("✅ **") + count
                          + QStringLiteral(" workers spawned** — each has a **different job** (scaffold / models / UI "
                                           "/ build / tests / etc.).\n")
                          + kOrchestrationConcurrentText
                          + QStringLiteral(" run at once; queue drains until all slices finish. Progress = workers "
                                           "completed."));
    co_return true;
}
