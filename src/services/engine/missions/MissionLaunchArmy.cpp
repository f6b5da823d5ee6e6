// The Army of Workers: research first when the request is ambitious, the coordinator's
// specialist slots, and one queued background job per slot inside a hyper frame, so that
// the queue marks the slots and the frame's worker nodes as the jobs start and end.

#include "services/engine/missions/MissionLaunch.h"

#include "platform/RunBlocking.h"
#include "platform/Text.h"
#include "services/ai/GPUIdleCoordinator.h"
#include "services/chat/ResearchEngine.h"
#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/ProgressReporter.h"
#include "services/engine/live/ReasoningTrace.h"
#include "services/engine/live/WorkPresenter.h"
#include "services/engine/missions/MissionCoordinator.h"
#include "services/engine/missions/MissionHost.h"
#include "services/engine/common/WorkerSlicePlan.h"
#include "services/foundation/PlatformWords.h"
#include "services/foundation/StudioPreferences.h"
#include "services/generation/DocumentationGenerator.h"
#include "services/jobs/HyperNodeOrchestrator.h"
#include "services/routing/ModelRegistry.h"

#include <QFileInfo>
#include <QPointer>

namespace {

// The chat shows this much of the research; the workers get all of it.
constexpr qsizetype kArmyResearchChatCharacters = 6000;

// The last component of the path: "/work/shop" gives "shop". A path ending in a slash gives an
// empty name, because QFileInfo takes what follows the last slash.
QString armyFolderName(const QString& projectRoot)
{
    return QFileInfo(projectRoot).fileName();
}

} // namespace

QCoro::Task<bool> MissionLaunch::spawnDedeDaZezuzavIfNeeded(QString prompt, QString context, QString projectRoot,
                                                            AgentMode mode, ModelProfile profile, int workerCount,
                                                            std::optional<QString> prefetchedResearchMarkdown)
{
    // Watches the context object across the research await. A coroutine can resume after that
    // object is destroyed, and the check on `self` then returns before m_parts is touched again.
    const QPointer<QObject> self(&m_parts.context);
    // Asked before anything is shown or recorded, so a declined request leaves no trace of an
    // army.
    if (!DedeDaZezuzavCoordinator::shouldDeployArmy(prompt, workerCount))
        co_return false;

    std::optional<QString> research;
    // Notes made of whitespace alone trim to nothing and count as absent, so the request can still
    // get its own research below.
    const QString prefetched = prefetchedResearchMarkdown ? prefetchedResearchMarkdown->trimmed() : QString();
    if (!prefetched.isEmpty()) {
        m_parts.activity.appendThought(QStringLiteral("Army using research-first notes (no duplicate web search)"),
                                        AgentThoughtPhase::reasoning);
        research = prefetched;
    } else if (ResearchEngine::looksLikeAmbitiousBuildRequest(prompt.toLower())) {
        m_parts.progress.apply(0.05, QStringLiteral("Army research"), QStringLiteral("Research worker gathering sources"),
                                profile.name);
        m_parts.activity.pushThinking(
            QStringLiteral("Army of Workers — research specialist searching GitHub, Reddit, docs…"),
            AgentThinkingLineKind::planning);
        // The arguments of this coroutine are taken by value, so `prompt` and `profile` live in
        // its frame and stay valid while the search is suspended.
        const ResearchEngine::Result found = co_await ResearchEngine::run(&m_parts.context, prompt, profile);
        if (!self)
            co_return false;
        m_trace.emitResearchPreview(found.markdown);
        m_parts.host.appendChatMessage(ChatMessageRole::assistant,
                                            QStringLiteral("🔬 **Army research complete** (feeds all workers):\n\n")
                                                + Text::prefix(found.markdown, kArmyResearchChatCharacters));
        if (!projectRoot.isEmpty()) {
            // The closure owns copies of the markdown and the path, so it depends on no local of
            // this function while it runs. Without a project root there is no folder to name, and
            // the notes go just to the chat and the plan.
            auto store = [markdown = found.markdown, projectRoot] {
                DocumentationGenerator::storeResearchNotes(markdown, projectRoot, armyFolderName(projectRoot));
            };
            co_await runBlocking(&m_parts.context, std::move(store));
        }
        research = found.markdown;
    }

    // `research` is still nullopt here when no notes were passed in and the request did not look
    // ambitious; the army is then planned without research.
    const DedeDaZezuzavCoordinator::Mission army
        = DedeDaZezuzavCoordinator::planMission(prompt, workerCount, research);
    // Recorded before the jobs are built. The launch called below takes this back with
    // endArmyMission() when the plan yields too few prompts.
    m_parts.missions.deployArmy(army);
    m_parts.activity.appendThought(QStringLiteral("Army of Workers deployed — ") + QString::number(army.slots.size())
                                        + QStringLiteral(" specialized roles"),
                                    AgentThoughtPhase::route);
    const QStringList summary
        = DedeDaZezuzavCoordinator::missionPlanSummary(army).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : summary) {
        // The test trims but the line is shown untrimmed, so indentation in the summary survives
        // while blank lines are dropped.
        if (!line.trimmed().isEmpty())
            m_parts.activity.appendThought(line, AgentThoughtPhase::route);
    }
    const bool queued = co_await spawnHyperArmyWithArmyMission(prompt, context, projectRoot, mode, profile, army);
    co_return queued;
}

// Gets its result in three stages: a hyper frame sized to the army's prompts, one queued job per
// prompt tied to that frame by index, then the cap and the start of the queue. False means fewer
// than two prompts, or a context destroyed during the server check.
QCoro::Task<bool> MissionLaunch::spawnHyperArmyWithArmyMission(QString prompt, QString context, QString projectRoot,
                                                               AgentMode mode, ModelProfile profile,
                                                               DedeDaZezuzavCoordinator::Mission armyMission)
{
    const QPointer<QObject> self(&m_parts.context);
    const QStringList prompts = DedeDaZezuzavCoordinator::workerPrompts(armyMission);
    // One worker is no army. The mission was already deployed by the caller, so it has to be ended
    // here or it would stay recorded with no jobs behind it.
    if (prompts.size() < 2) {
        m_parts.missions.endArmyMission();
        co_return false;
    }

    // Stays false when no registry is bound. Unlike spawnHyperArmy(), an unreachable server does
    // not stop this launch: the user is told, the planner gets the flag, and the jobs are queued
    // all the same.
    bool reachable = false;
    if (QPointer<ModelRegistry> registry = m_parts.host.registry()) {
        reachable = co_await registry->anyOllamaReachable();
        if (!self)
            co_return false;
    }
    if (!reachable) {
        m_parts.activity.appendThought(QStringLiteral("Ollama offline — army uses local tools where possible"),
                                        AgentThoughtPhase::route);
        m_parts.activity.appendChatProgress(QStringLiteral("⚠️ Ollama offline — army queued; local tools still run ")
                                             + PlatformWords::onThisMachine() + QLatin1Char('.'));
    }

    // The planner supplies the frame, but its own worker prompts are replaced by the army's.
    // Passing prompts.size() sizes the frame to them, since index i below stands for the prompt,
    // the slot, the registered job and the worker node alike.
    HyperMission frame = HyperNodeOrchestrator::planMission(prompt, int(prompts.size()), reachable);
    frame.workerPrompts = prompts;
    const std::optional<QString> drainRoot
        = projectRoot.isEmpty() ? std::nullopt : std::optional<QString>(projectRoot);
    MissionCoordinator& missions = m_parts.missions;
    // Has to come before the loop, which registers jobs and marks nodes against the mission
    // started here.
    missions.startWorkerMission(frame, context, drainRoot);
    m_parts.activity.clearHyperLog();
    missions.setHyperProjectRoot(projectRoot);
    m_parts.progress.setHyperModeActive(true);

    const qsizetype slots = armyMission.slots.size();
    const QString count = QString::number(slots);
    m_parts.activity.appendHyperLog(QStringLiteral("Army: ") + count + QStringLiteral(" specialized workers"));
    m_parts.activity.touchLiveActivity(QStringLiteral("Building project — ") + count + QStringLiteral(" workers"));
    m_parts.activity.pushThinking(DedeDaZezuzavCoordinator::missionPlanSummary(armyMission),
                                   AgentThinkingLineKind::planning);
    m_parts.progress.apply(0.12, QStringLiteral("Building"), QStringLiteral("Research → docs → implementation"),
                            profile.name);
    m_parts.workPresenter.recordWork(QStringLiteral("army_of_workers"), QStringLiteral("Army deployed"), prompt, {},
                                      false);
    GPUIdleCoordinator::shared().recordActivity(QStringLiteral("army of workers"));

    StudioPreferences& preferences = StudioPreferences::shared();
    const bool useAllModels = preferences.useAllModelsEnabled();
    // Worked out once from the whole army's size, so all its jobs share the same step cap.
    const int maxSteps = WorkerSlicePlan::stepCap(prompts.size(), mode, preferences.superMaxEnabled());
    const QString total = QString::number(prompts.size());
    for (qsizetype i = 0; i < prompts.size(); ++i) {
        // Relies on workerPrompts() giving prompts in slot order and no more of them than there
        // are slots; at() must not be called past the end.
        const DedeDaZezuzavCoordinator::WorkerSlot& slot = armyMission.slots.at(i);
        const QString specialty = DedeDaZezuzavCoordinator::displayName(slot.specialty);
        const QString title = QStringLiteral("Army ") + QString::number(i + 1) + QLatin1Char('/') + total
            + QStringLiteral(" · ") + specialty + QStringLiteral(" · ") + slot.title;
        // Under Use All Models the prompt gets a heading with the specialty and slot title, then a
        // blank line. The heading names no model because none is chosen at this point.
        const QString jobPrompt = useAllModels ? QStringLiteral("ASSIGNED MODEL: (resolved at run) — ") + specialty
                + QStringLiteral(" «") + slot.title + QStringLiteral("»\n\n") + prompts.at(i)
                                               : prompts.at(i);
        // Jobs go to the front, so three slots end up listed 3, 2, 1. Nothing is started inside
        // this loop, unlike launchQueueWorkers(), which drains the queue after each job.
        const AgentJob job = m_parts.host.prependWorkerJob(title, jobPrompt, mode, profile.id, maxSteps);
        missions.registerWorkerJob(job.id, i);
        missions.setWorkerNodeStatus(i, QStringLiteral("queued"));
    }

    // The cap is applied before the start, so surplus jobs are cancelled while still queued.
    // Progress is synced last, to reflect what the start did.
    m_parts.host.enforceQueueCap();
    m_parts.host.startWorkers(context, drainRoot);
    m_parts.host.syncHyperWorkerProgress();
    const QString folder = projectRoot.isEmpty() ? QStringLiteral("your project") : armyFolderName(projectRoot);
    m_parts.host.appendAppMessage(
        QStringLiteral("On it — I'll research, write docs, build in Xcode, test, and sync **") + folder
            + QStringLiteral("** to the cloud.\n\nLive progress is in the Activity panel above."));
    co_return true;
}
