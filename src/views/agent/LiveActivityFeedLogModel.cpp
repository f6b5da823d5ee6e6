/*
 * Turns feed entries and engine state into what the console shows and how it scrolls, keeping no
 * state of its own. For scrolling, observe() takes a snapshot of the engine and follow() compares
 * an earlier snapshot with a later one. The caller has to keep the earlier snapshot and carry the
 * returned stickToBottom into the next call.
 */
#include "views/agent/LiveActivityFeedLogModel.h"

#include "services/engine/live/LiveState.h"
#include "theme/StudioTheme.h"

#include <cmath>

namespace LiveActivityFeedLogModel {

QString timeText(const QDateTime& date)
{
    return date.toLocalTime().toString(QStringLiteral("HH:mm:ss"));
}

QColor titleColor(LiveActivityFeedKind kind)
{
    // There is no default label, so a compiler that checks enum switches can point out a kind
    // added later. Tool and status break out to the primary text colour.
    switch (kind) {
    case LiveActivityFeedKind::terminal:
        return StudioTheme::withOpacity(StudioTheme::systemGreen(), 0.9);
    case LiveActivityFeedKind::thought:
        return StudioTheme::withOpacity(StudioTheme::systemPurple(), 0.9);
    case LiveActivityFeedKind::worker:
        return StudioTheme::systemOrange();
    case LiveActivityFeedKind::controller:
        return StudioTheme::accent();
    case LiveActivityFeedKind::success:
        return StudioTheme::systemGreen();
    case LiveActivityFeedKind::failure:
        return StudioTheme::systemRed();
    case LiveActivityFeedKind::heartbeat:
        return StudioTheme::muted();
    case LiveActivityFeedKind::audit:
        return StudioTheme::systemCyan();
    case LiveActivityFeedKind::tool:
    case LiveActivityFeedKind::status:
        break;
    }
    return StudioTheme::primaryText();
}

std::optional<double> shownProgress(const LiveActivityFeedEntry& entry)
{
    // Written so that NaN fails both comparisons.
    if (entry.progress && *entry.progress > 0.0 && *entry.progress < 1.0)
        return entry.progress;
    return std::nullopt;
}

// 0.125 becomes 12.5 and reads 13%. Values near the limits can reach them: 0.004 reads 0% and
// 0.996 reads 100%.
QString percentText(double progress)
{
    // std::round rounds halves away from zero; a shown progress keeps this within 0...100.
    return QString::number(qint64(std::round(progress * 100.0))) + QLatin1Char('%');
}

bool showsDetailLine(const LiveActivityFeedEntry& entry)
{
    return !entry.detail.isEmpty() && entry.kind != LiveActivityFeedKind::thought;
}

bool showsBanner(const QList<LiveActivityFeedEntry>& feed, const QString& terminalLog)
{
    return feed.isEmpty() && terminalLog.isEmpty();
}

Observed observe(const LiveState& live)
{
    Observed observed;
    const QList<LiveActivityFeedEntry>& feed = live.liveActivityFeed();
    observed.feedCount = feed.size();
    // last() needs a non-empty list. Without entries lastID stays unset, so the first entry counts
    // as a change whatever its id.
    if (!feed.isEmpty()) {
        observed.lastID = feed.last().id;
        observed.lastTitle = feed.last().title;
    }
    observed.traceCount = live.traceEvents().size();
    observed.terminalLog = live.terminalLog();
    observed.liveStatus = live.compactLiveStatus();
    observed.isRunning = live.isRunning();
    return observed;
}

FollowStep follow(const Observed& before, const Observed& after, bool stickToBottom)
{
    FollowStep step{Scroll::none, stickToBottom};
    // Tested first and returned early, because a starting run must scroll even when stickToBottom
    // came in false.
    if (!before.isRunning && after.isRunning) {
        step.stickToBottom = true;
        step.scroll = Scroll::atOnce;
        return step;
    }
    // Only a run that has just ended still differs here. It wins over other changes in the same
    // step, so the scroll is a jump.
    if (before.isRunning != after.isRunning)
        step.scroll = Scroll::atOnce;
    else if (before.feedCount != after.feedCount || before.lastID != after.lastID
             || before.lastTitle != after.lastTitle || before.traceCount != after.traceCount
             || before.terminalLog != after.terminalLog || before.liveStatus != after.liveStatus)
        step.scroll = Scroll::animated;
    // Comes last so that it cancels either kind of scroll chosen above.
    if (!stickToBottom)
        step.scroll = Scroll::none;
    return step;
}

} // namespace LiveActivityFeedLogModel
