#pragma once

#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/ChatPanelActions.h"
#include "services/engine/live/ChatRows.h"
#include "services/engine/live/ConnectionCheck.h"
#include "services/engine/live/LiveHeartbeat.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/live/LiveStateHost.h"
#include "services/engine/live/ProgressPulse.h"
#include "services/engine/live/ProgressReporter.h"
#include "services/engine/live/QuietErrorReporter.h"
#include "services/engine/live/ReasoningStream.h"
#include "services/engine/live/ReasoningTrace.h"
#include "services/engine/live/RunStatusLine.h"
#include "services/engine/live/ServiceNoticeFeed.h"
#include "services/engine/live/TaskLiveLines.h"
#include "services/engine/live/TerminalStreamRelay.h"
#include "services/engine/live/WorkPresenter.h"

#include "services/chat/ChatAttachmentInferredTask.h"
#include "services/engine/common/EngineHostServices.h"
#include "services/engine/common/EngineWorkspaceActions.h"
#include "services/engine/runs/PreparedRequest.h"
#include "services/engine/missions/ManifestDispatch.h"
#include "services/engine/missions/MissionCoordinator.h"
#include "services/engine/runs/RunController.h"
#include "services/engine/sessions/ChatSessionController.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

class AgentEngineLoopObserver;
class AgentLoop;
class AgentTaskManager;
class AgentEngineMissionHost;
class AgentEngineSessionRuns;
class ModelRegistry;
class ForegroundWalk;
class MissionLaunch;
class MissionProgress;
class RequestEntry;

// The one agent engine of the application: it runs the agent's work and publishes its
// state for the views and the services that watch it. Everything runs on the main
// thread; work elsewhere hands its results back here before touching the state. The
// engine owns the parts that do the work (request entry, the runs, the agent loop, the
// live state, the chat sessions, the missions) and hands each out through its accessor.
class AgentEngine : public QObject, private LiveStateHost {
    Q_OBJECT

public:
    // `workspaceActions` and `hostServices` are what the engine asks of the application;
    // either may be null (nothing to ask), and each must outlive the engine.
    explicit AgentEngine(EngineWorkspaceActions* workspaceActions = nullptr, EngineHostServices* hostServices = nullptr,
                         QObject* parent = nullptr);
    ~AgentEngine() override;

    // ---- published values and their writers ----
    // The values the views, the cloud sync and the tests read and watch. Each is written
    // only by its owner below (LiveState names them).
    const LiveState& live() const { return *m_live; }
    LiveState& live() { return *m_live; }
    // The chat rows.
    ChatRows& chatRows() { return *m_chatRows; }
    // The writers of the live surfaces: the appenders, the reasoning timeline and its
    // clock, the streamed model text, the terminal stream, the progress pulse and the
    // heartbeat.
    ActivityRecorder& activity() { return *m_activity; }
    ReasoningTrace& trace() { return *m_trace; }
    ReasoningStream& reasoningStream() { return *m_reasoningStream; }
    TerminalStreamRelay& terminalStream() { return *m_terminalStream; }
    ProgressPulse& progressPulse() { return *m_progressPulse; }
    LiveHeartbeat& heartbeat() { return *m_heartbeat; }
    // The progress bar and the status line it drives.
    ProgressReporter& progress() { return *m_progress; }
    // The status line and the running flag.
    RunStatusLine& runStatusLine() { return *m_runStatusLine; }
    // How a tool call shows on the live surfaces.
    WorkPresenter& workPresenter() { return *m_workPresenter; }
    // The connection line of the chat header and its check.
    ConnectionCheck& connectionCheck() { return *m_connectionCheck; }
    // The notices other services post that the engine shows.
    ServiceNoticeFeed& serviceNotices() { return *m_serviceNotices; }
    // What the chat panel changes in the published values.
    ChatPanelActions& chatPanel() { return *m_chatPanel; }

    // What the engine asks of the workspace and of the application; null when none.
    EngineWorkspaceActions* workspaceActions() const { return m_workspaceActions; }
    EngineHostServices* hostServices() const { return m_hostServices; }
    // The chat sessions, their persistence and push, and the chat's project lock.
    ChatSessionController& sessions() { return m_sessions; }
    const ChatSessionController& sessions() const { return m_sessions; }

    // The registry of the engine's concurrent agent tasks, created with the engine.
    AgentTaskManager& taskManager() const { return *m_taskManager; }

    // The agent's model <-> tool loop, created with the engine.
    AgentLoop& agentLoop() const { return *m_loop; }
    // Where requests enter: send's checks, the run preparation, the naming of new
    // projects, the readiness answers and the instant replies.
    RequestEntry& entry() { return *m_entry; }
    const RequestEntry& entry() const { return *m_entry; }

    // The bookkeeping of the worker missions, the army and the saved mission's run.
    MissionCoordinator& missions() { return m_missions; }
    const MissionCoordinator& missions() const { return m_missions; }
    // The launches of multi-agent work: the mission entry and the worker armies.
    MissionLaunch& missionLaunch() { return *m_missionLaunch; }
    // The loaded mission's graph preview, progress, completion and restore.
    MissionProgress& missionProgress() { return *m_missionProgress; }
    // The loaded mission's job dispatch and the settling of its finished jobs.
    ManifestDispatch& manifestDispatch() { return m_manifestDispatch; }

    // The runs: dispatch, the foreground run and the jobs beside it, Stop, the
    // watchdogs, the to-do queue, the plan choice, the step budget and the live panel.
    // Their parts are read here; they change through the runs' commands and flows and
    // the operations below.
    RunController& runs() { return m_runs; }
    const RunController& runs() const { return m_runs; }

    // The model registry whose active profile names the model on the progress bar;
    // binding one starts a connection check.
    void bindRegistry(ModelRegistry* registry);
    // The bound model registry; null when none is bound (or it is gone).
    ModelRegistry* registry() const;
    // Binds the registry without a connection check (tests and the parts' own set-up).
    void setRegistry(ModelRegistry* registry);

    // ---- Stop and stopping one task (carried out by the runs) ----
    // Ends all agent work at once; see RunController::stop.
    void stop();
    // Stops one task row, whichever kind it is; see RunController::stopTask.
    void stopTask(const QUuid& taskID);

    // ---- request entry ----
    // Every request enters here: the chat, the to-do queue, the queued prompt, the
    // end-to-end prompt and remote tasks. Runs on the main thread and never waits: an
    // ordered chain of local checks may answer at once; otherwise the request is prepared
    // (effective prompt, context, root, intent, mode, profile) and dispatched. Everything
    // it does shows in the published state.
    void send(const QString& prompt, const QString& context = QString(),
              const std::optional<QString>& projectRoot = std::nullopt,
              const std::optional<AgentMode>& mode = std::nullopt,
              const std::optional<ModelProfile>& profile = std::nullopt, bool queueJob = false,
              RequestOrigin origin = RequestOrigin::typed);

    // Sends a prompt from the queue bar as a queued job, acting for whom it was queued
    // for (a phone's request stays the phone's); the slot then counts as typed.
    void sendQueued(const QString& prompt, const QString& context, const std::optional<QString>& projectRoot);
    // Resumes the background jobs a quit left marked active, in the chat's project.
    void resumeInterruptedJobs();

    // The foreground start; see RunController::runNow.
    void runNow(const QString& prompt, const QString& context, const std::optional<QString>& projectRoot,
                AgentMode mode, const ModelProfile& profile, const QList<ChatAttachment>& attachments,
                const std::optional<ChatAttachmentContext::InferredTask>& inferred,
                RequestOrigin origin = RequestOrigin::typed);

private:
    // What the live writers ask of the engine, which hands itself to them as their host.
    LiveStateHost& liveHost() { return *this; }
    std::optional<QUuid> liveTaskRow() const override;
    bool isLiveTask(const QUuid& taskID) const override;
    bool liveForegroundBusy() const override;
    std::optional<QUuid> liveForegroundTaskID() const override;
    qint64 liveBackgroundJobCount() const override;
    const ModelRegistry* liveRegistry() const override;
    const std::optional<ParsedUserJob>& liveForegroundJob() const override;
    int liveBuildAttempt() const override;
    void applyLiveProgress(double fraction, const QString& phase, const QString& detail,
                           const std::optional<QString>& model) override;
    void pushLiveState() override;
    void showTerminal() override;

    EngineWorkspaceActions* const m_workspaceActions;
    EngineHostServices* const m_hostServices;
    // The model registry handed over at start; absent means no model answers.
    QPointer<ModelRegistry> m_registry;
    MissionCoordinator m_missions;
    AgentTaskManager* m_taskManager; // child object
    std::unique_ptr<LiveState> m_live;
    std::unique_ptr<ChatRows> m_chatRows;
    std::unique_ptr<RunStatusLine> m_runStatusLine;
    std::unique_ptr<ActivityRecorder> m_activity;
    std::unique_ptr<TaskLiveLines> m_taskLines;
    std::unique_ptr<ReasoningTrace> m_trace;
    std::unique_ptr<ReasoningStream> m_reasoningStream;
    std::unique_ptr<TerminalStreamRelay> m_terminalStream;
    std::unique_ptr<ProgressPulse> m_progressPulse;
    std::unique_ptr<LiveHeartbeat> m_heartbeat;
    std::unique_ptr<ProgressReporter> m_progress;
    std::unique_ptr<WorkPresenter> m_workPresenter;
    std::unique_ptr<QuietErrorReporter> m_quietErrors;
    std::unique_ptr<ConnectionCheck> m_connectionCheck;
    std::unique_ptr<ChatPanelActions> m_chatPanel;
    std::unique_ptr<MissionProgress> m_missionProgress;
    std::unique_ptr<AgentEngineSessionRuns> m_sessionRuns;
    ChatSessionController m_sessions;
    std::unique_ptr<AgentEngineLoopObserver> m_loopObserver;
    std::unique_ptr<AgentLoop> m_loop;
    std::unique_ptr<AgentEngineMissionHost> m_missionHost;
    std::unique_ptr<MissionLaunch> m_missionLaunch;
    // Held by value: the mission launch, made first, hands its flows a reference to it.
    ManifestDispatch m_manifestDispatch;
    std::unique_ptr<ServiceNoticeFeed> m_serviceNotices;
    // Made once the runs exist, whose parts it is handed; dropped after them.
    std::unique_ptr<RequestEntry> m_entry;
    // Declared last: its task set goes first and cancels what still runs while every
    // other part still exists.
    RunController m_runs;
};
