#pragma once

#include "services/engine/live/LiveActivityValues.h"
#include "services/engine/live/LiveChatValues.h"
#include "services/engine/live/StreamedTextMask.h"

#include <QObject>

class LiveState;
namespace WorkingTaskMirror {
struct Rows;
void publish(LiveState& live, const Rows& rows);
void clearAll(LiveState& live);
void clearWorking(LiveState& live);
} // namespace WorkingTaskMirror

// The engine's published values: the views, the cloud sync and the tests read them here
// and watch their change signals. A value changes only through this object, by its
// setter or by one of the in-place changes below, each of which tells the observers.
// Those are private: each value has one owner part, a friend below, and everyone else
// asks that owner.
// Every bounded list keeps its bound here, whoever adds to it. Every text a value shows
// is masked here on its way in (LiveTextMask), whoever publishes it; the values the engine
// works from (the queued and last prompts, a pending plan choice, a job's prompt) are kept
// as given. Main thread only.
class LiveState : public QObject {
    Q_OBJECT

public:
    explicit LiveState(QObject* parent = nullptr);

    // ---- the chat side ----
    const QList<ChatMessage>& messages() const { return m_chat.messages; }
    const QString& statusLine() const { return m_chat.statusLine; }
    StatusKind statusKind() const { return m_chat.statusKind; }
    const QString& connectionLine() const { return m_chat.connectionLine; }
    const std::optional<ModelAnswer>& lastAnswer() const { return m_chat.lastAnswer; }
    const QString& queuedPrompt() const { return m_chat.queuedPrompt; }
    const QList<ChatAttachment>& queuedAttachments() const { return m_chat.queuedAttachments; }
    bool isEditingQueue() const { return m_chat.isEditingQueue; }
    const QString& lastUserPrompt() const { return m_chat.lastUserPrompt; }
    const QHash<QUuid, qint64>& messageFeedback() const { return m_chat.messageFeedback; }
    const std::optional<PlanChoicePayload>& pendingPlanChoice() const { return m_chat.pendingPlanChoice; }
    const QList<ChatAttachment>& pendingAttachments() const { return m_chat.pendingAttachments; }
    const std::optional<QUuid>& currentSessionID() const { return m_chat.currentSessionID; }
    const std::optional<QString>& activeChatProjectPath() const { return m_chat.activeChatProjectPath; }
    qint64 chatScrollTick() const { return m_chat.chatScrollTick; }

    // ---- the live activity ----
    const QString& terminalLog() const { return m_activity.terminalLog; }
    const QList<AgentActivity>& activities() const { return m_activity.activities; }
    bool isRunning() const { return m_activity.isRunning; }
    const JobProgressSnapshot& jobProgress() const { return m_activity.jobProgress; }
    const QList<AgentJob>& jobs() const { return m_activity.jobs; }
    const QList<AgentThinkingLine>& thinkingLines() const { return m_activity.thinkingLines; }
    const QList<AgentThoughtEntry>& thoughtLog() const { return m_activity.thoughtLog; }
    const QList<AgentTraceEvent>& traceEvents() const { return m_activity.traceEvents; }
    const QString& exploredSummaryLine() const { return m_activity.exploredSummaryLine; }
    qint64 thoughtHeaderSeconds() const { return m_activity.thoughtHeaderSeconds; }
    const QString& plannedNextStep() const { return m_activity.plannedNextStep; }
    const QString& researchPreview() const { return m_activity.researchPreview; }
    bool thinkingExpanded() const { return m_activity.thinkingExpanded; }
    const QString& compactLiveStatus() const { return m_activity.compactLiveStatus; }
    const QString& liveTaskTitle() const { return m_activity.liveTaskTitle; }
    const QString& liveActiveModelName() const { return m_activity.liveActiveModelName; }
    const QList<DerozuActiveTask>& workingTasks() const { return m_activity.workingTasks; }
    const QList<DerozuActiveTask>& workerTabTasks() const { return m_activity.workerTabTasks; }
    const std::optional<QDateTime>& thinkingStartedAt() const { return m_activity.thinkingStartedAt; }
    const QList<AgentWorkItem>& workTrace() const { return m_activity.workTrace; }
    const QList<LiveActivityFeedEntry>& liveActivityFeed() const { return m_activity.liveActivityFeed; }
    const QStringList& hyperMissionLog() const { return m_activity.hyperMissionLog; }

Q_SIGNALS:
    void messagesChanged();
    void terminalLogChanged();
    void activitiesChanged();
    void isRunningChanged();
    void statusLineChanged();
    void jobProgressChanged();
    void connectionLineChanged();
    void lastAnswerChanged();
    void jobsChanged();
    void queuedPromptChanged();
    void queuedAttachmentsChanged();
    void isEditingQueueChanged();
    void lastUserPromptChanged();
    void thinkingLinesChanged();
    void thoughtLogChanged();
    void traceEventsChanged();
    void exploredSummaryLineChanged();
    void thoughtHeaderSecondsChanged();
    void plannedNextStepChanged();
    void researchPreviewChanged();
    void thinkingExpandedChanged();
    void compactLiveStatusChanged();
    void liveTaskTitleChanged();
    void liveActiveModelNameChanged();
    void workingTasksChanged();
    void workerTabTasksChanged();
    void thinkingStartedAtChanged();
    void messageFeedbackChanged();
    void workTraceChanged();
    void liveActivityFeedChanged();
    void pendingPlanChoiceChanged();
    void hyperMissionLogChanged();
    void pendingAttachmentsChanged();
    void currentSessionIDChanged();
    void activeChatProjectPathChanged();
    void chatScrollTickChanged();

private:
    // The owners, each the one writer of its values (HACKING.md lists them).
    friend class RunStatusLine;          // status line, running flag
    friend class ConnectionCheck;        // connection line, last answer
    friend class ChatRows;               // chat rows, scroll tick
    friend class ChatPanelActions;       // queued prompt and attachments, queue edit, last
                                         // prompt, staged attachments, feedback, thinking open
    friend class ActivityRecorder;       // terminal log, activities, thoughts, thinking lines,
                                         // feed, hyper log, live status and title, work trace,
                                         // thinking start, the timeline's events
    friend class ReasoningTrace;         // explored summary, thought header, next step, preview
    friend class ProgressReporter;       // job progress, live model name
    friend class BackgroundJobs;         // job list
    friend class PlanChoice;             // pending plan choice
    friend class ChatSessionController;  // current session
    friend class ChatProjectLock;        // chat's project
    friend void WorkingTaskMirror::publish(LiveState&, const WorkingTaskMirror::Rows&);
    friend void WorkingTaskMirror::clearAll(LiveState&);
    friend void WorkingTaskMirror::clearWorking(LiveState&);
    friend class LiveStateSeed; // tests (tests/support)

    // Each setter replaces the value and tells its observers, even when nothing changed.
    void setMessages(const QList<ChatMessage>& value);
    // The kind first, so that an observer of the line reads the kind that goes with it.
    void setStatusLine(const QString& value, StatusKind kind);
    void setConnectionLine(const QString& value);
    void setLastAnswer(const std::optional<ModelAnswer>& value);
    void setQueuedPrompt(const QString& value);
    void setQueuedAttachments(const QList<ChatAttachment>& value);
    void setIsEditingQueue(bool value);
    void setLastUserPrompt(const QString& value);
    void setMessageFeedback(const QHash<QUuid, qint64>& value);
    void setPendingPlanChoice(const std::optional<PlanChoicePayload>& value);
    void setPendingAttachments(const QList<ChatAttachment>& value);
    void setCurrentSessionID(const std::optional<QUuid>& value);
    void setActiveChatProjectPath(const std::optional<QString>& value);
    void setChatScrollTick(qint64 value);

    void setTerminalLog(const QString& value);
    void setActivities(const QList<AgentActivity>& value);
    void setIsRunning(bool value);
    void setJobProgress(const JobProgressSnapshot& value);
    void setJobs(const QList<AgentJob>& value);
    void setThinkingLines(const QList<AgentThinkingLine>& value);
    void setThoughtLog(const QList<AgentThoughtEntry>& value);
    void setTraceEvents(const QList<AgentTraceEvent>& value);
    void setExploredSummaryLine(const QString& value);
    void setThoughtHeaderSeconds(qint64 value);
    void setPlannedNextStep(const QString& value);
    void setResearchPreview(const QString& value);
    void setThinkingExpanded(bool value);
    void setCompactLiveStatus(const QString& value);
    void setLiveTaskTitle(const QString& value);
    void setLiveActiveModelName(const QString& value);
    void setWorkingTasks(const QList<DerozuActiveTask>& value);
    void setWorkerTabTasks(const QList<DerozuActiveTask>& value);
    void setThinkingStartedAt(const std::optional<QDateTime>& value);
    void setWorkTrace(const QList<AgentWorkItem>& value);
    void setLiveActivityFeed(const QList<LiveActivityFeedEntry>& value);
    void setHyperMissionLog(const QStringList& value);

    // ---- in-place changes: each costs what it adds, not what the list holds ----
    // A chat row at the end.
    void appendMessage(const ChatMessage& message);
    // Older chat rows in front of the others, in their order.
    void prependMessages(const QList<ChatMessage>& older);
    // A progress row at the end, or, when it repeats one of the newest progress rows, that
    // row with its count raised; past 200 rows the oldest progress rows go until 180
    // remain (the user's and the assistant's rows belong to the session and stay).
    void appendProgressMessage(const ChatMessage& message);
    // The text of the chat row `id`, searched from the end; false when no row has it.
    bool replaceMessageText(const QUuid& id, const QString& text);
    // Removes the chat row `id`; false (and no signal) when no row has it.
    bool removeMessage(const QUuid& id);
    // The newest 600 thoughts, 24 thinking lines, 200 trace events, 600 feed rows and
    // 80 work items are kept; activities are the newest 40, newest first.
    void appendThoughtEntry(const AgentThoughtEntry& entry);
    void appendThinkingLine(const AgentThinkingLine& line);
    void appendTraceEvent(const AgentTraceEvent& event);
    void appendLiveFeedEntry(const LiveActivityFeedEntry& entry);
    void appendWorkItem(const AgentWorkItem& item);
    void prependActivity(const AgentActivity& activity);
    // Past 200 lines the hyper log keeps its newest 120.
    void appendHyperLogLine(const QString& line);
    // Puts `event` in the place, and under the id, of the newest trace event of `kind`;
    // false when the timeline holds none.
    bool replaceNewestTraceEvent(AgentTraceEventKind kind, AgentTraceEvent event);
    // Puts `entry` in the place, and under the id, of the feed row `id`, searched from
    // the end; false when no row has it.
    bool replaceLiveFeedEntry(const QUuid& id, LiveActivityFeedEntry entry);
    // Adds text to the terminal log, masked (a secret cut between two pieces included);
    // past 250,000 characters the log keeps its last 120,000.
    void appendTerminalText(const QString& piece);
    // Empties the terminal log and the live feed.
    void clearTerminalLogAndFeed();

    LiveChatValues m_chat;
    LiveActivityValues m_activity;
    StreamedTextMask m_terminalMask;
};
