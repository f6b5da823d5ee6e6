/*
 * Declares the one object that serves the agent loop in two roles: as observer it takes the loop's
 * reports, as host it answers the loop's questions. Both roles work on the same set of engine
 * parts, handed over once as a Siblings struct, so a report made through one role can be read back
 * through the other. The object owns none of the parts it refers to and keeps no run state itself.
 * The reporting methods are non-const and the asking ones const, apart from offloadTool, which
 * starts work.
 */
#pragma once

#include "services/engine/loop/AgentLoopHost.h"
#include "services/engine/loop/AgentLoopObserver.h"

#include <functional>

// Forward declarations are enough because Siblings holds these types only as references and
// pointers; the source file includes the full headers. Types used below but not listed here, such
// as AgentTaskManager, come in through the two loop headers.
class ActivityRecorder;
class ChatRows;
class ChatSessionController;
class ConnectionCheck;
class EngineHostServices;
class LiveState;
class LiveStateHost;
class MissionCoordinator;
class ProgressReporter;
class QuietErrorReporter;
class ReasoningStream;
class RunController;
class TaskLiveLines;
class TerminalStreamRelay;
class WorkPresenter;

// The engine's side of the agent loop: what the loop tells goes to the engine's live
// surfaces and bookkeeping, what it asks is answered from the engine's state.
class AgentEngineLoopObserver final : public AgentLoopObserver, public AgentLoopHost {
public:
    // The engine's parts the loop's calls go to; each must outlive the observer.
    struct Siblings {
        // Const on purpose of use: jobs, the last prompt and the chat's project path are read
        // here, while job changes go out through `runs`.
        const LiveState& live;
        ChatRows& rows;
        ActivityRecorder& activity;
        TaskLiveLines& taskLines;
        ReasoningStream& reasoningStream;
        TerminalStreamRelay& terminalStream;
        ProgressReporter& progress;
        WorkPresenter& workPresenter;
        QuietErrorReporter& quietErrors;
        ConnectionCheck& connectionCheck;
        ChatSessionController& sessions;
        // Only asked about jobs and prompts, never changed from here.
        const MissionCoordinator& missions;
        // Needs to be non-const, since step progress, statistics, build results and the job list
        // are all written through it.
        RunController& runs;
        AgentTaskManager& taskManager;
        // The task row the live surfaces show.
        const LiveStateHost& liveHost;
        // The bound model registry; null when none is bound.
        std::function<ModelRegistry*()> registry;
        // What the engine asks of the workspace and of the application; either may be null.
        EngineWorkspaceActions* workspaceActions;
        // Decides where offloadTool sends its work: to this host when set, otherwise to
        // RemoteOffloadService.
        EngineHostServices* hostServices;
    };

    // Copies the struct, so a temporary Siblings will do. The references in the copy still name
    // the same parts, and the registry function is copied with whatever it captured.
    explicit AgentEngineLoopObserver(const Siblings& siblings) : m_parts(siblings) {}

    // ---- AgentLoopObserver ----
    void appendThought(const QString& text, AgentThoughtPhase phase, std::optional<int> step,
                       std::optional<int> stepTotal) override;
    void pushThinking(const QString& text, AgentThinkingLineKind kind) override;
    void appendChatProgress(const QString& text) override;
    void appendHyperLog(const QString& line, bool toChat) override;
    void appendLog(const QString& line) override;
    void appendLiveFeed(LiveActivityFeedKind kind, const QString& title, const QString& detail) override;
    void logActivity(const QString& icon, const QString& title, const std::optional<QString>& detail) override;
    void touchLiveActivity(const QString& status, const std::optional<QString>& taskTitle) override;
    // The row is named by the caller here, while pushThinking takes none. runTaskRow is the way to
    // get the row of a given run.
    void pushThinkingForRow(const std::optional<QUuid>& row, const QString& text, AgentThinkingLineKind kind) override;
    void touchLiveActivityForRow(const std::optional<QUuid>& row, const QString& status,
                                 const std::optional<QString>& taskTitle) override;
    void applyProgress(double fraction, const QString& phase, const QString& detail,
                       const std::optional<QString>& model) override;
    void reportStepProgress(const std::optional<QUuid>& jobID, int step, int maxSteps, const QString& model,
                            bool isBackground) override;
    void setConnectionLine(const QString& line) override;
    void showModelAnswer(const ModelAnswer& answer) override;
    void beginModelTurn() override;
    void appendModelReasoningDelta(const QString& delta) override;
    void recordWork(const QString& tool, const QString& line, const QString& summary, const QJsonObject& args,
                    bool logToChat) override;
    void recordRunWork(const std::optional<QUuid>& row, const QString& tool, const QString& line,
                       const QString& summary, const QJsonObject& args, bool logToChat) override;
    void appendMessage(const ChatMessage& message) override;
    // A default argument is chosen by the static type of the call, so a call through the base
    // class uses the base's default; keep the two the same.
    void appendChatMessage(ChatMessageRole role, const QString& text,
                           ChatFailureKind failure = ChatFailureKind::none) override;
    // Takes its arguments by value because it is a coroutine: references could end before it
    // resumes.
    QCoro::Task<> appendToolFailureSilently(QString output, QString projectRoot, CancelToken cancel) override;
    void activateTerminalStreaming(bool showPanel) override;
    void endTerminalStreaming() override;
    void appendTerminalCommand(const QString& command, const std::optional<QString>& cwd) override;
    void sessionStatsChanged(const AgentSessionStats& stats) override;
    // This and jobToolStarted replace the whole job list, so references or iterators taken from
    // jobs() should not be held across them.
    void jobStepStarted(const QUuid& jobID, int step, int maxSteps) override;
    void jobToolStarted(const QUuid& jobID, const QString& tool) override;
    void instantSliceFinished(const QString& tool, const std::optional<QUuid>& jobID) override;
    void workerProgressChanged() override;
    void taskTouchLive(const QUuid& taskID, const QString& status, const std::optional<QString>& title) override;
    void onCompleteActionFulfilled(ParsedUserJob::OnCompleteAction action) override;
    void setXcodeBuildAttempt(qint64 attempt) override;
    void setLastBuildError(const std::optional<QString>& error) override;

    // ---- AgentLoopHost ----
    ModelRegistry* registry() const override;
    AgentTaskManager& taskManager() const override;
    // Gives a token in every case, also when the job is unknown or no run is active.
    CancelToken runCancelToken(const std::optional<QUuid>& jobID) const override;
    RequestOrigin runOrigin(const std::optional<QUuid>& jobID) const override;
    const QList<AgentJob>& jobs() const override;
    int maxStepsForJob(const std::optional<QUuid>& jobID, AgentMode mode) const override;
    double stepTimeoutForJob(const std::optional<QUuid>& jobID, AgentMode mode) const override;
    const AgentSessionStats& sessionStats() const override;
    const QString& lastUserPrompt() const override;
    const std::optional<QString>& activeChatProjectPath() const override;
    const std::optional<ParsedUserJob>& activeParsedJob() const override;
    std::optional<QUuid> currentTaskRow() const override;
    // An empty result has a meaning: the run has no row of its own, and its output should not be
    // put on the foreground task's row.
    std::optional<QUuid> runTaskRow(const std::optional<QUuid>& jobID) const override;
    // Returns a reference to the set in the build part, so it follows later
    // onCompleteActionFulfilled calls and is not a copy to compare against.
    const std::set<ParsedUserJob::OnCompleteAction>& fulfilledOnComplete() const override;
    qint64 xcodeBuildAttempt() const override;
    const std::optional<QString>& lastBuildError() const override;
    bool isMissionJob(const QUuid& jobID) const override;
    bool isManifestAgentJob(const QUuid& jobID) const override;
    const QString& manifestJobContext() const override;
    std::optional<QString> workerSlicePrompt(const QUuid& jobID) const override;
    // The strings and the argument map are taken by value so that they live in the coroutine's
    // frame until the remote call has ended.
    QCoro::Task<std::optional<ToolResult>> offloadTool(QString name, QVariantMap args,
                                                       std::optional<QString> projectRoot,
                                                       std::optional<QString> prompt, CancelToken cancel) override;

protected:
    // ---- EngineWorkspaceRelay: the engine's workspace of the moment ----
    EngineWorkspaceActions* relayTarget() const override;

private:
    // Const fixes which parts are used for the whole life of the observer and rules out assigning
    // one observer to another. It does not make the parts const: a const method can still reach a
    // non-const part through its reference.
    const Siblings m_parts;
};
