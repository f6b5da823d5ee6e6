#include "services/engine/AgentEngine.h"

#include "platform/Clock.h"
#include "platform/Text.h"
#include "services/engine/sessions/ChatMessageFactory.h"
#include "services/foundation/SecretRedactor.h"
#include "services/jobs/AgentTaskManager.h"

#include <QPointer>
#include <algorithm>
#include <cmath>
#include <chrono>

// The live surfaces: every event of a run goes through one of these appenders, which
// decide where it is shown, mirror it into the other lists and keep each list bounded.
// Every text is redacted on its way in: these lists reach the views, the trace files
// and the cloud.

namespace {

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
constexpr qsizetype kStreamShown = 600;
constexpr qsizetype kReasoningThought = 500;
constexpr qint64 kReasoningThoughtEvery = 160;
// No character spans this many UTF-16 units, so a window of this many units per
// character always holds the last characters whole.
constexpr qsizetype kUnitsPerCharacterBound = 32;

// Drops the oldest entries so that at most `limit` remain.
template <typename List>
void keepNewestEntries(List& list, qsizetype limit)
{
    if (list.size() > limit)
        list.remove(0, list.size() - limit);
}

// How many characters `piece` adds to a text ending in `text`: a piece that begins
// with a combining mark, or "\n" after "\r", extends the text's last character instead
// of adding one. Reads only the end of `text`, so appending stays linear.
qint64 engineAddedCharacters(const QString& text, const QString& piece)
{
    const QString tail = text.right(kUnitsPerCharacterBound);
    return Text::length(tail + piece) - Text::length(tail);
}

// The last `count` characters of `text`, reading only its end.
QString engineLastCharacters(const QString& text, qsizetype count)
{
    return Text::suffix(text.right(count * kUnitsPerCharacterBound), count);
}

LiveActivityFeedKind engineFeedKindForPhase(AgentThoughtPhase phase)
{
    switch (phase) {
    case AgentThoughtPhase::plan:
    case AgentThoughtPhase::route:
        return LiveActivityFeedKind::controller;
    case AgentThoughtPhase::tool:
        return LiveActivityFeedKind::tool;
    case AgentThoughtPhase::worker:
        return LiveActivityFeedKind::worker;
    default:
        return LiveActivityFeedKind::thought;
    }
}

bool enginePhaseReachesChat(AgentThoughtPhase phase)
{
    return phase == AgentThoughtPhase::diagnosis || phase == AgentThoughtPhase::plan
        || phase == AgentThoughtPhase::vision;
}


} // namespace

std::optional<QUuid> AgentEngine::currentTaskRow() const
{
    if (m_state.concurrentTaskContext)
        return m_state.concurrentTaskContext;
    return m_state.foregroundTaskID;
}

void AgentEngine::appendThought(const QString& text, AgentThoughtPhase phase, std::optional<int> step,
                                std::optional<int> stepTotal)
{
    const QString trimmed = SecretRedactor::redact(Text::trimmed(text));
    if (trimmed.isEmpty())
        return;
    const AgentThoughtEntry entry{QUuid::createUuid(), phase, trimmed, Clock::shared().now(), step, stepTotal};
    m_state.thoughtLog.append(entry);
    keepNewestEntries(m_state.thoughtLog, kThoughtLogLimit);
    Q_EMIT thoughtLogChanged();

    if (phase != AgentThoughtPhase::tool) {
        const AgentThoughtEntry traced{QUuid::createUuid(), phase, trimmed, Clock::shared().now(), step,
                                       stepTotal};
        emitTrace(AgentTraceEvent::fromThought(traced));
    }
    appendLiveFeed(engineFeedKindForPhase(phase),
                   QStringLiteral("[") + label(phase) + QStringLiteral("] ") + Text::prefix(trimmed, 100),
                   trimmed);
    if (enginePhaseReachesChat(phase))
        appendChatProgress(Text::prefix(trimmed, 220));
}

void AgentEngine::pushThinking(const QString& text, AgentThinkingLineKind kind)
{
    const QString redacted = SecretRedactor::redact(text);
    m_state.thinkingLines.append({QUuid::createUuid(), kind, redacted, Clock::shared().now()});
    keepNewestEntries(m_state.thinkingLines, kThinkingLineLimit);
    Q_EMIT thinkingLinesChanged();

    if (kind == AgentThinkingLineKind::action || kind == AgentThinkingLineKind::planning)
        touchLiveActivity(redacted);
    if (const std::optional<QUuid> row = currentTaskRow())
        m_taskManager->appendThinkingLine(*row, redacted, kind);
}

void AgentEngine::appendChatProgress(const QString& text)
{
    const QString trimmed = SecretRedactor::redact(Text::trimmed(text));
    if (trimmed.isEmpty())
        return;
    QList<ChatMessage>& messages = m_state.messages;
    messages.append(ChatMessageFactory::newChatMessage(ChatMessageRole::jobProgress, trimmed));
    if (messages.size() > kChatTrimAbove) {
        // Only progress rows make room: the user's and the assistant's rows belong to the
        // session, and the next save would lose any dropped here.
        qsizetype excess = messages.size() - kChatTrimTo;
        messages.removeIf([&excess](const ChatMessage& message) {
            if (excess == 0 || message.role != ChatMessageRole::jobProgress)
                return false;
            --excess;
            return true;
        });
    }
    Q_EMIT messagesChanged();
}

void AgentEngine::appendHyperLog(const QString& line, bool toChat)
{
    const QString redacted = SecretRedactor::redact(line);
    m_state.hyperMissionLog.append(redacted);
    if (m_state.hyperMissionLog.size() > kHyperLogTrimAbove)
        keepNewestEntries(m_state.hyperMissionLog, kHyperLogTrimTo);
    Q_EMIT hyperMissionLogChanged();

    appendLog(QStringLiteral("⚡ Hyper: ") + redacted);
    appendThought(redacted, AgentThoughtPhase::worker);
    if (toChat)
        appendChatProgress(QStringLiteral("⚡ ") + redacted);
}

void AgentEngine::touchLiveActivity(const QString& status, const std::optional<QString>& taskTitle)
{
    const QString trimmed = SecretRedactor::redact(Text::trimmed(status));
    if (trimmed.isEmpty())
        return;
    std::optional<QString> title;
    if (taskTitle && !taskTitle->isEmpty())
        title = SecretRedactor::redact(*taskTitle);
    setCompactLiveStatus(trimmed);
    if (title)
        setLiveTaskTitle(*title);
    m_state.lastLiveActivityAt = Clock::shared().now();
    if (const std::optional<QUuid> row = currentTaskRow())
        m_taskManager->updateSubStatus(*row, trimmed, title, std::nullopt);
    syncWorkingTasksFromManager();
}

void AgentEngine::emitTrace(AgentTraceEvent event)
{
    event.title = SecretRedactor::redact(event.title);
    if (event.detail)
        event.detail = SecretRedactor::redact(*event.detail);
    m_state.traceEvents.append(std::move(event));
    keepNewestEntries(m_state.traceEvents, kTraceLimit);
    Q_EMIT traceEventsChanged();
    if (m_state.isRunning && m_hostServices)
        m_hostServices->schedulePush();
}

void AgentEngine::appendLog(const QString& line)
{
    appendTerminalText(SecretRedactor::redact(line) + QLatin1Char('\n'));
}

void AgentEngine::appendTerminalText(const QString& piece)
{
    m_state.terminalLogLength += engineAddedCharacters(m_state.terminalLog, piece);
    m_state.terminalLog += piece;
    if (m_state.terminalLogLength > kTerminalLogCap) {
        m_state.terminalLog = Text::suffix(m_state.terminalLog, kTerminalLogKeep);
        m_state.terminalLogLength = kTerminalLogKeep;
    }
    Q_EMIT terminalLogChanged();
}

void AgentEngine::appendLiveFeed(LiveActivityFeedKind kind, const QString& title, const QString& detail,
                                 std::optional<double> progress)
{
    LiveActivityFeedEntry entry{QUuid::createUuid(), Clock::shared().now(), kind,
                                SecretRedactor::redact(title), SecretRedactor::redact(detail), progress};
    QList<LiveActivityFeedEntry>& feed = m_state.liveActivityFeed;
    if (kind == LiveActivityFeedKind::heartbeat && m_state.lastHeartbeatFeedID) {
        for (qsizetype i = feed.size() - 1; i >= 0; --i) {
            if (feed[i].id == *m_state.lastHeartbeatFeedID) {
                entry.id = feed[i].id;
                feed[i] = entry;
                Q_EMIT liveActivityFeedChanged();
                return;
            }
        }
    }
    if (kind == LiveActivityFeedKind::heartbeat)
        m_state.lastHeartbeatFeedID = entry.id;
    feed.append(entry);
    keepNewestEntries(feed, kLiveFeedLimit);
    Q_EMIT liveActivityFeedChanged();
}

void AgentEngine::logActivity(const QString& icon, const QString& title, const std::optional<QString>& detail)
{
    const QString redactedTitle = SecretRedactor::redact(title);
    const std::optional<QString> redactedDetail =
        detail ? std::optional<QString>(SecretRedactor::redact(*detail)) : std::nullopt;
    m_state.activities.prepend({QUuid::createUuid(), icon, redactedTitle, redactedDetail, Clock::shared().now()});
    if (m_state.activities.size() > kActivityLimit)
        m_state.activities.resize(kActivityLimit);
    Q_EMIT activitiesChanged();

    const QString lower = redactedTitle.toLower();
    LiveActivityFeedKind kind = LiveActivityFeedKind::status;
    if (lower.contains(QLatin1String("fail")))
        kind = LiveActivityFeedKind::failure;
    else if (lower.contains(QLatin1String("finish")) || lower.contains(QLatin1String("complete")))
        kind = LiveActivityFeedKind::success;
    appendLiveFeed(kind, redactedTitle, redactedDetail.value_or(QString()));
}

void AgentEngine::updateStatusLine()
{
    const qint64 background = backgroundJobCount();
    const qint64 queued = std::count_if(m_state.jobs.cbegin(), m_state.jobs.cend(),
                                        [](const AgentJob& job) { return job.status == JobStatus::queued; });
    if (m_state.foregroundBusy) {
        if (background == 0)
            setStatusLine(QStringLiteral("Working… (queue next task with ↩ in multitask mode)"));
        else
            setStatusLine(QStringLiteral("Working + %1 background job(s) — new tasks OK in multitask")
                              .arg(background));
    } else if (background > 0) {
        setStatusLine(QStringLiteral("%1 background job(s) running — ↩ to send more").arg(background));
    } else if (queued > 0) {
        setStatusLine(QStringLiteral("%1 job(s) queued").arg(queued));
    } else if (!m_state.isRunning) {
        setStatusLine(QStringLiteral("Done — press ↩ to send next task"));
    }
}

void AgentEngine::startProgressPulse(double from, double to, const QString& phase, const QString& detail,
                                     const std::optional<QString>& model)
{
    stopProgressPulse();
    // Steps of 0.02 add up with rounding errors; a value this close to the end counts
    // as the end, so the pulse never applies `to` itself.
    constexpr double kReached = 1e-9;
    if (std::isnan(from) || std::isnan(to) || from >= to - kReached)
        return;
    applyProgress(from, phase, detail, model);
    auto current = std::make_shared<double>(from);
    QPointer<AgentEngine> self(this);
    m_state.progressPulseTask = Clock::shared().repeating(
        std::chrono::milliseconds(900), this, [self, current, to, phase, detail, model] {
            if (!self)
                return;
            *current = std::min(*current + 0.02, to);
            if (*current >= to - kReached) {
                self->stopProgressPulse();
                return;
            }
            self->applyProgress(*current, phase, detail, model);
        });
}

void AgentEngine::stopProgressPulse()
{
    m_state.progressPulseTask.reset();
}

void AgentEngine::appendModelReasoningDelta(const QString& delta)
{
    if (delta.isEmpty())
        return;
    m_state.modelReasoningLength += engineAddedCharacters(m_state.modelReasoningBuffer, delta);
    m_state.modelReasoningBuffer += delta;
    appendChatStream(QStringLiteral("💭 ") + engineLastCharacters(m_state.modelReasoningBuffer, kStreamShown));
    if (m_state.modelReasoningLength - m_state.lastReasoningThoughtAt >= kReasoningThoughtEvery) {
        appendThought(engineLastCharacters(m_state.modelReasoningBuffer, kReasoningThought),
                      AgentThoughtPhase::reasoning);
        m_state.lastReasoningThoughtAt = m_state.modelReasoningLength;
    }
}

void AgentEngine::appendChatStream(const QString& text)
{
    const QString trimmed = SecretRedactor::redact(Text::trimmed(text));
    if (trimmed.isEmpty())
        return;
    QList<ChatMessage>& messages = m_state.messages;
    if (m_state.streamingChatID) {
        for (qsizetype i = messages.size() - 1; i >= 0; --i) {
            if (messages[i].id == *m_state.streamingChatID) {
                messages[i].text = trimmed;
                Q_EMIT messagesChanged();
                setChatScrollTick(m_state.chatScrollTick + 1);
                return;
            }
        }
    }
    const ChatMessage placeholder = ChatMessageFactory::newChatMessage(ChatMessageRole::streaming, trimmed);
    m_state.streamingChatID = placeholder.id;
    messages.append(placeholder);
    Q_EMIT messagesChanged();
}

void AgentEngine::finalizeStreamingChat(const std::optional<QString>& asFinal)
{
    if (m_state.streamingChatID) {
        const QUuid id = *m_state.streamingChatID;
        if (m_state.messages.removeIf([&id](const ChatMessage& message) { return message.id == id; }) > 0)
            Q_EMIT messagesChanged();
    }
    m_state.streamingChatID.reset();
    m_state.modelReasoningBuffer.clear();
    m_state.modelReasoningLength = 0;
    m_state.lastReasoningThoughtAt = 0;
    if (asFinal && !asFinal->isEmpty())
        appendChatProgress(QStringLiteral("✓ ") + Text::prefix(*asFinal, 120));
}

void AgentEngine::clearLog()
{
    m_state.terminalLog.clear();
    m_state.terminalLogLength = 0;
    m_state.liveActivityFeed.clear();
    m_state.lastHeartbeatFeedID.reset();
    Q_EMIT terminalLogChanged();
    Q_EMIT liveActivityFeedChanged();
}
