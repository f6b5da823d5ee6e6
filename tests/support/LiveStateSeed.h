/*
 * Forwards each call unchanged to the LiveState it was given, keeping no values of its own. The
 * set methods hand over a whole value, while the append, prepend and replace methods pass a single
 * change. Whatever bounds or masking apply are therefore those of the LiveState, and a test reads
 * the outcome there, not here.
 */
#pragma once

#include "services/engine/live/LiveState.h"

// Seeds published values straight into a live state: the tests of the live state itself
// (its bounds and masking) and view tests that draw a state no engine operation sets on
// its own (a session's id, the chat's project, a plan choice waiting, working-task rows,
// a terminal log, feedback). The engine's own writers are its owner parts.
class LiveStateSeed {
public:
    // Keeps a reference, not a copy: the LiveState must outlive the seed, and several seeds on one
    // state all write to the same place.
    explicit LiveStateSeed(LiveState& live) : m_live(live) {}

    void setMessages(const QList<ChatMessage>& value) { m_live.setMessages(value); }
    // A call with text alone counts as StatusKind::waiting; a test about another kind has to name
    // it.
    void setStatusLine(const QString& value, StatusKind kind = StatusKind::waiting) { m_live.setStatusLine(value, kind); }
    void setConnectionLine(const QString& value) { m_live.setConnectionLine(value); }
    void setQueuedPrompt(const QString& value) { m_live.setQueuedPrompt(value); }
    void setQueuedAttachments(const QList<ChatAttachment>& value) { m_live.setQueuedAttachments(value); }
    void setIsEditingQueue(bool value) { m_live.setIsEditingQueue(value); }
    void setLastUserPrompt(const QString& value) { m_live.setLastUserPrompt(value); }
    // Keyed by id, so an id carries at most one value; the whole hash is handed over, not a single
    // entry.
    void setMessageFeedback(const QHash<QUuid, qint64>& value) { m_live.setMessageFeedback(value); }
    // std::nullopt is passed on as it is, which lets a test hand over the absence of a choice as
    // well as a choice.
    void setPendingPlanChoice(const std::optional<PlanChoicePayload>& value) { m_live.setPendingPlanChoice(value); }
    void setPendingAttachments(const QList<ChatAttachment>& value) { m_live.setPendingAttachments(value); }
    void setCurrentSessionID(const std::optional<QUuid>& value) { m_live.setCurrentSessionID(value); }
    // Three inputs stay distinct here: no path (std::nullopt), an empty path and a real one. None
    // is turned into another on the way.
    void setActiveChatProjectPath(const std::optional<QString>& value) { m_live.setActiveChatProjectPath(value); }
    void setChatScrollTick(qint64 value) { m_live.setChatScrollTick(value); }
    void setTerminalLog(const QString& value) { m_live.setTerminalLog(value); }
    void setActivities(const QList<AgentActivity>& value) { m_live.setActivities(value); }
    void setIsRunning(bool value) { m_live.setIsRunning(value); }
    void setJobProgress(const JobProgressSnapshot& value) { m_live.setJobProgress(value); }
    void setJobs(const QList<AgentJob>& value) { m_live.setJobs(value); }
    void setThinkingLines(const QList<AgentThinkingLine>& value) { m_live.setThinkingLines(value); }
    void setThoughtLog(const QList<AgentThoughtEntry>& value) { m_live.setThoughtLog(value); }
    void setTraceEvents(const QList<AgentTraceEvent>& value) { m_live.setTraceEvents(value); }
    void setExploredSummaryLine(const QString& value) { m_live.setExploredSummaryLine(value); }
    void setThoughtHeaderSeconds(qint64 value) { m_live.setThoughtHeaderSeconds(value); }
    void setPlannedNextStep(const QString& value) { m_live.setPlannedNextStep(value); }
    void setResearchPreview(const QString& value) { m_live.setResearchPreview(value); }
    void setThinkingExpanded(bool value) { m_live.setThinkingExpanded(value); }
    void setCompactLiveStatus(const QString& value) { m_live.setCompactLiveStatus(value); }
    void setLiveTaskTitle(const QString& value) { m_live.setLiveTaskTitle(value); }
    void setLiveActiveModelName(const QString& value) { m_live.setLiveActiveModelName(value); }
    void setWorkingTasks(const QList<DerozuActiveTask>& value) { m_live.setWorkingTasks(value); }
    // Takes the same type as setWorkingTasks, so the compiler does not notice when the two are
    // mixed up.
    void setWorkerTabTasks(const QList<DerozuActiveTask>& value) { m_live.setWorkerTabTasks(value); }
    void setThinkingStartedAt(const std::optional<QDateTime>& value) { m_live.setThinkingStartedAt(value); }
    void setWorkTrace(const QList<AgentWorkItem>& value) { m_live.setWorkTrace(value); }
    void setLiveActivityFeed(const QList<LiveActivityFeedEntry>& value) { m_live.setLiveActivityFeed(value); }
    void setHyperMissionLog(const QStringList& value) { m_live.setHyperMissionLog(value); }
    void appendMessage(const ChatMessage& message) { m_live.appendMessage(message); }
    // Takes a list, unlike the append methods, which take one item per call; the list is passed on
    // in the order given.
    void prependMessages(const QList<ChatMessage>& older) { m_live.prependMessages(older); }
    void appendProgressMessage(const ChatMessage& message) { m_live.appendProgressMessage(message); }
    // The result is the live state's own answer, passed through so a test can check it; the same
    // goes for the other methods that return bool.
    bool replaceMessageText(const QUuid& id, const QString& text) { return m_live.replaceMessageText(id, text); }
    bool removeMessage(const QUuid& id) { return m_live.removeMessage(id); }
    void appendThoughtEntry(const AgentThoughtEntry& entry) { m_live.appendThoughtEntry(entry); }
    void appendThinkingLine(const AgentThinkingLine& line) { m_live.appendThinkingLine(line); }
    void appendTraceEvent(const AgentTraceEvent& event) { m_live.appendTraceEvent(event); }
    void appendLiveFeedEntry(const LiveActivityFeedEntry& entry) { m_live.appendLiveFeedEntry(entry); }
    void appendWorkItem(const AgentWorkItem& item) { m_live.appendWorkItem(item); }
    void prependActivity(const AgentActivity& activity) { m_live.prependActivity(activity); }
    void appendHyperLogLine(const QString& line) { m_live.appendHyperLogLine(line); }
    // Picks its target by kind, where replaceLiveFeedEntry picks it by id. Both take the new entry
    // by value, so the caller's object is left untouched.
    bool replaceNewestTraceEvent(AgentTraceEventKind kind, AgentTraceEvent event) { return m_live.replaceNewestTraceEvent(kind, event); }
    bool replaceLiveFeedEntry(const QUuid& id, LiveActivityFeedEntry entry) { return m_live.replaceLiveFeedEntry(id, entry); }
    void appendTerminalText(const QString& piece) { m_live.appendTerminalText(piece); }
    void clearTerminalLogAndFeed() { m_live.clearTerminalLogAndFeed(); }

private:
    // A reference member cannot be reseated, so a seed stays with one state for life and cannot be
    // assigned to.
    LiveState& m_live;
};
