/*
 * Turns reasoning text into typed trace events and keeps one header event that shows how long the
 * run has been thinking. Where a text is also published on its own, the live state is set first
 * and the event then goes to the recorder. A one-second timer reads the start time and the running
 * flag from that same live state, then replaces the header or adds the first one. The start time
 * has to be set before the timer's first tick, because a tick that finds none ends the timer.
 */
#include "services/engine/live/ReasoningTrace.h"

#include "platform/Clock.h"
#include "platform/DateCodec.h"
#include "platform/Text.h"
#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/live/LiveStateHost.h"

#include <algorithm>
#include <chrono>

namespace {

constexpr qsizetype kTraceResearchPreviewLength = 1200;

// The id is the caller's choice: a fresh one for a new header, a null one for a replacement. 0 and
// 1 second both read "Thought briefly"; 2 gives "Thought for 2s".
AgentTraceEvent traceClockHeader(const QUuid& id, qint64 seconds)
{
    AgentTraceEvent event;
    event.id = id;
    event.kind = AgentTraceEventKind::thoughtHeader;
    event.title = seconds < 2 ? QStringLiteral("Thought briefly")
                              : QStringLiteral("Thought for %1s").arg(seconds);
    event.ts = DateCodec::toReferenceSeconds(Clock::shared().now());
    return event;
}

} // namespace

ReasoningTrace::ReasoningTrace(LiveState& live, LiveStateHost& host, ActivityRecorder& recorder)
    : m_live(live), m_host(host), m_recorder(recorder)
{
}

void ReasoningTrace::emitTypedTrace(AgentTraceEventKind kind, const QString& title,
                                    const std::optional<QString>& detail)
{
    AgentTraceEvent event;
    event.id = QUuid::createUuid();
    event.kind = kind;
    event.title = title;
    event.detail = detail;
    event.ts = DateCodec::toReferenceSeconds(Clock::shared().now());
    m_recorder.emitTrace(std::move(event));
}

void ReasoningTrace::emitInvestigation(const QString& text)
{
    const QString trimmed = Text::trimmed(text);
    if (!trimmed.isEmpty())
        emitTypedTrace(AgentTraceEventKind::investigation, trimmed, std::nullopt);
}

void ReasoningTrace::emitDiagnosis(const QString& text)
{
    const QString trimmed = Text::trimmed(text);
    if (!trimmed.isEmpty())
        emitTypedTrace(AgentTraceEventKind::diagnosis, trimmed, std::nullopt);
}

void ReasoningTrace::emitNextStep(const QString& text)
{
    const QString trimmed = Text::trimmed(text);
    // Returning before the live state is touched keeps the earlier planned step when the new text
    // is blank.
    if (trimmed.isEmpty())
        return;
    // The planned step is published (views, cloud snapshot) like the trace itself, and
    // masked as it is set.
    m_live.setPlannedNextStep(trimmed);
    emitTypedTrace(AgentTraceEventKind::nextStep, trimmed, std::nullopt);
}

void ReasoningTrace::emitResearchPreview(const QString& text)
{
    // Unlike the other rows, this text is neither trimmed nor checked for being blank, so an empty
    // result still adds a "Research complete" event. The same cut text goes to the live state and
    // into the event's detail.
    const QString preview = Text::prefix(text, kTraceResearchPreviewLength);
    m_live.setResearchPreview(preview);
    emitTypedTrace(AgentTraceEventKind::research, QStringLiteral("Research complete"), preview);
}

void ReasoningTrace::clearTraceSession()
{
    m_recorder.setTraceEvents({});
    m_live.setExploredSummaryLine(QString());
    m_live.setThoughtHeaderSeconds(0);
    m_live.setPlannedNextStep(QString());
    m_live.setResearchPreview(QString());
    // Without this, the next tick of a run still under way would put a header back into the
    // emptied timeline.
    m_thoughtHeaderTask.reset();
}

void ReasoningTrace::startThoughtHeaderTimer()
{
    m_thoughtHeaderTask.reset();
    m_live.setThoughtHeaderSeconds(0);
    // The handle belongs to this object: dropping it with the object stops the ticks.
    m_thoughtHeaderTask = Clock::shared().repeating(std::chrono::seconds(1), &m_live, [this] {
        const std::optional<QDateTime>& started = m_live.thinkingStartedAt();
        // A tick that finds the run over or the start time gone ends the clock before writing, so
        // the last header keeps its time.
        if (!m_live.isRunning() || !started) {
            m_thoughtHeaderTask.reset();
            return;
        }
        const qint64 elapsedMs = started->msecsTo(Clock::shared().now());
        // Measured from the start time instead of counting ticks, so late ticks add no drift:
        // 2,900 ms gives 2. The lower bound of 1 covers a first tick that comes early and a wall
        // clock set back.
        const qint64 seconds = std::max<qint64>(1, elapsedMs / 1000);
        m_live.setThoughtHeaderSeconds(seconds);
        upsertThoughtHeader(seconds);
    });
}

void ReasoningTrace::stopThoughtHeaderTimer()
{
    m_thoughtHeaderTask.reset();
}

void ReasoningTrace::upsertThoughtHeader(qint64 seconds)
{
    // The header is usually among the first events, but a long run adds the newest at the
    // end, so the search starts there and stops at the first header it meets.
    if (m_recorder.replaceNewestTraceEvent(AgentTraceEventKind::thoughtHeader, traceClockHeader(QUuid(), seconds))) {
        // A replacement is pushed from here, and only while the run lasts; a change made after its
        // end waits for some other push.
        if (m_live.isRunning())
            m_host.pushLiveState();
        return;
    }
    // emitTrace schedules the push of a new event itself.
    m_recorder.emitTrace(traceClockHeader(QUuid::createUuid(), seconds));
}

void ReasoningTrace::setExploredSummaryLine(const QString& value)
{
    m_live.setExploredSummaryLine(value);
}

void ReasoningTrace::setThoughtHeaderSeconds(qint64 value)
{
    m_live.setThoughtHeaderSeconds(value);
}

void ReasoningTrace::setPlannedNextStep(const QString& value)
{
    m_live.setPlannedNextStep(value);
}

void ReasoningTrace::setResearchPreview(const QString& value)
{
    m_live.setResearchPreview(value);
}
