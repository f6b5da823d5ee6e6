#pragma once

#include "models/AgentThinkingLine.h"
#include "models/AgentThoughtEntry.h"
#include "models/ChatMessage.h"
#include "models/LiveActivityFeedEntry.h"
#include "platform/CancelToken.h"
#include "services/engine/loop/EngineWorkspaceRelay.h"
#include "services/jobs/ParsedUserJob.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QUuid>
#include <optional>

struct AgentSessionStats;
struct ModelAnswer;

// What the agent loop tells the world around it while it works: the live surfaces it
// writes, the chat rows it adds, the bookkeeping it changes and the workspace it moves
// (passed on to the workspace there is at the time). Every call is made on the main thread.
class AgentLoopObserver : public EngineWorkspaceRelay {
public:
    virtual ~AgentLoopObserver() = default;

    // ---- the live surfaces ----
    virtual void appendThought(const QString& text, AgentThoughtPhase phase, std::optional<int> step = std::nullopt,
                               std::optional<int> stepTotal = std::nullopt) = 0;
    virtual void pushThinking(const QString& text, AgentThinkingLineKind kind) = 0;
    virtual void appendChatProgress(const QString& text) = 0;
    virtual void appendHyperLog(const QString& line, bool toChat) = 0;
    virtual void appendLog(const QString& line) = 0;
    virtual void appendLiveFeed(LiveActivityFeedKind kind, const QString& title, const QString& detail) = 0;
    virtual void logActivity(const QString& icon, const QString& title,
                             const std::optional<QString>& detail = std::nullopt) = 0;
    virtual void touchLiveActivity(const QString& status, const std::optional<QString>& taskTitle = std::nullopt) = 0;
    // The same two for a run that knows its task row (none: the run has no row), so that
    // runs interleaving at their awaits each keep to their own row.
    virtual void pushThinkingForRow(const std::optional<QUuid>& row, const QString& text,
                                    AgentThinkingLineKind kind) = 0;
    virtual void touchLiveActivityForRow(const std::optional<QUuid>& row, const QString& status,
                                         const std::optional<QString>& taskTitle) = 0;
    // The progress bar and status line; `model` absent: the active profile's name.
    virtual void applyProgress(double fraction, const QString& phase, const QString& detail,
                               const std::optional<QString>& model = std::nullopt) = 0;
    // A model step of `maxSteps` starts for the job (none: the foreground run).
    virtual void reportStepProgress(const std::optional<QUuid>& jobID, int step, int maxSteps, const QString& model,
                                    bool isBackground) = 0;
    virtual void setConnectionLine(const QString& line) = 0;
    // A model answered a step: the connection line and the header name who did.
    virtual void showModelAnswer(const ModelAnswer& answer) = 0;
    // A model turn begins: what it streams starts a paragraph of its own.
    virtual void beginModelTurn() = 0;
    // The model's streamed text of the current step.
    virtual void appendModelReasoningDelta(const QString& delta) = 0;
    // One tool action, for the work trace, the thought log and (with `logToChat`) the chat.
    virtual void recordWork(const QString& tool, const QString& line, const QString& summary, const QJsonObject& args,
                            bool logToChat) = 0;
    // The same for a run that knows its task row (none: the run has no row).
    virtual void recordRunWork(const std::optional<QUuid>& row, const QString& tool, const QString& line,
                               const QString& summary, const QJsonObject& args, bool logToChat) = 0;

    // ---- the chat ----
    // A row the tool road adds as it is (a refusal, a tool line, a canvas or a media row).
    virtual void appendMessage(const ChatMessage& message) = 0;
    // A plain row of `role` dated now (an assistant row reports `failure`).
    virtual void appendChatMessage(ChatMessageRole role, const QString& text,
                                   ChatFailureKind failure = ChatFailureKind::none) = 0;
    // A failed tool's output, shown the quiet way once its silent repair (stopped by
    // `cancel`) has ended; an empty root means the chat's project.
    virtual QCoro::Task<> appendToolFailureSilently(QString output, QString projectRoot, CancelToken cancel) = 0;

    // ---- the terminal stream ----
    // Every scope opened is closed by endTerminalStreaming().
    virtual void activateTerminalStreaming(bool showPanel) = 0;
    virtual void endTerminalStreaming() = 0;
    virtual void appendTerminalCommand(const QString& command, const std::optional<QString>& cwd) = 0;

    // ---- bookkeeping of runs, jobs and task rows ----
    // The counters of the foreground run changed.
    virtual void sessionStatsChanged(const AgentSessionStats& stats) = 0;
    // The job's run reached model step `step` of `maxSteps`.
    virtual void jobStepStarted(const QUuid& jobID, int step, int maxSteps) = 0;
    // The job's run calls `tool` now.
    virtual void jobToolStarted(const QUuid& jobID, const QString& tool) = 0;
    // The tool `tool` of the run for `jobID` (none: the foreground run) ended well; a
    // file it made counts at once in a worker mission's progress.
    virtual void instantSliceFinished(const QString& tool, const std::optional<QUuid>& jobID) = 0;
    // The worker counts of the progress bar may have changed.
    virtual void workerProgressChanged() = 0;
    // A status (and a title when given) on a task's row, and on the live surfaces while
    // that task is the live one.
    virtual void taskTouchLive(const QUuid& taskID, const QString& status, const std::optional<QString>& title) = 0;
    // An on-complete action was done for the foreground request.
    virtual void onCompleteActionFulfilled(ParsedUserJob::OnCompleteAction action) = 0;
    // The Xcode build attempt and the last build error the live status words.
    virtual void setXcodeBuildAttempt(qint64 attempt) = 0;
    virtual void setLastBuildError(const std::optional<QString>& error) = 0;
};
