#pragma once

#include "models/AgentActivity.h"
#include "models/AgentThinkingLine.h"
#include "models/AgentThoughtEntry.h"
#include "models/AgentTraceEvent.h"
#include "models/LiveActivityFeedEntry.h"
#include "models/AgentWorkItem.h"

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <optional>

class AgentTaskManager;
class ChatRows;
class LiveState;
class LiveStateHost;

// The appenders of the live surfaces: every event of a run goes through one of these,
// which decide where it is shown, mirror it into the other lists and hand it to the
// live state, which keeps each list bounded. Every text is redacted on its way in: these
// lists reach the views, the trace files and the cloud.
class ActivityRecorder {
public:
    ActivityRecorder(LiveState& live, ChatRows& rows, LiveStateHost& host, AgentTaskManager& tasks);

    // A thought of the log, trimmed (nothing for a blank one), mirrored into the trace
    // (unless it is a tool's), the live feed and, for a diagnosis, plan or vision, the
    // chat.
    void appendThought(const QString& text, AgentThoughtPhase phase, std::optional<int> step = std::nullopt,
                       std::optional<int> stepTotal = std::nullopt);
    // A live thinking line, also given to the current task row; an action or planning
    // line is the live status too.
    void pushThinking(const QString& text, AgentThinkingLineKind kind);
    // The same for a run that knows its own task row: the line goes to `row` (none: to
    // no row), whichever task the live state follows meanwhile.
    void pushThinkingForRow(const std::optional<QUuid>& row, const QString& text, AgentThinkingLineKind kind);
    // A trimmed progress row of the chat; nothing for a blank text.
    void appendChatProgress(const QString& text);
    // A line of the worker armies' log, also in the terminal log and the thoughts, and
    // in the chat when asked.
    void appendHyperLog(const QString& line, bool toChat = false);
    // Empties the worker armies' log, as a new mission or the end of the old one does.
    void clearHyperLog();
    // The trimmed live status (nothing for a blank one) and the task title when given,
    // on the current task row too; marks the moment of the last live activity.
    void touchLiveActivity(const QString& status, const std::optional<QString>& taskTitle = std::nullopt);
    // The same for a run that knows its own task row (none: no row).
    void touchLiveActivityForRow(const std::optional<QUuid>& row, const QString& status,
                                 const std::optional<QString>& taskTitle = std::nullopt);
    // An event of the reasoning timeline; pushed to the cloud while the engine runs.
    void emitTrace(AgentTraceEvent event);
    // A line of the terminal log.
    void appendLog(const QString& line);
    // A chunk of command output in the terminal log, as it is.
    void appendTerminalOutput(const QString& chunk);
    // A row of the live feed; a heartbeat rewrites the previous heartbeat's row in place
    // while that row is still in the feed.
    void appendLiveFeed(LiveActivityFeedKind kind, const QString& title, const QString& detail,
                        std::optional<double> progress = std::nullopt);
    // An activity row, also in the live feed as a failure, a success or a status by the
    // words of its title.
    void logActivity(const QString& icon, const QString& title, const std::optional<QString>& detail = std::nullopt);
    // Empties the terminal log and the live feed.
    void clearLog();
    // Empties the live feed for a new request.
    void clearLiveFeed();
    // Rebuilds both working-task row lists from the task manager, the foreground run
    // and the running background jobs; the only writer of those lists.
    void syncWorkingTasks();

    // ---- the lists and values written here and nowhere else, replaced or added as given ----
    // (a session's restore, a new request, Stop).
    void setActivities(const QList<AgentActivity>& value);
    void setThinkingLines(const QList<AgentThinkingLine>& value);
    void setThoughtLog(const QList<AgentThoughtEntry>& value);
    void setLiveActivityFeed(const QList<LiveActivityFeedEntry>& value);
    void setHyperMissionLog(const QStringList& value);
    void setCompactLiveStatus(const QString& value);
    void setLiveTaskTitle(const QString& value);
    void setWorkTrace(const QList<AgentWorkItem>& value);
    void setThinkingStartedAt(const std::optional<QDateTime>& value);
    void setTraceEvents(const QList<AgentTraceEvent>& value);
    void appendThoughtEntry(const AgentThoughtEntry& entry);
    void appendLiveFeedEntry(const LiveActivityFeedEntry& entry);
    void appendWorkItem(const AgentWorkItem& item);
    // The newest timeline event of `kind` replaced in place; false when there is none.
    bool replaceNewestTraceEvent(AgentTraceEventKind kind, AgentTraceEvent event);

    // When the live status last changed; the heartbeat speaks up after a quiet spell.
    const std::optional<QDateTime>& lastLiveActivityAt() const { return m_lastLiveActivityAt; }
    void setLastLiveActivityAt(const std::optional<QDateTime>& at) { m_lastLiveActivityAt = at; }

private:
    LiveState& m_live;
    ChatRows& m_rows;
    LiveStateHost& m_host;
    AgentTaskManager& m_tasks;
    // The feed row that heartbeat entries overwrite in place.
    std::optional<QUuid> m_lastHeartbeatFeedID;
    std::optional<QDateTime> m_lastLiveActivityAt;
};
