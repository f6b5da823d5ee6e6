/*
 * Builds the engine's parts, connects them by reference and forwards the public calls to the part
 * that carries each out. A request passes from send to m_entry, while runNow goes straight to
 * m_runs; the runs can come back in through the send callback they get in the constructor. The
 * parts share m_live and look the model registry up through callbacks when they need it, so one
 * bound later is seen without rewiring. Construction has to follow the members' declaration order,
 * because parts take references to one another.
 */
#include "services/engine/AgentEngine.h"

#include "services/engine/AgentEngineLoopObserver.h"
#include "services/engine/AgentEngineMissionHost.h"
#include "services/engine/AgentEngineSessionRuns.h"
#include "services/engine/loop/AgentLoop.h"
#include "services/engine/missions/MissionLaunch.h"
#include "services/engine/missions/MissionProgress.h"
#include "services/engine/runs/ForegroundWalk.h"
#include "services/engine/runs/RunPartsAccess.h"
#include "services/engine/entry/RequestEntry.h"
#include "services/foundation/SecretRedactor.h"
#include "services/foundation/StudioLog.h"
#include "services/foundation/StudioPreferences.h"
#include "services/jobs/AgentTaskManager.h"
#include "services/routing/ModelRegistry.h"
#include <QCoroTask>

#include <algorithm>
#include <QPointer>

// Members are constructed in the order the class declares them, not in the order written here, so
// a part that is dereferenced, such as *m_live, must be declared before its users: an unfilled
// unique_ptr has no object to refer to. Some parts are handed members that come later:
// m_sessionRuns, m_loopObserver and m_missionHost get m_runs, and m_missionLaunch gets
// m_manifestDispatch. They may keep the reference but must not call through it while being
// constructed. The same holds for the callback that asks m_runs.build() for its statistics.
AgentEngine::AgentEngine(EngineWorkspaceActions* workspaceActions, EngineHostServices* hostServices, QObject* parent)
    : QObject(parent)
    , m_workspaceActions(workspaceActions)
    , m_hostServices(hostServices)
    , m_taskManager(new AgentTaskManager(this))
    , m_live(std::make_unique<LiveState>())
    , m_chatRows(std::make_unique<ChatRows>(*m_live))
    , m_runStatusLine(std::make_unique<RunStatusLine>(*m_live,
                                                      RunStatusLine::State{[this] { return liveForegroundBusy(); },
                                                                           [this] { return liveBackgroundJobCount(); }}))
    , m_activity(std::make_unique<ActivityRecorder>(*m_live, *m_chatRows, liveHost(), *m_taskManager))
    , m_taskLines(std::make_unique<TaskLiveLines>(*m_activity, *m_taskManager, liveHost()))
    , m_trace(std::make_unique<ReasoningTrace>(*m_live, liveHost(), *m_activity))
    , m_reasoningStream(std::make_unique<ReasoningStream>(*m_live, *m_chatRows, *m_activity))
    , m_terminalStream(std::make_unique<TerminalStreamRelay>(liveHost(), *m_activity))
    , m_progressPulse(std::make_unique<ProgressPulse>(liveHost(), *m_live))
    , m_heartbeat(std::make_unique<LiveHeartbeat>(*m_live, liveHost(), *m_activity))
    , m_progress(std::make_unique<ProgressReporter>(*m_live, *m_runStatusLine, liveHost(), *m_activity,
                                                    [this]() -> std::optional<QString> {
                                                        // Without a registry there is no model name to show.
                                                        // The test also covers a registry destroyed after it
                                                        // was bound, since the QPointer behind registry()
                                                        // then reads as null.
                                                        if (!registry())
                                                            return std::nullopt;
                                                        return registry()->activeProfile().name;
                                                    }))
    , m_workPresenter(std::make_unique<WorkPresenter>(*m_activity, *m_trace, *m_chatRows,
                                                              [this] { return m_runs.build().stats().summaryLine(); }))
    , m_quietErrors(std::make_unique<QuietErrorReporter>(*m_live, *m_chatRows, *m_activity))
    , m_connectionCheck(std::make_unique<ConnectionCheck>(*m_live, *this, [this] { return registry(); }))
    , m_chatPanel(std::make_unique<ChatPanelActions>(*m_live, *m_chatRows, *m_runStatusLine, *m_activity))
    , m_missionProgress(std::make_unique<MissionProgress>(*m_live, *m_chatRows, *m_activity, *m_progress, m_missions))
    , m_sessionRuns(std::make_unique<AgentEngineSessionRuns>(m_runs))
    , m_sessions(ChatSessionController::Siblings{*m_live, *m_chatRows, *m_activity, *m_runStatusLine, *m_chatPanel,
                                                 m_missions, *m_missionProgress, *m_sessionRuns, m_workspaceActions,
                                                 m_hostServices, *this})
    , m_loopObserver(std::make_unique<AgentEngineLoopObserver>(AgentEngineLoopObserver::Siblings{
          *m_live, *m_chatRows, *m_activity, *m_taskLines, *m_reasoningStream, *m_terminalStream, *m_progress,
          *m_workPresenter, *m_quietErrors, *m_connectionCheck, m_sessions, m_missions, m_runs, *m_taskManager,
          liveHost(), [this] { return registry(); }, m_workspaceActions, m_hostServices}))
    , m_loop(std::make_unique<AgentLoop>(*this, *m_loopObserver, *m_loopObserver))
    , m_missionHost(std::make_unique<AgentEngineMissionHost>(m_runs, m_sessions, [this] { return registry(); }))
    , m_missionLaunch(std::make_unique<MissionLaunch>(
          MissionFlows::Siblings{*m_activity, *m_progress, *m_progressPulse, *m_workPresenter, m_missions,
                                 *m_missionProgress, m_manifestDispatch, *m_missionHost, *this},
          *m_trace))
    , m_manifestDispatch(*m_live, *m_activity, *m_progress, m_missions, *m_missionProgress, *m_missionLaunch,
                         *m_missionHost, *this)
    , m_serviceNotices(std::make_unique<ServiceNoticeFeed>(
          *m_live, *m_activity,
          ServiceNoticeFeed::ChatSide{[this] { m_sessions.clearAllChats(); },
                                      [this](const QString& text) { m_sessions.appendAppMessage(text); }}))
    , m_runs(RunParts{{*this, *m_live, *m_chatRows, *m_runStatusLine, *m_activity, *m_progress, *m_progressPulse,
                        *m_reasoningStream, *m_quietErrors, *m_workPresenter, *m_connectionCheck, m_sessions, *m_loop,
                        m_missions, *m_missionLaunch, [this] { return registry(); }},
                       *m_taskLines, *m_trace, *m_heartbeat, *m_chatPanel, *m_taskManager, *m_missionProgress,
                       m_manifestDispatch, m_workspaceActions, m_hostServices,
                       [this](const QString& prompt, const QString& context, const std::optional<QString>& projectRoot,
                              const std::optional<AgentMode>& mode, const std::optional<ModelProfile>& profile,
                              RequestOrigin origin) { send(prompt, context, projectRoot, mode, profile, false, origin); }})
{
    // Made in the body because it calls into m_runs and m_loop for their parts, which needs both
    // fully constructed. m_entry is declared before m_runs, so in the initializer list it would be
    // built while m_runs does not exist yet.
    m_entry = std::make_unique<RequestEntry>(RequestEntry::Siblings{
        *m_live, *m_activity, *m_trace, *m_runStatusLine, *m_chatPanel, m_sessions, m_runs, RunPartsAccess::todos(m_runs),
        RunPartsAccess::watchdogs(m_runs), m_loop->toolStatus(), m_loop->postBuild(), [this] { return registry(); },
        m_workspaceActions, m_hostServices, *this});
}

// Defaulted here rather than in the header, where types such as AgentLoop and RequestEntry are
// only forward declared and a unique_ptr could not delete them. m_taskManager is a child object,
// so QObject's destructor deletes it after all the members that hold a reference to it are gone.
AgentEngine::~AgentEngine() = default;

void AgentEngine::send(const QString& prompt, const QString& context, const std::optional<QString>& projectRoot,
                       const std::optional<AgentMode>& mode, const std::optional<ModelProfile>& profile, bool queueJob,
                       RequestOrigin origin)
{
    // m_entry is filled at the end of the constructor, so the send callback handed to the runs
    // must not be called before the engine is complete.
    m_entry->send(prompt, context, projectRoot, mode, profile, queueJob, origin);
}

void AgentEngine::sendQueued(const QString& prompt, const QString& context, const std::optional<QString>& projectRoot)
{
    // No mode or profile is passed, which leaves both for the request entry to settle. The origin
    // is taken while the arguments are evaluated, so the slot is emptied before any of the entry's
    // checks run, even if one of them answers at once.
    send(prompt, context, projectRoot, std::nullopt, std::nullopt, /*queueJob=*/true,
         RunPartsAccess::queued(m_runs).takeQueuedOrigin());
}

void AgentEngine::resumeInterruptedJobs()
{
    // The project path is read at the moment of the call, so the chat's project must already be
    // set in the live state for its jobs to be found.
    RunPartsAccess::background(m_runs).resumeInterruptedJobsIfNeeded(m_live->activeChatProjectPath());
}

void AgentEngine::bindRegistry(ModelRegistry* registry)
{
    // Stored before the ping below, because the connection check finds its registry through
    // registry() and would otherwise still see the previous one.
    m_registry = registry;
    // The retry makes a new ping each time it is called. It captures only the engine, so it
    // follows whichever registry is bound by then.
    m_connectionCheck->setRetry(
        [this] { m_runs.startTask(RunTaskKind::followUp, std::nullopt, nullptr, m_connectionCheck->pingServer()); });
    // Runs on, kept by the runs; it ends when the test has answered.
    m_runs.startTask(RunTaskKind::followUp, std::nullopt, nullptr, m_connectionCheck->pingServer());
}

void AgentEngine::setRegistry(ModelRegistry* registry)
{
    // Only the pointer changes: a retry installed by an earlier bindRegistry stays in place, and
    // null unbinds the registry.
    m_registry = registry;
}

ModelRegistry* AgentEngine::registry() const
{
    // The engine does not own the registry, so callers have to test for null on each use instead
    // of keeping the pointer.
    return m_registry;
}

void AgentEngine::stop()
{
    m_runs.stop();
}

void AgentEngine::stopTask(const QUuid& taskID)
{
    m_runs.stopTask(taskID);
}

void AgentEngine::runNow(const QString& prompt, const QString& context, const std::optional<QString>& projectRoot,
                         AgentMode mode, const ModelProfile& profile, const QList<ChatAttachment>& attachments,
                         const std::optional<ChatAttachmentContext::InferredTask>& inferred, RequestOrigin origin)
{
    // Goes past the request entry and its checks, so mode and profile must already be decided;
    // that is why neither is optional here, unlike in send.
    m_runs.runNow(prompt, context, projectRoot, mode, profile, attachments, inferred, origin);
}
