#pragma once

#include "services/engine/AgentEngineState.h"
#include "services/engine/OnCompleteOutcome.h"
#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/LiveHeartbeat.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/live/LiveStateHost.h"
#include "services/engine/live/ProgressPulse.h"
#include "services/engine/live/ReasoningStream.h"
#include "services/engine/live/ReasoningTrace.h"
#include "services/engine/live/TerminalStreamRelay.h"

#include "models/AgentChatMode.h"
#include "platform/CancelToken.h"
#include "services/ai/AIChatResult.h"
#include "services/ai/AIClientError.h"
#include "services/chat/ChatAttachmentInferredTask.h"
#include "services/engine/AgentRunContext.h"
#include "services/engine/EngineHostServices.h"
#include "services/engine/EngineWorkspaceActions.h"
#include "services/engine/PreparedRequest.h"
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

class AgentTaskManager;
class LocalPlanActions;
class ChatSessionStore;
class WorkspaceStore;
struct ChatSessionRecord;
struct DispatchedRunEnd;
struct EntryRequest;
struct ForegroundRun;
struct MissionManifest;
struct ModelFailure;
struct PlanFulfillment;
namespace ProjectBuildStatus {
struct Readiness;
}

// The one agent engine of the application: it runs the agent's work and publishes its
// state for the views and the services that watch it. Everything runs on the main
// thread; work elsewhere hands its results back here before touching the state. The
// class is spread over several sources by concern (state, live activity, steps).
class AgentEngine : public QObject, private LiveStateHost {
    Q_OBJECT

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

    // ---- what the chat panel changes ----
    // The transcript after the user deleted a row or cut it before a message sent again.
    void replaceTranscript(const QList<ChatMessage>& messages);
    // The thumbs up or down the user gave a chat message: its entry in the feedback
    // table set to `value`, every other kept.
    void rateMessage(const QUuid& messageID, qint64 value);
    // A status line of the composer's own (dictation) under the chat.
    void showComposerStatus(const QString& line);
    // The live thinking block of the chat opened or closed.
    void expandThinking(bool expanded);
    // The attachments waiting in the composer.
    void stageAttachments(const QList<ChatAttachment>& attachments);
    // The queued prompt being edited in the queue bar, and the edit kept.
    void editQueue(bool editing);
    void keepQueuedPrompt(const QString& prompt);
    void keepQueuedAttachments(const QList<ChatAttachment>& attachments);
    // The prompt of a message the user sends again.
    void rememberUserPrompt(const QString& prompt);
    // The transcripts on the general clipboard.
    void copyChatToPasteboard();
    void copyLiveActivityToPasteboard();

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

    // The bookkeeping of the worker missions, the army and the saved mission's run.
    MissionCoordinator& missions() { return m_missions; }
    const MissionCoordinator& missions() const { return m_missions; }

    // The runs: dispatch, the foreground run and the jobs beside it, Stop, the
    // watchdogs, the to-do queue, the plan choice, the step budget and the live panel.
    RunController& runs() { return m_runs; }
    const RunController& runs() const { return m_runs; }

    // The model registry whose active profile names the model on the progress bar.
    void bindRegistry(ModelRegistry* registry);

    // ---- progress and completion ----
    // Sets the progress bar and the status line; a fraction outside 0…1 is clamped (NaN
    // counts as 0). `model` absent: the registry's active profile, else the name shown.
    void applyProgress(double fraction, const QString& phase, const QString& detail,
                       const std::optional<QString>& model = std::nullopt);

    // ---- live activity ----
    // The status line computed from the foreground run and the job list.
    void updateStatusLine();

    // ---- tool-call presentation ----
    // Records one tool action on every live surface.
    void recordWork(const QString& tool, const QString& line, const QString& summary, const QJsonObject& args,
                    bool logToChat);

    // ---- live status of a tool step ----
    // The structured job the live lines speak of: the given task's, else the current
    // task row's, else the foreground request's.
    std::optional<ParsedUserJob> liveParsedJob(const std::optional<QUuid>& taskID = std::nullopt) const;
    // The present-tense status of a tool that starts; counts Xcode builds on the way.
    QString liveStatusForTool(const QString& name, const QJsonObject& args);
    // Names a route the engine takes, in the thought log, the thinking lines and the chat.
    void appendRouteThought(const QString& text);

    // ---- model step ----
    // One model step with the tools that fit `taskPrompt`: `primary` first and, with "Use
    // All Models" on, then every usable coding-team profile in the registry's order, each
    // with the full `timeout` (seconds), until one answers. Every candidate failing gives
    // the last one's error. `stop` ends the step's calls at once.
    QCoro::Task<ModelStepOutcome> callModelWithAllModelsFallback(ModelProfile primary, AgentMode mode,
                                                                 AIMessages messages, double timeout,
                                                                 QString taskPrompt, CancelToken stop = CancelToken());
    // Runs `operation` with a token that the deadline (`seconds` from now) and `stop`
    // cancel. A time-out is reported only after the aborted turn has returned, so no call
    // outlives the step.
    QCoro::Task<ModelStepOutcome> withStepTimeout(double seconds, ModelTurn operation,
                                                  CancelToken stop = CancelToken());
    // The model client's route callback: callable from any thread, it shows each route on
    // the main thread unless it speaks of keys, and does nothing once the engine is gone.
    AITextCallback aiRouteLogger();

    // ---- chat-only and writing replies ----
    // A chat answer without tools: the persona, learned tone hints, live web data when
    // the question needs it, and for code requests a demand for complete code. Tries the
    // preferred profile, then (with the automatic route or "Use All Models") the online
    // ones in the registry's order, and records in the learned store whether one
    // answered. None when the prompt is too long, no registry is bound, or nothing
    // usable came back; model errors go to the terminal log, never to the caller.
    QCoro::Task<std::optional<QString>> conversationalReply(QString prompt, ModelProfile profile,
                                                            MasterTaskIntent::Kind masterKind);
    // A story, poem or essay from one model call bounded by the writing time-out. None
    // without a registry, on any failure (logged) or for an empty answer.
    QCoro::Task<std::optional<QString>> creativeWritingReply(QString prompt, ModelProfile profile);

    // ---- quiet handling of recoverable errors ----
    // The chat never shows a raw error: a failure goes to the silent-fix engine first,
    // a recoverable or recently repaired one becomes a calm progress line, and anything
    // else is logged and audited while the chat says the agent is still working. An
    // empty project root means the chat's project.
    void appendAssistantError(const QString& message, const QString& projectRoot, bool settingsHint = false);
    // A failed tool's output (with or without its "Error:" prefix).
    void appendToolFailureSilently(const QString& output, const QString& projectRoot);
    // A background job's outcome: an error goes the quiet way, a normal result becomes
    // an assistant message tied to the job.
    void appendJobResultOrSilentError(const QString& text, const QUuid& jobID, const QString& projectRoot,
                                      bool failed);
    // What to show for a thrown error's description: none when the quiet handling has
    // dealt with it, else the description itself.
    std::optional<QString> silentFixOrErrorDetail(const QString& errorDescription, const QString& projectRoot);

    // ---- connection check ----
    // Tests the active profile's connection and sets the connection line; nothing
    // without a registry.
    QCoro::Task<void> pingServer();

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
    // The max-mode reminder added to the result of a write, edit or build.
    QString maxModeWriteHint(const QString& name) const;
    // Where a run goes when its model step fails (`failure` is not an answer): a text
    // ends the run with that answer; otherwise it throws.
    QCoro::Task<QString> runLoopFallbackAfterModelFailure(ModelStepOutcome failure, int step, double timeoutSeconds,
                                                          QString userPrompt, std::optional<QString> projectRoot,
                                                          std::optional<QUuid> jobID, QList<ChatAttachment> attachments,
                                                          std::optional<ChatAttachmentContext::InferredTask> inferred,
                                                          AgentSessionStats stats);

    // ---- chat session hand-off ----
    // The chat history the engine saves into: the application's shared store unless
    // another one is set (tests give their own). The store must outlive the engine.
    ChatSessionStore& sessionStore() const;
    void setSessionStore(ChatSessionStore* store);
    // Saves the open chat (redacted, without streaming placeholders), then hands it to
    // the workspace copy and the cloud chat sync, in that order; neither is awaited.
    // Nothing without an open session. `projectPath` absent keeps the record's project.
    void persistCurrentSession(const std::optional<QString>& projectPath);
    // Saves, stops and empties the chat, then opens a new empty session for the project.
    void startNewChat(const std::optional<QString>& projectPath);
    // Follows the chat to a project: nothing but the lock when the open session already
    // belongs to it, else its best stored session (or a new one).
    void resumeChatForProject(const std::optional<QString>& projectPath);
    // Stops all work and empties the live chat; the session and its file stay.
    void clearChat();
    void clearAllChats();
    // Makes sure a session is open before a request runs.
    void ensureChatSession(const std::optional<QString>& projectPath);
    // Reopens the best chat for the workspace once per process.
    void restoreOnLaunch(const std::optional<QString>& workspaceProjectPath);
    // Moves a chat of 80 stored messages or more into a fresh session.
    void maybeRotateChatIfFull();
    // The end-of-run line of the session counters (nothing after a run that only browsed).
    void appendSessionSummary(bool toChat);
    // Reloads the project's saved mission into the mission scheduler. The home chat
    // (absent or empty root, or the cloud's home key) has no mission.
    void restoreMissionState(const std::optional<QString>& projectRoot);

    // ---- Stop and stopping one task (carried out by the runs) ----
    // Ends all agent work at once; see RunController::stop.
    void stop();
    // Stops one task row, whichever kind it is; see RunController::stopTask.
    void stopTask(const QUuid& taskID);

    // ---- chat project ----
    // The folder the chat works in: the lock, else the session's project, else the
    // fallback; kept inside the workspace. Absent when none applies.
    std::optional<QString> chatProjectRoot(const std::optional<QString>& fallback = std::nullopt) const;
    // Locks the chat to the normalised project, or unlocks it for an empty or outside
    // path. The locked folder is repaired afterwards on the pool: a missing project is
    // recreated, a generated shell upgraded; the lock does not wait for either.
    void syncActiveProjectPath(const std::optional<QString>& path);
    // The "ACTIVE CHAT PROJECT" block for prompts.
    QString chatProjectContextBlock() const;

    // ---- instant replies ----
    // Answers small talk without a model: stops all work first, then adds the user's row
    // and the canned answer, saves the chat and schedules one cloud push.
    void handleInstantChatReply(const QString& prompt);
    // Appends a plain chat row of `role` dated now.
    void appendChatMessage(ChatMessageRole role, const QString& text);

    // The title of the open session's record; "New chat" without one.
    QString currentSessionTitle() const;
    // Moves the chat to the project at `path` (a new chat or its latest conversation);
    // true when it moved. Refuses, with a note in the chat, a folder outside the
    // workspace and (when announcing) a folder that is no openable project.
    bool switchChatToProject(const QString& path, const std::optional<QString>& userPrompt, bool newChat,
                             bool announceInChat);

    // ---- service notifications ----
    // Shows the distribution and update services' progress lines in the live feed and
    // the terminal log, empties the chat when all chats were deleted and adds a verified
    // build's announcement to the chat. Once per engine: a second call adds nothing.
    void bindDistributionNotifications();
    // Offers a restart when a file of the program's own source tree is saved. Once per
    // engine, whatever was bound before.
    void bindRestartNotifications(WorkspaceStore* workspace);
    // ---- implementation gate ----
    // After a build run: a generated Xcode project (a "project.yml" in the root) whose
    // smoke audit fails is sent back to the agent up to 3 times. True when the project
    // may be treated as functional; otherwise the chat says what is still missing.
    QCoro::Task<bool> ensureProjectFunctionalGate(QString projectRoot, QString taskPrompt, ModelProfile profile);
    // Re-runs the agent in fast mode with a mandatory implementation prompt, rebuilds and
    // audits again, at most `maxAttempts` times (at least 1); returns the latest audit.
    // Without a model registry nothing is retried. A stop ends the attempts.
    QCoro::Task<SmokeTestProtocol::AuditResult> retryImplementationUntilFunctional(QString projectRoot,
                                                                                   QString taskPrompt,
                                                                                   ModelProfile profile,
                                                                                   int maxAttempts);
    // ---- build follow-through ----
    // What the engine does by itself after a "build_project" call, before the model
    // sees the result: one signing or ContentView repair with one rebuild, then tests and
    // the on-complete actions after a success, or the placeholder-shell warning. Returns
    // the output the model gets: the first build's text, extended only by that warning.
    QCoro::Task<QString> runPostBuildRepairs(QJsonObject args, std::optional<QString> projectRoot, bool logToChat,
                                             QString output);
    // The job's on-complete actions (launch, open in Xcode, run) after a build, in that
    // fixed order, in at most three cycles; an action done once for the task is never
    // done again. With a task id the done set is the task manager's, else `fulfilled`.
    QCoro::Task<OnCompleteOutcome> fulfillOnCompleteActions(QString projectRoot, bool logToChat,
                                                            std::optional<ParsedUserJob> parsedJob,
                                                            std::optional<QUuid> taskID,
                                                            std::set<ParsedUserJob::OnCompleteAction> fulfilled);
    // The same for the foreground request's job and task.
    QCoro::Task<OnCompleteOutcome> fulfillOnCompleteActions(QString projectRoot, bool logToChat);
    // The Xcode build-and-repair loop (three attempts) with its live status; the pair
    // success and the last build log.
    QCoro::Task<std::pair<bool, QString>> runXcodeBuildFixLoop(QString projectRoot, bool logToChat,
                                                               std::optional<QUuid> taskID);
    // Shows a status (and a title when given) as the live sub-status of a task row.
    void taskTouchLive(const QUuid& taskID, const QString& status, const std::optional<QString>& title = std::nullopt);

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
    void setLocalPlanSource(decltype(AgentEngineState::localPlanSource) source);
    // The built-in actions of step-less plans; services install theirs at start-up.
    LocalPlanActions& localPlanActions() const;

    // ---- optional workers and the Mac app folder ----
    // True when the job is a worker of a multi-worker build whose role line names it an
    // optional "Polish" or "Docs" worker.
    bool isOptionalPolishWorker(const std::optional<QUuid>& jobID) const;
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

    // ---- naming a new project and moving to a named one ----
    // None when the request is no create request for this flow; else the marker or the
    // path of the project the chat now works in.
    std::optional<QString> handleCreateProjectRequest(const QString& prompt);
    // None when no name question is open; else the marker (asked again) or the path.
    std::optional<QString> handlePendingProjectNameReply(const QString& reply);
    // Creates or reuses the folder `name` under `root` and moves the chat there; the
    // marker when `name` is no proper folder name.
    QString finishCreateProject(const QString& name, const QString& projectType, const QString& root,
                                const QString& userPrompt);
    // Moves the chat to a known project that the prompt names.
    void routeChatToReferencedProject(const QString& prompt, const std::optional<QString>& currentRoot);

    // ---- readiness answers and route diagnostics ----
    // Answers "is my project ready?" from the disk, without a model or a run; opens the
    // project in Xcode first when the question asks for it.
    void handleProjectReadinessQuestion(const QString& prompt, const std::optional<QString>& projectRoot);

    // ---- the foreground run: its walk, its routes and its closing step ----
    // Every route takes the run's shared values (ForegroundRun.h); a route that ends the
    // run sets the outcome there and returns, and the walk then runs the closing step.
    // The body of the one foreground task: the inference slot, the two intent readings,
    // the quick answers, the decision line, the ordered route walk, the closing step on
    // every exit and the slot given back after it.
    QCoro::Task<void> runForegroundBody(std::shared_ptr<ForegroundRun> run);
    // After the agent loop returned `answer` without throwing: the streaming reply ended,
    // the session summary, the implementation gate of build-like runs, the answer row and
    // the on-complete actions. The caller runs the closing step afterwards.
    QCoro::Task<void> handleForegroundAnswer(std::shared_ptr<ForegroundRun> run, QString answer);
    // The one closing step of every foreground run, whatever ended it.
    void closeForegroundRun(ForegroundRun& run);
    // Route 1: the early image route; always ends the run.
    QCoro::Task<void> routeEarlyImage(std::shared_ptr<ForegroundRun> run);
    // Route 7: one writing reply; false when no reply came (the walk goes on).
    QCoro::Task<bool> routeWriting(std::shared_ptr<ForegroundRun> run);
    // Route 8: the late image route; false when no plan applied (the walk goes on).
    QCoro::Task<bool> routeLateImage(std::shared_ptr<ForegroundRun> run);
    // Route 9: the code edit; always ends the run.
    QCoro::Task<void> routeCodeEdit(std::shared_ptr<ForegroundRun> run);
    // Routes 10 and 11: prepares the single-coder build (prompt additions, project
    // folder) and hands it to routeMissionAndAfter; always ends the run.
    QCoro::Task<void> routeDirectBuild(std::shared_ptr<ForegroundRun> run);
    // Route 12: bootstrap, research, documentation, then the army, the hyper army or
    // routeMissionAndAfter; always ends the run.
    QCoro::Task<void> routeResearchFirstBuild(std::shared_ptr<ForegroundRun> run);
    // Route 13 and everything after it: mission orchestration with the run's readings
    // (the caller has set the single-coder flag, the root snapshot and the research
    // notes), then the chat-logged local plan, the worker gate, the armies, the chat
    // replies, the plan options, the max-mode local plan, the parallel workers and the
    // agent loop; always ends the run.
    QCoro::Task<void> routeMissionAndAfter(std::shared_ptr<ForegroundRun> run);
    // What follows the research-first route's army call: `armyTaken` is that call's
    // result, `armyRoot` its folder, `workerCount` its count, `report` the research.
    QCoro::Task<void> continueAfterResearchArmy(std::shared_ptr<ForegroundRun> run, bool armyTaken, QString armyRoot,
                                                int workerCount, QString report);
    // Routes 17 and 18: the Ask-mode reply and the chat reply; true when the run ended.
    QCoro::Task<bool> routeChatReplies(std::shared_ptr<ForegroundRun> run);
    // Route 19: three plans and the user's choice; true when the run ended ("Run all"),
    // false when the walk goes on to the parallel workers (a plan picked, skipped, or
    // no plans offered).
    QCoro::Task<bool> routePlanOptions(std::shared_ptr<ForegroundRun> run);
    // Routes 22 and 23: the silent local plan, then the agent loop and its fallback;
    // always ends the run.
    QCoro::Task<void> routeAgentLoop(std::shared_ptr<ForegroundRun> run);
    // The fallback after an agent loop threw `failure`. With `codeEditJobID`, the
    // code-edit route's form: that job row is removed first and no thoughts are written.
    QCoro::Task<void> agentLoopFallback(std::shared_ptr<ForegroundRun> run, ModelFailure failure,
                                        std::optional<QUuid> codeEditJobID = std::nullopt);

    // ---- multi-agent orchestration entry points the foreground run calls ----
    // The mission entry; true when a mission flow took the request.
    QCoro::Task<bool> handleMissionOrchestration(QString prompt, QString context, QString projectRoot, AgentMode mode,
                                                 ModelProfile profile, AgentChatMode chatMode,
                                                 PromptIntentRouter::Kind intent, QPointer<ModelRegistry> registry);
    // The Army of Workers; true when it queued the army's jobs.
    QCoro::Task<bool> spawnDedeDaZezuzavIfNeeded(QString prompt, QString context, QString projectRoot,
                                                 AgentMode mode, ModelProfile profile, int workerCount,
                                                 std::optional<QString> prefetchedResearchMarkdown);
    // The hyper army; true when it queued one job per worker slice.
    QCoro::Task<bool> spawnHyperArmy(QString prompt, QString context, QString projectRoot, AgentMode mode,
                                     ModelProfile profile, int workerCount);
    // The parallel coding-team workers; true when it queued worker jobs.
    QCoro::Task<bool> spawnParallelWorkers(QString prompt, QString context, QString projectRoot, AgentMode mode,
                                           ModelProfile profile, int workerCount);

private:
    // The local answers shared by the recovery and the run loop's slow path, in order:
    // the run-only plan, the finished build, the project check, the local plan (unless a
    // plain Mac app build still holds only its shell), the instant reply.
    QCoro::Task<std::optional<QString>> answerLocallyAfterModelFailure(
        ModelFailure error, QString task, QString root, QList<ChatAttachment> attachments,
        std::optional<ChatAttachmentContext::InferredTask> inferred, qint64 buildsSucceeded);
    // One tool of the on-complete actions, with a conversation of its own that is dropped.
    QCoro::Task<QString> runOnCompleteTool(QString name, QString root, bool logToChat, std::optional<QUuid> taskID);
    // A follow-up tool run of the post-build repairs: straight to the dispatcher, not
    // announced, counted or added to a conversation.
    QCoro::Task<QString> runFollowUpTool(QString name, QJsonObject args, std::optional<QString> projectRoot);

    // What the live writers ask of the engine, which hands itself to them as their host.
    LiveStateHost& liveHost() { return *this; }
    std::optional<QUuid> liveTaskRow() const override;
    const std::optional<ParsedUserJob>& liveForegroundJob() const override;
    int liveBuildAttempt() const override;
    void applyLiveProgress(double fraction, const QString& phase, const QString& detail,
                           const std::optional<QString>& model) override;
    void pushLiveState() override;
    void showTerminal() override;
    void applyProgressNotification(const QVariantMap& userInfo);

    // ---- request entry: run preparation ----
    // The second half of send for a request that no check answered: the chat session,
    // the effective prompt and context (attachments are read on the work pool), the root
    // and the chat lock, the intent, the mode and the profile; then the dispatch.
    QCoro::Task<void> prepareAndDispatch(EntryRequest request);
    // The folder the run works in: the chat's or the caller's folder checked on disk,
    // then an attached folder, a suggested root or a named sample project.
    std::optional<QString> settleRunRoot(const EntryRequest& request, const std::optional<QString>& chatRoot,
                                         const QString& effectivePrompt,
                                         const std::optional<ChatAttachmentContext::InferredTask>& inferred);

    // Readiness answers: opens a ready project in Xcode, then answers and moves the chat
    // to it; does nothing more once the engine is gone.
    QCoro::Task<void> openReadyProjectInXcode(ProjectBuildStatus::Readiness readiness);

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
    ChatSessionController m_sessions;
    // Declared last: its task set goes first and cancels what still runs while every
    // other part still exists.
    RunController m_runs;
};
