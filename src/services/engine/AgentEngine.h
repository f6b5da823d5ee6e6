#pragma once

#include "services/engine/AgentEngineState.h"
#include "services/engine/OnCompleteOutcome.h"
#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/ChatPanelActions.h"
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
#include "services/engine/live/TerminalStreamRelay.h"
#include "services/engine/live/WorkPresenter.h"

#include "models/AgentChatMode.h"
#include "platform/CancelToken.h"
#include "services/ai/AIChatResult.h"
#include "services/ai/AIClientError.h"
#include "services/chat/ChatAttachmentInferredTask.h"
#include "services/engine/AgentRunContext.h"
#include "services/engine/EngineHostServices.h"
#include "services/engine/EngineWorkspaceActions.h"
#include "services/engine/entry/PreparedRequest.h"
#include "services/engine/loop/LocalPlanSource.h"
#include "services/engine/loop/ModelStepOutcome.h"
#include "services/engine/missions/MissionCoordinator.h"
#include "services/engine/runs/RunController.h"
#include "services/engine/sessions/ChatSessionController.h"
#include "services/understanding/LocalIntentRouterPlan.h"
#include "services/understanding/MasterTaskIntent.h"
#include "services/understanding/PromptIntentRouter.h"
#include "services/gates/SmokeTestProtocol.h"
#include "services/jobs/TaskOrchestrator.h"
#include "services/jobs/TaskQueueIntent.h"
#include "services/jobs/UserTaskItem.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QUrl>
#include <QVariantMap>

class AgentEngineLoopObserver;
class AgentLoop;
class AgentTaskManager;
class LocalPlanActions;
struct DispatchedRunEnd;
struct EntryRequest;
class ForegroundWalk;
class MissionLaunch;
struct MissionManifest;
struct ModelFailure;
struct PlanFulfillment;
class RequestEntry;

// The one agent engine of the application: it runs the agent's work and publishes its
// state for the views and the services that watch it. Everything runs on the main
// thread; work elsewhere hands its results back here before touching the state. The
// class is spread over several sources by concern (state, live activity, steps).
class AgentEngine : public QObject, private LiveStateHost {
    Q_OBJECT
    friend class AgentEngineLoopObserver;

public:
    // `workspaceActions` and `hostServices` are what the engine asks of the application;
    // either may be null (nothing to ask), and each must outlive the engine.
    explicit AgentEngine(EngineWorkspaceActions* workspaceActions = nullptr, EngineHostServices* hostServices = nullptr,
                         QObject* parent = nullptr);
    ~AgentEngine() override;

    // ---- published values and their writers ----
    // The values the views, the cloud sync and the tests read and watch.
    const LiveState& live() const { return *m_live; }
    LiveState& live() { return *m_live; }
    // The planned worker-army mission, absent when none runs. Not published on its own:
    // views read it when they redraw for the job progress.
    const std::optional<HyperMission>& hyperMission() const { return m_missions.hyperMission(); }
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
    // The status line computed from the foreground run and the job list.
    RunStatusLine& runStatusLine() { return *m_runStatusLine; }
    // How a tool call shows on the live surfaces.
    WorkPresenter& workPresenter() { return *m_workPresenter; }
    // The quiet handling of recoverable errors.
    QuietErrorReporter& quietErrors() { return *m_quietErrors; }
    // The connection line of the chat header and the model client's route lines.
    ConnectionCheck& connectionCheck() { return *m_connectionCheck; }
    // The notices other services post that the engine shows.
    ServiceNoticeFeed& serviceNotices() { return *m_serviceNotices; }
    // What the chat panel changes in the published values.
    ChatPanelActions& chatPanel() { return *m_chatPanel; }

    // The engine's own bookkeeping, for reading and, through runState(), for writing;
    // the published values are in live().
    const AgentEngineState& state() const { return m_state; }
    AgentEngineState& runState() { return m_state; }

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
    // The foreground run's route walk, its routes and its closing step.
    ForegroundWalk& foregroundWalk() { return *m_foregroundWalk; }

    // The runs: dispatch, the foreground run and the jobs beside it, Stop, the
    // watchdogs, the to-do queue, the plan choice, the step budget and the live panel.
    RunController& runs() { return m_runs; }
    const RunController& runs() const { return m_runs; }

    // The model registry whose active profile names the model on the progress bar;
    // binding one starts a connection check.
    void bindRegistry(ModelRegistry* registry);
    // The bound model registry; null when none is bound (or it is gone).
    ModelRegistry* registry() const;

    // ---- progress and completion ----

    // ---- live status of a tool step ----
    // Names a route the engine takes, in the thought log, the thinking lines and the chat.
    void appendRouteThought(const QString& text);

    // ---- model step ----
    // Runs `operation` with a token that the deadline (`seconds` from now) and `stop`
    // cancel. A time-out is reported only after the aborted turn has returned, so no call
    // outlives the step.
    QCoro::Task<ModelStepOutcome> withStepTimeout(double seconds, ModelTurn operation,
                                                  CancelToken stop = CancelToken());


    // ---- run loop and one tool call ----
    // The agent's model <-> tool loop for one task; returns the answer text. The run
    // owns its counters and conversation. Throws AgentRunCancelled when stopped at a
    // step boundary, and what the failed-model-step fallback throws.
    QCoro::Task<QString> runLoop(QString userPrompt, std::optional<QString> projectRoot, AgentMode mode,
                                 ModelProfile profile, std::optional<QUuid> jobID = std::nullopt,
                                 QList<ChatAttachment> attachments = {},
                                 std::optional<ChatAttachmentContext::InferredTask> inferred = std::nullopt);
    // Whether a code edit that the task plans has happened, judged on `stats` of the run.
    PlanFulfillment codeEditPlanFulfilled(const QString& taskPrompt, const std::optional<QString>& projectRoot,
                                          const AgentSessionStats& stats) const;
    // The one road of every agent tool call: announce, guard, run, reflect the result
    // and append the call and its result to `apiMessages`. Never fails: every failure is
    // the returned text. `apiMessages` and `run` belong to the caller, which keeps them
    // alive until the call returns.
    QCoro::Task<QString> runOneTool(QString name, QJsonObject args, std::optional<QString> projectRoot,
                                    AIMessages& apiMessages, bool logToChat, std::optional<QUuid> jobID,
                                    AgentRunContext& run);
    // A follow-up tool run (the post-build repairs, opening a ready project): straight to
    // the dispatcher, not announced, counted or added to a conversation.
    QCoro::Task<QString> runFollowUpTool(QString name, QJsonObject args, std::optional<QString> projectRoot);

    // ---- Stop and stopping one task (carried out by the runs) ----
    // Ends all agent work at once; see RunController::stop.
    void stop();
    // Stops one task row, whichever kind it is; see RunController::stopTask.
    void stopTask(const QUuid& taskID);

    // ---- implementation gate ----
    // After a build run: a generated Xcode project (a "project.yml" in the root) whose
    // smoke audit fails is sent back to the agent up to 3 times. True when the project
    // may be treated as functional; otherwise the chat says what is still missing.
    QCoro::Task<bool> ensureProjectFunctionalGate(QString projectRoot, QString taskPrompt, ModelProfile profile);
    // ---- build follow-through ----
    // The on-complete actions of the foreground request's job and task after a build.
    QCoro::Task<OnCompleteOutcome> fulfillOnCompleteActions(QString projectRoot, bool logToChat);

    // ---- local tool plans ----
    // Runs the ready tool plan that the planner has for `prompt` as if a model had asked
    // for its calls: thoughts, progress per call, every call through runOneTool, a stop
    // at a workspace-boundary block, up to three repairs of a failed scaffold, the
    // project document, and one "✅ …" or "❌ … incomplete" summary. A plan without calls
    // that names a built-in action answers with that action's text alone. None when the
    // planner has no plan; the caller then takes its other routes. The execution owns
    // its counters (shown when it runs in the foreground).
    QCoro::Task<std::optional<QString>> executeLocalPlan(
        QString prompt, QString projectRoot, std::optional<QUuid> jobID, bool logToChat,
        QList<ChatAttachment> attachments = {},
        std::optional<ChatAttachmentContext::InferredTask> inferred = std::nullopt);
    // The planner the executions ask (tests hand in their own); absent: the local planner.
    void setLocalPlanSource(LocalPlanSource source);
    // The built-in actions of step-less plans; services install theirs at start-up.
    LocalPlanActions& localPlanActions() const;

    // Makes sure the folder of a new Mac app build is an Xcode project folder before the
    // model writes code (a minimal project, or one scaffold call); returns the
    // normalised root. A root that already holds "project.yml" is returned untouched.
    QCoro::Task<QString> ensureMacAppFolderForDerozuBuild(QString projectRoot, QString prompt);

    // ---- recovery from model failure ----
    // Answers the task without a model after a failure: run the existing app, report a
    // build that already succeeded, check the project on disk, run a local plan or give
    // an instant reply, each with its note; else, for a slow model with a known time-out,
    // the calm slow-model text for `step`. None when nothing applies. An empty
    // `projectRoot` means the install's projects folder; `buildsSucceeded` absent means
    // the shown counters'.
    QCoro::Task<std::optional<QString>> recoverFromModelFailure(
        ModelFailure error, QString task, QString projectRoot, QList<ChatAttachment> attachments,
        std::optional<ChatAttachmentContext::InferredTask> inferred, int step, std::optional<double> timeoutSeconds,
        std::optional<qint64> buildsSucceeded = std::nullopt);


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

    // The foreground start; see RunController::runNow.
    void runNow(const QString& prompt, const QString& context, const std::optional<QString>& projectRoot,
                AgentMode mode, const ModelProfile& profile, const QList<ChatAttachment>& attachments,
                const std::optional<ChatAttachmentContext::InferredTask>& inferred);

    // What the live writers ask of the engine, which hands itself to them as their host.
    LiveStateHost& liveHost() { return *this; }
    std::optional<QUuid> liveTaskRow() const override;
    const std::optional<ParsedUserJob>& liveForegroundJob() const override;
    int liveBuildAttempt() const override;
    void applyLiveProgress(double fraction, const QString& phase, const QString& detail,
                           const std::optional<QString>& model) override;
    void pushLiveState() override;
    void showTerminal() override;

    EngineWorkspaceActions* const m_workspaceActions;
    EngineHostServices* const m_hostServices;
    AgentEngineState m_state;
    MissionCoordinator m_missions;
    AgentTaskManager* m_taskManager; // child object
    std::unique_ptr<LiveState> m_live;
    std::unique_ptr<ActivityRecorder> m_activity;
    std::unique_ptr<ReasoningTrace> m_trace;
    std::unique_ptr<ReasoningStream> m_reasoningStream;
    std::unique_ptr<TerminalStreamRelay> m_terminalStream;
    std::unique_ptr<ProgressPulse> m_progressPulse;
    std::unique_ptr<LiveHeartbeat> m_heartbeat;
    std::unique_ptr<ProgressReporter> m_progress;
    std::unique_ptr<RunStatusLine> m_runStatusLine;
    std::unique_ptr<WorkPresenter> m_workPresenter;
    std::unique_ptr<QuietErrorReporter> m_quietErrors;
    std::unique_ptr<ConnectionCheck> m_connectionCheck;
    std::unique_ptr<ChatPanelActions> m_chatPanel;
    ChatSessionController m_sessions;
    std::unique_ptr<AgentEngineLoopObserver> m_loopObserver;
    std::unique_ptr<AgentLoop> m_loop;
    std::unique_ptr<MissionLaunch> m_missionLaunch;
    std::unique_ptr<ForegroundWalk> m_foregroundWalk;
    std::unique_ptr<ServiceNoticeFeed> m_serviceNotices;
    std::unique_ptr<RequestEntry> m_entry;
    // Declared last: its task set goes first and cancels what still runs while every
    // other part still exists.
    RunController m_runs;
};
