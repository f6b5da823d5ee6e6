#include "services/engine/live/ActivityRecorder.h"

#include "platform/Clock.h"
#include "platform/Text.h"
#include "services/engine/live/ChatRows.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/live/LiveStateHost.h"
#include "services/engine/live/WorkingTaskMirror.h"
#include "services/engine/live/ChatMessageFactory.h"
#include "services/foundation/SecretRedactor.h"
#include "services/jobs/AgentTaskManager.h"

namespace {

LiveActivityFeedKind feedKindForPhase(AgentThoughtPhase phase)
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

bool phaseReachesChat(AgentThoughtPhase phase)
{
    return phase == AgentThoughtPhase::diagnosis || phase == AgentThoughtPhase::plan
        || phase == AgentThoughtPhase::vision;
}

} // namespace

ActivityRecorder::ActivityRecorder(LiveState& live, ChatRows& rows, LiveStateHost& host, AgentTaskManager& tasks)
    : m_live(live), m_rows(rows), m_host(host), m_tasks(tasks)
{
}

void ActivityRecorder::appendThought(const QString& text, AgentThoughtPhase phase, std::optional<int> step,
                                     std::optional<int> stepTotal)
{
    // Masked here once, because the feed and the chat get its beginning only: a secret cut
    // short is no longer one that masking knows. The live state masks every value again.
    const QString trimmed = SecretRedactor::redact(Text::trimmed(text));
    if (trimmed.isEmpty())
        return;
    m_live.appendThoughtEntry({QUuid::createUuid(), phase, trimmed, Clock::shared().now(), step, stepTotal});

    if (phase != AgentThoughtPhase::tool) {
        const AgentThoughtEntry traced{QUuid::createUuid(), phase, trimmed, Clock::shared().now(), step,
                                       stepTotal};
        emitTrace(AgentTraceEvent::fromThought(traced));
    }
    appendLiveFeed(feedKindForPhase(phase),
                   QStringLiteral("[") + label(phase) + QStringLiteral("] ") + Text::prefix(trimmed, 100),
                   trimmed);
    if (phaseReachesChat(phase))
        appendChatProgress(Text::prefix(trimmed, 220));
}

void ActivityRecorder::pushThinking(const QString& text, AgentThinkingLineKind kind)
{
    pushThinkingForRow(m_host.liveTaskRow(), text, kind);
}

void ActivityRecorder::pushThinkingForRow(const std::optional<QUuid>& row, const QString& text,
                                          AgentThinkingLineKind kind)
{
    // The task rows show what they are given, unmasked by anyone else.
    const QString redacted = SecretRedactor::redact(text);
    m_live.appendThinkingLine({QUuid::createUuid(), kind, redacted, Clock::shared().now()});

    if (kind == AgentThinkingLineKind::action || kind == AgentThinkingLineKind::planning)
        touchLiveActivityForRow(row, redacted);
    if (row)
        m_tasks.appendThinkingLine(*row, redacted, kind);
}

void ActivityRecorder::appendChatProgress(const QString& text)
{
    const QString trimmed = Text::trimmed(text);
    if (trimmed.isEmpty())
        return;
    m_rows.appendProgressMessage(ChatMessageFactory::newChatMessage(ChatMessageRole::jobProgress, trimmed));
}

void ActivityRecorder::clearHyperLog()
{
    m_live.setHyperMissionLog({});
}

void ActivityRecorder::appendHyperLog(const QString& line, bool toChat)
{
    m_live.appendHyperLogLine(line);

    appendLog(QStringLiteral("⚡ Hyper: ") + line);
    appendThought(line, AgentThoughtPhase::worker);
    if (toChat)
        appendChatProgress(QStringLiteral("⚡ ") + line);
}

void ActivityRecorder::touchLiveActivity(const QString& status, const std::optional<QString>& taskTitle)
{
    touchLiveActivityForRow(m_host.liveTaskRow(), status, taskTitle);
}

void ActivityRecorder::touchLiveActivityForRow(const std::optional<QUuid>& row, const QString& status,
                                               const std::optional<QString>& taskTitle)
{
    // The task rows show what they are given, unmasked by anyone else.
    const QString trimmed = SecretRedactor::redact(Text::trimmed(status));
    if (trimmed.isEmpty())
        return;
    std::optional<QString> title;
    if (taskTitle && !taskTitle->isEmpty())
        title = SecretRedactor::redact(*taskTitle);
    m_live.setCompactLiveStatus(trimmed);
    if (title)
        m_live.setLiveTaskTitle(*title);
    m_lastLiveActivityAt = Clock::shared().now();
    if (row)
        m_tasks.updateSubStatus(*row, trimmed, title, std::nullopt);
    syncWorkingTasks();
}

void ActivityRecorder::emitTrace(AgentTraceEvent event)
{
    m_live.appendTraceEvent(event);
    if (m_live.isRunning())
        m_host.pushLiveState();
}

// The terminal log masks what it is given, and must see a command's output as it came:
// a secret cut between two chunks is whole only once they are joined.
void ActivityRecorder::appendLog(const QString& line)
{
    m_live.appendTerminalText(line + QLatin1Char('\n'));
}

void ActivityRecorder::appendTerminalOutput(const QString& chunk)
{
    m_live.appendTerminalText(chunk);
}

void ActivityRecorder::appendLiveFeed(LiveActivityFeedKind kind, const QString& title, const QString& detail,
                                      std::optional<double> progress)
{
    const LiveActivityFeedEntry entry{QUuid::createUuid(), Clock::shared().now(), kind, title, detail, progress};
    if (kind != LiveActivityFeedKind::heartbeat) {
        m_live.appendLiveFeedEntry(entry);
        return;
    }
    if (m_lastHeartbeatFeedID && m_live.replaceLiveFeedEntry(*m_lastHeartbeatFeedID, entry))
        return;
    m_lastHeartbeatFeedID = entry.id;
    m_live.appendLiveFeedEntry(entry);
}

void ActivityRecorder::logActivity(const QString& icon, const QString& title, const std::optional<QString>& detail)
{
    m_live.prependActivity({QUuid::createUuid(), icon, title, detail, Clock::shared().now()});
    // The row as published, masked: a secret that holds "fail" makes no failure.
    const AgentActivity& published = m_live.activities().first();
    const QString redactedTitle = published.title;
    const std::optional<QString> redactedDetail = published.detail;

    const QString lower = redactedTitle.toLower();
    LiveActivityFeedKind kind = LiveActivityFeedKind::status;
    if (lower.contains(QLatin1String("fail")))
        kind = LiveActivityFeedKind::failure;
    else if (lower.contains(QLatin1String("finish")) || lower.contains(QLatin1String("complete")))
        kind = LiveActivityFeedKind::success;
    appendLiveFeed(kind, redactedTitle, redactedDetail.value_or(QString()));
}

void ActivityRecorder::clearLog()
{
    m_lastHeartbeatFeedID.reset();
    m_live.clearTerminalLogAndFeed();
}

void ActivityRecorder::clearLiveFeed()
{
    m_live.setLiveActivityFeed({});
    m_lastHeartbeatFeedID.reset();
}

void ActivityRecorder::syncWorkingTasks()
{
    const WorkingTaskMirror::Rows rows = WorkingTaskMirror::rebuild(
        {m_tasks, m_live, m_host.liveForegroundBusy(), m_host.liveForegroundTaskID(), m_host.liveRegistry()});
    WorkingTaskMirror::publish(m_live, rows);
}

void ActivityRecorder::setActivities(const QList<AgentActivity>& value)
{
    m_live.setActivities(value);
}

void ActivityRecorder::setThinkingLines(const QList<AgentThinkingLine>& value)
{
    m_live.setThinkingLines(value);
}

void ActivityRecorder::setThoughtLog(const QList<AgentThoughtEntry>& value)
{
    m_live.setThoughtLog(value);
}

void ActivityRecorder::setLiveActivityFeed(const QList<LiveActivityFeedEntry>& value)
{
    m_live.setLiveActivityFeed(value);
}

void ActivityRecorder::setHyperMissionLog(const QStringList& value)
{
    m_live.setHyperMissionLog(value);
}

void ActivityRecorder::setCompactLiveStatus(const QString& value)
{
    m_live.setCompactLiveStatus(value);
}

void ActivityRecorder::setLiveTaskTitle(const QString& value)
{
    m_live.setLiveTaskTitle(value);
}

void ActivityRecorder::setWorkTrace(const QList<AgentWorkItem>& value)
{
    m_live.setWorkTrace(value);
}

void ActivityRecorder::setThinkingStartedAt(const std::optional<QDateTime>& value)
{
    m_live.setThinkingStartedAt(value);
}

void ActivityRecorder::setTraceEvents(const QList<AgentTraceEvent>& value)
{
    m_live.setTraceEvents(value);
}

void ActivityRecorder::appendThoughtEntry(const AgentThoughtEntry& value)
{
    m_live.appendThoughtEntry(value);
}

void ActivityRecorder::appendLiveFeedEntry(const LiveActivityFeedEntry& value)
{
    m_live.appendLiveFeedEntry(value);
}

void ActivityRecorder::appendWorkItem(const AgentWorkItem& value)
{
    m_live.appendWorkItem(value);
}

bool ActivityRecorder::replaceNewestTraceEvent(AgentTraceEventKind kind, AgentTraceEvent event)
{
    return m_live.replaceNewestTraceEvent(kind, std::move(event));
}
