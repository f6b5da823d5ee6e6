/*
 * Chooses the one text and kind the status line shows: the winning notice if one is up, else the
 * line last derived from the parts' state. Posting, clearing, updating and expiry follow the same
 * path: change the notices or the state line, publish, then arm the single timer for the earliest
 * deadline. Setting the running flag publishes nothing, so the line follows it only after a call
 * to update.
 */
#include "services/engine/live/RunStatusLine.h"

#include "platform/Clock.h"
#include "services/engine/live/LiveState.h"

#include <algorithm>

namespace {

// The sources whose word is the answer to something the user just did, as opposed to
// work under way or winding down.
bool answersTheUser(StatusSource source)
{
    // With no default label, a compiler that checks enum switches can point out a new source that
    // is not sorted here. The return after the switch covers a value outside the enumerators.
    switch (source) {
    case StatusSource::queue:
    case StatusSource::todos:
    case StatusSource::chat:
    case StatusSource::request:
    case StatusSource::composer:
    case StatusSource::startup:
        return true;
    case StatusSource::run:
    case StatusSource::stop:
    case StatusSource::progress:
    case StatusSource::backgroundJobs:
        return false;
    }
    return false;
}

} // namespace

RunStatusLine::RunStatusLine(LiveState& live, State state)
    : m_live(live)
    , m_state(std::move(state))
    , m_stateLine{live.statusLine(), live.statusKind()}
{
}

RunStatusLine::~RunStatusLine() = default;

QString RunStatusLine::doneLine()
{
    return QStringLiteral("Done — press ↩ to send next task");
}

QString RunStatusLine::stoppedLine()
{
    return QStringLiteral("Stopped — press ↩ to send");
}

QString RunStatusLine::stoppedTaskLine()
{
    return QStringLiteral("Stopped task — press ↩ to send");
}

void RunStatusLine::post(const StatusNotice& notice)
{
    const bool userActed = answersTheUser(notice.source);
    // One pass removes the source's previous notice and, if this source answers the user, the
    // notices waiting for a user action. A chat notice therefore ends a stop notice of that sort,
    // while a progress notice leaves it up.
    std::erase_if(m_notices, [&notice, userActed](const Posted& p) {
        return p.notice.source == notice.source || (userActed && p.notice.end == StatusNotice::End::userAction);
    });
    Posted posted{notice, ++m_nextOrder, std::nullopt};
    // The deadline is taken from the monotonic clock, so setting the system time does not move it.
    // A negative duration counts as zero and is due at once.
    if (notice.end == StatusNotice::End::deadline)
        posted.endsAtMs = Clock::shared().monotonicMs() + std::max<qint64>(0, notice.lasts.count());
    m_notices.push_back(std::move(posted));
    publish();
    armTimer();
}

void RunStatusLine::post(StatusSource source, const QString& text, StatusKind kind)
{
    StatusNotice notice{source, text};
    notice.kind = kind;
    post(notice);
}

void RunStatusLine::clear(StatusSource source)
{
    // With nothing removed, neither the line nor the next deadline can have changed.
    if (std::erase_if(m_notices, [source](const Posted& p) { return p.notice.source == source; }) == 0)
        return;
    publish();
    armTimer();
}

void RunStatusLine::setRunning(bool running)
{
    m_live.setIsRunning(running);
}

void RunStatusLine::update()
{
    const std::optional<Line> line = stateLine();
    // Leaving before the erase matters: notices that last until a state change stay up when the
    // state has nothing to say.
    if (!line)
        return;
    m_stateLine = *line;
    std::erase_if(m_notices, [](const Posted& p) { return p.notice.end == StatusNotice::End::stateChange; });
    publish();
    armTimer();
}

std::optional<RunStatusLine::Line> RunStatusLine::stateLine() const
{
    // A callback that was not supplied counts as no background jobs, and likewise below as no
    // foreground work.
    const qint64 background = m_state.backgroundJobsRunning ? m_state.backgroundJobsRunning() : 0;
    const bool busy = m_state.foregroundBusy && m_state.foregroundBusy();
    const qint64 queued = std::count_if(m_live.jobs().cbegin(), m_live.jobs().cend(),
                                        [](const AgentJob& job) { return job.status == JobStatus::queued; });
    // The first case that holds wins, so queued jobs are mentioned only when nothing runs. Busy
    // with 2 background jobs gives "Working + 2 background job(s)…"; idle with none running and 3
    // queued gives "3 job(s) queued".
    if (busy) {
        if (background == 0)
            return Line{QStringLiteral("Working… (queue next task with ↩ in multitask mode)"), StatusKind::progress};
        return Line{QStringLiteral("Working + %1 background job(s) — new tasks OK in multitask").arg(background),
                    StatusKind::progress};
    }
    if (background > 0)
        return Line{QStringLiteral("%1 background job(s) running — ↩ to send more").arg(background), StatusKind::progress};
    if (queued > 0)
        return Line{QStringLiteral("%1 job(s) queued").arg(queued), StatusKind::waiting};
    if (!m_live.isRunning())
        return Line{doneLine(), StatusKind::done};
    return std::nullopt;
}

void RunStatusLine::publish()
{
    // A high notice with order 1 beats a normal one with order 5; of two normal ones with orders 2
    // and 5, the second is shown. Orders are unique, so there is no tie left to settle.
    const auto shown = std::max_element(m_notices.cbegin(), m_notices.cend(), [](const Posted& a, const Posted& b) {
        if (a.notice.priority != b.notice.priority)
            return a.notice.priority < b.notice.priority;
        return a.order < b.order;
    });
    if (shown == m_notices.cend())
        m_live.setStatusLine(m_stateLine.text, m_stateLine.kind);
    else
        m_live.setStatusLine(shown->notice.text, shown->notice.kind);
}

void RunStatusLine::endDueNotices()
{
    // The armed time is forgotten along with the timer, because armTimer leaves an equal time
    // alone. If the timer fired slightly early, the notice not yet due would otherwise never get
    // another timer.
    m_timer.reset();
    m_timerAtMs.reset();
    const qint64 now = Clock::shared().monotonicMs();
    if (std::erase_if(m_notices, [now](const Posted& p) { return p.endsAtMs && *p.endsAtMs <= now; }) > 0)
        publish();
    armTimer();
}

void RunStatusLine::armTimer()
{
    std::optional<qint64> next;
    for (const Posted& p : m_notices) {
        if (p.endsAtMs && (!next || *p.endsAtMs < *next))
            next = p.endsAtMs;
    }
    // Equal also covers no deadline before and none now. With the timer set for 5,000, a new
    // notice ending at 9,000 leaves it running; one ending at 3,000 replaces it.
    if (next == m_timerAtMs)
        return;
    m_timerAtMs = next;
    m_timer.reset();
    if (!next)
        return;
    // A deadline that passed in the meantime gives a delay of zero, not a negative one.
    const qint64 delay = std::max<qint64>(0, *next - Clock::shared().monotonicMs());
    // The handle dies with this object, and the timer with it.
    m_timer = Clock::shared().singleShot(std::chrono::milliseconds(delay), nullptr, [this] { endDueNotices(); });
}
