/*
 * Stores each new value of the live state and then emits that value's change signal. Whole-value
 * setters go through publishField, while the append, prepend, replace and remove methods edit the
 * stored list or text in place and emit once at the end. Shown text passes through masked() before
 * it is stored, so lists already held can be compared with new ones without masking them again.
 * The terminal log is streamed: m_terminalMask, terminalOpenShown, terminalOpenLength and
 * terminalLogLength describe the same text and must change together with it.
 */
#include "services/engine/live/LiveState.h"

#include "platform/Text.h"
#include "services/engine/live/LiveTextMask.h"
#include "services/engine/live/ProgressRowRepeats.h"
#include "services/engine/live/TextTail.h"

namespace {

// Limits count list entries, except the two terminal ones, which count characters of one text.
// Where a limit has a pair of numbers, trimming starts above the first and goes down to the
// second, so that a full list is not cut again at each addition.
constexpr qsizetype kThoughtLogLimit = 600;
constexpr qsizetype kThinkingLineLimit = 24;
constexpr qsizetype kChatTrimAbove = 200;
constexpr qsizetype kChatTrimTo = 180;
constexpr qsizetype kHyperLogTrimAbove = 200;
constexpr qsizetype kHyperLogTrimTo = 120;
constexpr qsizetype kTraceLimit = 200;
constexpr qint64 kTerminalLogCap = 250'000;
constexpr qint64 kTerminalLogKeep = 120'000;
constexpr qsizetype kLiveFeedLimit = 600;
constexpr qsizetype kActivityLimit = 40;
constexpr qsizetype kWorkTraceLimit = 80;

// Each assignment reaches the observers.
template <typename T>
void publishField(LiveState* live, T& field, const T& value, void (LiveState::*changed)())
{
    // Stored before the signal: a directly connected slot runs inside the emit and reads the value
    // back through its getter.
    field = value;
    Q_EMIT(live->*changed)();
}

// Drops the oldest entries so that at most `limit` remain.
template <typename List>
void keepNewestEntries(List& list, qsizetype limit)
{
    // The oldest entries must be at the front. With a limit of 600, a list of 601 loses its first
    // entry; one of 600 or fewer is left alone.
    if (list.size() > limit)
        list.remove(0, list.size() - limit);
}

} // namespace

using LiveTextMask::masked;

LiveState::LiveState(QObject* parent) : QObject(parent) {}

void LiveState::setMessages(const QList<ChatMessage>& value)
{
    // Passing the rows already published lets masked() reuse them. If 200 rows are published and
    // the new list lacks the oldest 20, its first row is found at index 20, and from there each
    // equal row is kept without masking.
    publishField(this, m_chat.messages, masked(value, m_chat.messages), &LiveState::messagesChanged);
}

// The kind has no signal of its own, so statusLineChanged also announces a change of kind under
// the same text.
void LiveState::setStatusLine(const QString& value, StatusKind kind)
{
    m_chat.statusKind = kind;
    publishField(this, m_chat.statusLine, masked(value), &LiveState::statusLineChanged);
}

void LiveState::setConnectionLine(const QString& value)
{
    publishField(this, m_chat.connectionLine, masked(value), &LiveState::connectionLineChanged);
}

void LiveState::setLastAnswer(const std::optional<ModelAnswer>& value)
{
    // Works on a copy because the argument is const. Only the server and model texts are masked;
    // an empty optional passes through and is published as no answer.
    std::optional<ModelAnswer> shown = value;
    if (shown) {
        shown->server = masked(shown->server);
        shown->model = masked(shown->model);
    }
    publishField(this, m_chat.lastAnswer, shown, &LiveState::lastAnswerChanged);
}

// Kept as given, unlike the status line: the engine works from this text, and masking would alter
// the request itself.
void LiveState::setQueuedPrompt(const QString& value)
{
    publishField(this, m_chat.queuedPrompt, value, &LiveState::queuedPromptChanged);
}

void LiveState::setQueuedAttachments(const QList<ChatAttachment>& value)
{
    publishField(this, m_chat.queuedAttachments, value, &LiveState::queuedAttachmentsChanged);
}

void LiveState::setIsEditingQueue(bool value)
{
    publishField(this, m_chat.isEditingQueue, value, &LiveState::isEditingQueueChanged);
}

void LiveState::setLastUserPrompt(const QString& value)
{
    publishField(this, m_chat.lastUserPrompt, value, &LiveState::lastUserPromptChanged);
}

void LiveState::setMessageFeedback(const QHash<QUuid, qint64>& value)
{
    publishField(this, m_chat.messageFeedback, value, &LiveState::messageFeedbackChanged);
}

void LiveState::setPendingPlanChoice(const std::optional<PlanChoicePayload>& value)
{
    publishField(this, m_chat.pendingPlanChoice, value, &LiveState::pendingPlanChoiceChanged);
}

void LiveState::setPendingAttachments(const QList<ChatAttachment>& value)
{
    publishField(this, m_chat.pendingAttachments, value, &LiveState::pendingAttachmentsChanged);
}

void LiveState::setCurrentSessionID(const std::optional<QUuid>& value)
{
    publishField(this, m_chat.currentSessionID, value, &LiveState::currentSessionIDChanged);
}

void LiveState::setActiveChatProjectPath(const std::optional<QString>& value)
{
    publishField(this, m_chat.activeChatProjectPath, value, &LiveState::activeChatProjectPathChanged);
}

void LiveState::setChatScrollTick(qint64 value)
{
    publishField(this, m_chat.chatScrollTick, value, &LiveState::chatScrollTickChanged);
}

void LiveState::setTerminalLog(const QString& value)
{
    // The running count must follow the replaced text, or the next append would cut the
    // log by a length it no longer has.
    const QString shown = masked(value);
    // The mask may still hold the unfinished end of the old log. Without the reset, the next piece
    // would be joined to text that is gone.
    m_terminalMask.reset();
    // The replaced text has no open tail. A leftover terminalOpenShown of 12 would make the next
    // append chop 12 units off the end of the new log.
    m_activity.terminalOpenShown = 0;
    m_activity.terminalOpenLength = 0;
    m_activity.terminalLogLength = TextTail::addedCharacters(QString(), shown);
    publishField(this, m_activity.terminalLog, shown, &LiveState::terminalLogChanged);
}

// This list is newest first, so it grows at the front. With B, C published and A, B, C given,
// masked() lines up the new index 1 with the old index 0, masks A and keeps B and C.
void LiveState::setActivities(const QList<AgentActivity>& value)
{
    publishField(this, m_activity.activities, masked(value, m_activity.activities), &LiveState::activitiesChanged);
}

void LiveState::setIsRunning(bool value)
{
    publishField(this, m_activity.isRunning, value, &LiveState::isRunningChanged);
}

void LiveState::setJobProgress(const JobProgressSnapshot& value)
{
    publishField(this, m_activity.jobProgress, masked(value), &LiveState::jobProgressChanged);
}

void LiveState::setJobs(const QList<AgentJob>& value)
{
    publishField(this, m_activity.jobs, masked(value, m_activity.jobs), &LiveState::jobsChanged);
}

void LiveState::setThinkingLines(const QList<AgentThinkingLine>& value)
{
    publishField(this, m_activity.thinkingLines, masked(value, m_activity.thinkingLines), &LiveState::thinkingLinesChanged);
}

void LiveState::setThoughtLog(const QList<AgentThoughtEntry>& value)
{
    publishField(this, m_activity.thoughtLog, masked(value, m_activity.thoughtLog), &LiveState::thoughtLogChanged);
}

void LiveState::setTraceEvents(const QList<AgentTraceEvent>& value)
{
    publishField(this, m_activity.traceEvents, masked(value, m_activity.traceEvents), &LiveState::traceEventsChanged);
}

void LiveState::setExploredSummaryLine(const QString& value)
{
    publishField(this, m_activity.exploredSummaryLine, masked(value), &LiveState::exploredSummaryLineChanged);
}

void LiveState::setThoughtHeaderSeconds(qint64 value)
{
    publishField(this, m_activity.thoughtHeaderSeconds, value, &LiveState::thoughtHeaderSecondsChanged);
}

void LiveState::setPlannedNextStep(const QString& value)
{
    publishField(this, m_activity.plannedNextStep, masked(value), &LiveState::plannedNextStepChanged);
}

void LiveState::setResearchPreview(const QString& value)
{
    publishField(this, m_activity.researchPreview, masked(value), &LiveState::researchPreviewChanged);
}

void LiveState::setThinkingExpanded(bool value)
{
    publishField(this, m_activity.thinkingExpanded, value, &LiveState::thinkingExpandedChanged);
}

void LiveState::setCompactLiveStatus(const QString& value)
{
    publishField(this, m_activity.compactLiveStatus, masked(value), &LiveState::compactLiveStatusChanged);
}

void LiveState::setLiveTaskTitle(const QString& value)
{
    publishField(this, m_activity.liveTaskTitle, masked(value), &LiveState::liveTaskTitleChanged);
}

void LiveState::setLiveActiveModelName(const QString& value)
{
    publishField(this, m_activity.liveActiveModelName, masked(value), &LiveState::liveActiveModelNameChanged);
}

void LiveState::setWorkingTasks(const QList<DerozuActiveTask>& value)
{
    publishField(this, m_activity.workingTasks, masked(value, m_activity.workingTasks), &LiveState::workingTasksChanged);
}

void LiveState::setWorkerTabTasks(const QList<DerozuActiveTask>& value)
{
    publishField(this, m_activity.workerTabTasks, masked(value, m_activity.workerTabTasks), &LiveState::workerTabTasksChanged);
}

void LiveState::setThinkingStartedAt(const std::optional<QDateTime>& value)
{
    publishField(this, m_activity.thinkingStartedAt, value, &LiveState::thinkingStartedAtChanged);
}

void LiveState::setWorkTrace(const QList<AgentWorkItem>& value)
{
    publishField(this, m_activity.workTrace, masked(value, m_activity.workTrace), &LiveState::workTraceChanged);
}

void LiveState::setLiveActivityFeed(const QList<LiveActivityFeedEntry>& value)
{
    publishField(this, m_activity.liveActivityFeed, masked(value, m_activity.liveActivityFeed), &LiveState::liveActivityFeedChanged);
}

// QStringList is QList<QString> in Qt 6, so the two-list masked() applies here too and compares
// line by line.
void LiveState::setHyperMissionLog(const QStringList& value)
{
    publishField(this, m_activity.hyperMissionLog, masked(value, m_activity.hyperMissionLog), &LiveState::hyperMissionLogChanged);
}

// Sets no limit on the chat: rows are trimmed only in appendProgressMessage, and only progress
// rows.
void LiveState::appendMessage(const ChatMessage& message)
{
    m_chat.messages.append(masked(message));
    Q_EMIT messagesChanged();
}

void LiveState::prependMessages(const QList<ChatMessage>& older)
{
    if (older.isEmpty())
        return;
    // Put in place from the back: the list keeps room at its front, so a long chat handed
    // in a slice at a time costs each slice what it adds, not the whole chat again. (A
    // reserve() here would move the messages to the front of a new block every slice.)
    QList<ChatMessage>& messages = m_chat.messages;
    // Going backwards keeps the order: with C in the chat and A, B handed in, B goes in front
    // first, then A, which gives A, B, C.
    for (qsizetype i = older.size() - 1; i >= 0; --i)
        messages.prepend(masked(older.at(i)));
    Q_EMIT messagesChanged();
}

void LiveState::appendProgressMessage(const ChatMessage& message)
{
    QList<ChatMessage>& messages = m_chat.messages;
    // Masked before the search for a repeat, since the stored rows are masked and a raw text
    // holding a secret would not match its own earlier row.
    const ChatMessage added = masked(message);
    if (const std::optional<qsizetype> repeated = ProgressRowRepeats::repeatedRow(messages, added.text)) {
        ChatMessage& kept = messages[*repeated];
        // A repeat adds no row, so this branch needs no trimming. The kept row stays in its place
        // under its own id and takes only the new count and date.
        kept.text = ProgressRowRepeats::countedText(kept.text, added.text);
        kept.date = added.date;
        Q_EMIT messagesChanged();
        return;
    }
    messages.append(added);
    if (messages.size() > kChatTrimAbove) {
        // Only progress rows make room: the user's and the assistant's rows belong to the
        // session, and the next save would lose any dropped here.
        qsizetype excess = messages.size() - kChatTrimTo;
        // The removal runs from the front, so the oldest progress rows go first. At 201 rows the
        // excess is 21; if only 12 are progress rows, those 12 go and 189 rows remain. The count
        // is captured by reference so that it holds even if the algorithm copies the predicate.
        messages.removeIf([&excess](const ChatMessage& row) {
            if (excess == 0 || row.role != ChatMessageRole::jobProgress)
                return false;
            --excess;
            return true;
        });
    }
    Q_EMIT messagesChanged();
}

bool LiveState::replaceMessageText(const QUuid& id, const QString& text)
{
    QList<ChatMessage>& messages = m_chat.messages;
    // Rows are appended at the end, so a search from there soon finds a recent one. The loop stops
    // at the first match.
    for (qsizetype i = messages.size() - 1; i >= 0; --i) {
        if (messages[i].id == id) {
            messages[i].text = masked(text);
            Q_EMIT messagesChanged();
            return true;
        }
    }
    return false;
}

bool LiveState::removeMessage(const QUuid& id)
{
    // Unlike replaceMessageText, this walks the whole list and takes out each row that carries the
    // id.
    if (m_chat.messages.removeIf([&id](const ChatMessage& message) { return message.id == id; }) == 0)
        return false;
    Q_EMIT messagesChanged();
    return true;
}

void LiveState::appendThoughtEntry(const AgentThoughtEntry& entry)
{
    m_activity.thoughtLog.append(masked(entry));
    // Trimmed before the signal, so observers of an append do not see the list above its limit.
    // The other bounded appends keep this order.
    keepNewestEntries(m_activity.thoughtLog, kThoughtLogLimit);
    Q_EMIT thoughtLogChanged();
}

void LiveState::appendThinkingLine(const AgentThinkingLine& line)
{
    m_activity.thinkingLines.append(masked(line));
    keepNewestEntries(m_activity.thinkingLines, kThinkingLineLimit);
    Q_EMIT thinkingLinesChanged();
}

void LiveState::appendTraceEvent(const AgentTraceEvent& event)
{
    m_activity.traceEvents.append(masked(event));
    keepNewestEntries(m_activity.traceEvents, kTraceLimit);
    Q_EMIT traceEventsChanged();
}

void LiveState::appendLiveFeedEntry(const LiveActivityFeedEntry& entry)
{
    m_activity.liveActivityFeed.append(masked(entry));
    keepNewestEntries(m_activity.liveActivityFeed, kLiveFeedLimit);
    Q_EMIT liveActivityFeedChanged();
}

void LiveState::appendWorkItem(const AgentWorkItem& item)
{
    m_activity.workTrace.append(masked(item));
    keepNewestEntries(m_activity.workTrace, kWorkTraceLimit);
    Q_EMIT workTraceChanged();
}

void LiveState::prependActivity(const AgentActivity& activity)
{
    m_activity.activities.prepend(masked(activity));
    // The newest entry is at the front here, so the cut is made at the end: a 41st activity pushes
    // out the last one. keepNewestEntries would remove the one just added.
    if (m_activity.activities.size() > kActivityLimit)
        m_activity.activities.resize(kActivityLimit);
    Q_EMIT activitiesChanged();
}

void LiveState::appendHyperLogLine(const QString& line)
{
    m_activity.hyperMissionLog.append(masked(line));
    // The 201st line cuts the log to 120, so the next 80 lines are added without moving any
    // entries.
    if (m_activity.hyperMissionLog.size() > kHyperLogTrimAbove)
        keepNewestEntries(m_activity.hyperMissionLog, kHyperLogTrimTo);
    Q_EMIT hyperMissionLogChanged();
}

bool LiveState::replaceNewestTraceEvent(AgentTraceEventKind kind, AgentTraceEvent event)
{
    QList<AgentTraceEvent>& events = m_activity.traceEvents;
    for (qsizetype i = events.size() - 1; i >= 0; --i) {
        if (events[i].kind != kind)
            continue;
        // The old id is copied in before the event is moved into masked(), so whoever holds that
        // id still finds the row. Kind decides the match, and the id the caller put in the event
        // is dropped.
        event.id = events[i].id;
        events[i] = masked(std::move(event));
        Q_EMIT traceEventsChanged();
        return true;
    }
    return false;
}

bool LiveState::replaceLiveFeedEntry(const QUuid& id, LiveActivityFeedEntry entry)
{
    // A false result can also mean that the row has already been pushed out by the feed's limit.
    // Nothing is changed or signalled then, so the caller can append the entry instead.
    QList<LiveActivityFeedEntry>& feed = m_activity.liveActivityFeed;
    for (qsizetype i = feed.size() - 1; i >= 0; --i) {
        if (feed[i].id == id) {
            entry.id = id;
            feed[i] = masked(std::move(entry));
            Q_EMIT liveActivityFeedChanged();
            return true;
        }
    }
    return false;
}

void LiveState::appendTerminalText(const QString& piece)
{
    // The open tail is shown masked as far as it goes, and replaced as more arrives.
    const StreamedTextMask::Update update = m_terminalMask.append(piece);
    QString& log = m_activity.terminalLog;
    // The old open tail must go before anything is measured, as both counts below are taken
    // against the log as it stands. chop() takes QString units, hence a size kept apart from the
    // character count. With plain text, a length of 100 and an open tail of 6, a settled part of
    // 10 and a new tail of 4 give 94, then 104, then 108.
    log.chop(m_activity.terminalOpenShown);
    m_activity.terminalLogLength -= m_activity.terminalOpenLength;
    m_activity.terminalLogLength += TextTail::addedCharacters(log, update.settled);
    log += update.settled;
    m_activity.terminalOpenLength = TextTail::addedCharacters(log, update.open);
    m_activity.terminalOpenShown = update.open.size();
    m_activity.terminalLogLength += m_activity.terminalOpenLength;
    log += update.open;
    // Cutting well below the cap lets about 130,000 more characters arrive before the next cut.
    // The count is set to the kept length directly instead of being taken again. An open tail
    // shorter than that stays whole at the end, where the next call chops it.
    if (m_activity.terminalLogLength > kTerminalLogCap) {
        m_activity.terminalLog = Text::suffix(m_activity.terminalLog, kTerminalLogKeep);
        m_activity.terminalLogLength = kTerminalLogKeep;
    }
    Q_EMIT terminalLogChanged();
}

void LiveState::clearTerminalLogAndFeed()
{
    // Text, counters, mask and feed are all emptied before the first signal, so an observer of
    // either one finds both empty.
    m_activity.terminalLog.clear();
    m_activity.terminalLogLength = 0;
    m_terminalMask.reset();
    m_activity.terminalOpenShown = 0;
    m_activity.terminalOpenLength = 0;
    m_activity.liveActivityFeed.clear();
    Q_EMIT terminalLogChanged();
    Q_EMIT liveActivityFeedChanged();
}
