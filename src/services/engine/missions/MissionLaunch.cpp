// The doors from the foreground run to multi-agent work: the mission entry and the two
// planned worker launches. Both turn the planners' worker prompts into queued jobs the
// same way; the background queue's drain starts them as slots come free.

#include "services/engine/missions/MissionLaunch.h"

#include "platform/Text.h"
#include "services/ai/FrontierModelStore.h"
#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/ProgressReporter.h"
#include "services/engine/live/WorkPresenter.h"
#include "services/engine/missions/MissionCoordinator.h"
#include "services/engine/missions/MissionHost.h"
#include "services/engine/common/WorkerSlicePlan.h"
#include "services/engine/missions/WorkerArmyAnnouncement.h"
#include "services/foundation/StudioPreferences.h"
#include "services/jobs/HyperNodeOrchestrator.h"
#include "services/jobs/TaskOrchestrator.h"
#include "services/resources/WorkerPlatformLimits.h"
#include "services/routing/AllModelsOrchestrator.h"
#include "services/routing/ModelRegistry.h"
#include "services/understanding/RequestReading.h"

#include <QPointer>
#include <algorithm>

namespace {

// A hyper army needs a long request or one of these words, unless Use All Models is on.
constexpr qsizetype kHyperMinPromptLength = 160;
// From this many workers on, the parallel launch speaks of an army and keeps its work
// record out of the chat.
constexpr qsizetype kArmyModeWorkers = 32;

const QString kConcurrentFigure = QString::number(WorkerArmyAnnouncement::kConcurrentFigure);

std::optional<QString> launchDrainRoot(const QString& projectRoot)
{
    return projectRoot.isEmpty() ? std::nullopt : std::optional<QString>(projectRoot);
}

// The gate of the hyper army, in its order; true when the request gets no army.
// The words of a request that keep it from any team: a picture, or the words that say so.
bool launchSaysNoTeam(const RequestReading& reading)
{
    return reading.promptKind == PromptIntentRouter::Kind::imageCreate || reading.flags.imageRequest
        || reading.flags.skipHyperArmySaid;
}

bool hyperArmyDeclined(const QString& prompt, const QString& projectRoot, AgentMode mode, int workerCount,
                       const RequestReading* known)
{
    if (workerCount < 2)
        return true;
    const RequestReading reading = RequestReading::of(prompt, projectRoot, known);
    const QString& lower = reading.lower;
    StudioPreferences& preferences = StudioPreferences::shared();
    return reading.flags.directScaffold || reading.intent.skipHyperArmy() || launchSaysNoTeam(reading)
        || (mode == AgentMode::fast && !preferences.hyperArmyEnabled()) || reading.flags.creativeWriting
        || reading.flags.incrementalEdit
        || (!preferences.useAllModelsEnabled() && prompt.size() < kHyperMinPromptLength
            && !lower.contains(QLatin1String("full app")) && !lower.contains(QLatin1String("entire project"))
            && !lower.contains(QLatin1String("ruvev odiz")));
}

// The gate of the parallel workers; their callers decide when the launch applies, so it
// asks neither the army preference nor the prompt length nor the model server.
bool parallelWorkersDeclined(const RequestReading& reading, int workerCount)
{
    // A plain Mac app, and a new app for the remote model, are built by one agent.
    return reading.flags.simpleBuild || (FrontierModelStore::isActive() && reading.flags.newAppBuild)
        || launchSaysNoTeam(reading) || workerCount < 2;
}

// How many coding-team models could take a slice now, for the Use All Models note; the
// models themselves are chosen per job when it starts. 0 when the note is not shown.
QCoro::Task<int> launchUsableModelCount(QPointer<ModelRegistry> registry)
{
    if (!StudioPreferences::shared().useAllModelsEnabled() || !registry)
        co_return 0;
    const QList<ModelProfile> usable
        = co_await AllModelsOrchestrator::usableProfiles(registry->profiles(), registry.data(), true);
    co_return int(usable.size());
}

// One queued job per worker prompt, each at the front of the list so the last worker
// stands first, the first workers started while the later ones are still being queued.
// `markNodes` sets each worker's node of the planned mission to "queued".
void launchQueueWorkers(MissionHost& host, MissionCoordinator& missions, const QStringList& prompts, const QString& titlePrefix, AgentMode mode,
                        const ModelProfile& profile, const QString& context, const QString& projectRoot,
                        bool markNodes)
{
    StudioPreferences& preferences = StudioPreferences::shared();
    const bool useAllModels = preferences.useAllModelsEnabled();
    const int maxSteps = WorkerSlicePlan::stepCap(prompts.size(), mode, preferences.superMaxEnabled());
    const std::optional<QString> drainRoot = launchDrainRoot(projectRoot);
    const QString count = QString::number(prompts.size());
    for (qsizetype i = 0; i < prompts.size(); ++i) {
        const QString role = WorkerSlicePlan::role(prompts.at(i));
        const AgentJob job = host.prependWorkerJob(
            titlePrefix + QString::number(i + 1) + QLatin1Char('/') + count + QStringLiteral(" · ") + role,
            WorkerSlicePlan::jobPrompt(role, prompts.at(i), useAllModels), mode, profile.id, maxSteps);
        missions.registerWorkerJob(job.id, i);
        if (markNodes)
            missions.setWorkerNodeStatus(i, QStringLiteral("queued"));
        host.processQueue(context, drainRoot, true);
    }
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

QCoro::Task<bool> MissionLaunch::spawnHyperArmy(QString prompt, QString context, QString projectRoot, AgentMode mode,
                                                ModelProfile profile, int workerCount,
                                                std::optional<RequestReading> reading)
{
    const QPointer<QObject> self(&m_parts.context);
    if (hyperArmyDeclined(prompt, projectRoot, mode, workerCount, reading ? &*reading : nullptr))
        co_return false;

    const QPointer<ModelRegistry> registry = m_parts.host.registry();
    bool reachable = false;
    if (registry) {
        reachable = co_await registry->anyOllamaReachable();
        if (!self)
            co_return false;
    }
    if (!reachable) {
        m_parts.activity.appendThought(
            QStringLiteral("Ollama offline — skipping Ruvev Odiz queue; using local tools + single-model retry"),
            AgentThoughtPhase::route);
        m_parts.activity.appendChatProgress(
            QStringLiteral("⚠️ Ollama offline — skipped worker queue; running local build tools…"));
        co_return false;
    }

    const HyperMission mission = HyperNodeOrchestrator::planMission(prompt, workerCount, true);
    if (mission.workerPrompts.size() < 2)
        co_return false;
    MissionCoordinator& missions = m_parts.missions;
    missions.startWorkerMission(mission, context, launchDrainRoot(projectRoot));
    m_parts.activity.clearHyperLog();
    missions.setHyperProjectRoot(projectRoot);
    missions.setHyperReading(std::move(reading));

    const QString workers = QString::number(mission.workerCount);
    const QString summary = HyperNodeOrchestrator::missionPlanSummary(mission);
    m_parts.activity.appendHyperLog(QStringLiteral("Plan: ") + workers + QStringLiteral(" worker slices"));
    m_parts.activity.appendHyperLog(QString::number(mission.coordinatorCount) + QStringLiteral(" coordinators · ")
                                     + workers + QStringLiteral(" workers · ") + kConcurrentFigure
                                     + QStringLiteral(" concurrent"));
    m_parts.activity.appendThought(QStringLiteral("Ruvev Odiz plan — ") + workers + QStringLiteral(" workers, ")
                                        + QString::number(mission.totalLogicalSlices)
                                        + QStringLiteral(" logical slices:"),
                                    AgentThoughtPhase::plan);
    for (const QString& line : summary.split(QLatin1Char('\n'))) {
        const QString trimmed = Text::trimmed(line, Text::CharacterSet::SpacesAndTabs);
        if (!trimmed.isEmpty())
            m_parts.activity.appendThought(trimmed, AgentThoughtPhase::plan);
    }
    m_parts.progress.apply(0.12, QStringLiteral("Ruvev Odiz"),
                            QStringLiteral("Planning ") + workers + QStringLiteral(" worker slices · ")
                                + kConcurrentFigure + QStringLiteral(" concurrent"),
                            profile.name);
    m_parts.activity.pushThinking(summary, AgentThinkingLineKind::planning);
    m_parts.workPresenter.recordWork(QStringLiteral("hyper_army"), QStringLiteral("Ruvev Odiz planned"), prompt, {},
                                      false);

    const int usable = co_await launchUsableModelCount(registry);
    if (!self)
        co_return false;
    launchQueueWorkers(m_parts.host, m_parts.missions, mission.workerPrompts, QStringLiteral("Hyper W "), mode, profile, context, projectRoot,
                       true);
    m_parts.host.enforceQueueCap();
    m_parts.activity.appendHyperLog(QStringLiteral("Queued ") + workers + QStringLiteral(" workers · ")
                                         + kConcurrentFigure + QStringLiteral(" run concurrently"),
                                     true);
    m_parts.host.startWorkers(context, launchDrainRoot(projectRoot));
    m_parts.host.syncHyperWorkerProgress();
    m_parts.host.appendAppMessage(
        WorkerArmyAnnouncement::hyperArmyMessage(mission.workerCount,
                                                 StudioPreferences::shared().useAllModelsEnabled(), usable));
    co_return true;
}

QCoro::Task<bool> MissionLaunch::spawnParallelWorkers(QString prompt, QString context, QString projectRoot,
                                                      AgentMode mode, ModelProfile profile, int workerCount,
                                                      std::optional<RequestReading> reading)
{
    const QPointer<QObject> self(&m_parts.context);
    if (parallelWorkersDeclined(RequestReading::of(prompt, projectRoot, reading ? &*reading : nullptr), workerCount))
        co_return false;

    const int planned = prompt.isEmpty() ? std::min(workerCount, WorkerPlatformLimits::kMaxWorkers)
                                         : WorkerPlatformLimits::hyperWorkerCount(workerCount, prompt);
    const QStringList prompts = TaskOrchestrator::workerPrompts(prompt, planned);
    if (prompts.size() < 2)
        co_return false;

    // The planned mission only drives the counters and, under Use All Models, each
    // worker's model hint; its own worker prompts are not queued.
    m_parts.missions.startWorkerMission(HyperNodeOrchestrator::planMission(prompt, planned, false), context,
                                         launchDrainRoot(projectRoot));
    const qsizetype count = prompts.size();
    const QString workers = QString::number(count);
    m_parts.progress.apply(0.12, QStringLiteral("Worker army"),
                            QStringLiteral("Spawning ") + workers + QStringLiteral(" workers · ") + kConcurrentFigure
                                + QStringLiteral(" run at once"),
                            profile.name);
    m_parts.activity.pushThinking(count >= kArmyModeWorkers
                                       ? QStringLiteral("Army mode: ") + workers + QStringLiteral(" real workers queued — ")
                                           + kConcurrentFigure + QStringLiteral(" executing concurrently")
                                       : QStringLiteral("All ") + workers
                                           + QStringLiteral(" workers assigned — each owns a slice"),
                                   AgentThinkingLineKind::planning);
    m_parts.workPresenter.recordWork(QStringLiteral("worker"),
                                      QStringLiteral("Spawned ") + workers + QStringLiteral(" parallel workers"), prompt,
                                      {}, count < kArmyModeWorkers);

    const int usable = co_await launchUsableModelCount(m_parts.host.registry());
    if (!self)
        co_return false;
    launchQueueWorkers(m_parts.host, m_parts.missions, prompts, QStringLiteral("Worker "), mode, profile, context, projectRoot, false);
    m_parts.host.enforceQueueCap();
    m_parts.host.startWorkers(context, launchDrainRoot(projectRoot));
    m_parts.host.syncWorkerProgress();
    m_parts.host.appendAppMessage(
        WorkerArmyAnnouncement::parallelWorkersMessage(int(count), StudioPreferences::shared().useAllModelsEnabled(),
                                                       usable));
    co_return true;
}
