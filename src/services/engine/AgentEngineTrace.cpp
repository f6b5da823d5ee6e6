#include "services/engine/AgentEngine.h"

#include "platform/Clock.h"
#include "platform/DateCodec.h"
#include "platform/Text.h"
#include "services/foundation/SecretRedactor.h"

#include <QPointer>
#include <algorithm>
#include <chrono>

// The typed rows of the reasoning timeline and the clock of its header. Every event still
// enters the list through emitTrace, which holds the cap, the redaction and the push.

namespace {

constexpr qsizetype kTraceResearchPreviewLength = 1200;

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

void AgentEngine::emitTypedTrace(AgentTraceEventKind kind, const QString& title, const std::optional<QString>& detail)
{
    AgentTraceEvent event;
    event.id = QUuid::createUuid();
    event.kind = kind;
    event.title = title;
    event.detail = detail;
    event.ts = DateCodec::toReferenceSeconds(Clock::shared().now());
    emitTrace(std::move(event));
}

void AgentEngine::emitInvestigation(const QString& text)
{
    const QString trimmed = Text::trimmed(text);
    if (!trimmed.isEmpty())
        emitTypedTrace(AgentTraceEventKind::investigation, trimmed, std::nullopt);
}

void AgentEngine::emitDiagnosis(const QString& text)
{
    const QString trimmed = Text::trimmed(text);
    if (!trimmed.isEmpty())
        emitTypedTrace(AgentTraceEventKind::diagnosis, trimmed, std::nullopt);
}

void AgentEngine::emitNextStep(const QString& text)
{
    const QString trimmed = Text::trimmed(text);
    if (trimmed.isEmpty())
        return;
    // The planned step is published (views, cloud snapshot) like the trace itself.
    setPlannedNextStep(SecretRedactor::redact(trimmed));
    emitTypedTrace(AgentTraceEventKind::nextStep, trimmed, std::nullopt);
}

void AgentEngine::emitResearchPreview(const QString& text)
{
    const QString preview = SecretRedactor::redact(Text::prefix(text, kTraceResearchPreviewLength));
    setResearchPreview(preview);
    emitTypedTrace(AgentTraceEventKind::research, QStringLiteral("Research complete"), preview);
}

void AgentEngine::clearTraceSession()
{
    setTraceEvents({});
    setExploredSummaryLine(QString());
    setThoughtHeaderSeconds(0);
    setPlannedNextStep(QString());
    setResearchPreview(QString());
    m_state.thoughtHeaderTask.reset();
}

void AgentEngine::startThoughtHeaderTimer()
{
    m_state.thoughtHeaderTask.reset();
    setThoughtHeaderSeconds(0);
    QPointer<AgentEngine> self(this);
    m_state.thoughtHeaderTask = Clock::shared().repeating(std::chrono::seconds(1), this, [self] {
        if (!self)
            return;
        const std::optional<QDateTime>& started = self->m_state.thinkingStartedAt;
        if (!self->m_state.isRunning || !started) {
            self->m_state.thoughtHeaderTask.reset();
            return;
        }
        const qint64 elapsedMs = started->msecsTo(Clock::shared().now());
        const qint64 seconds = std::max<qint64>(1, elapsedMs / 1000);
        self->setThoughtHeaderSeconds(seconds);
        self->upsertThoughtHeader(seconds);
    });
}

void AgentEngine::upsertThoughtHeader(qint64 seconds)
{
    QList<AgentTraceEvent>& events = m_state.traceEvents;
    // The header is usually among the first events, but a long run adds the newest at the
    // end, so the search starts there and stops at the first header it meets.
    for (qsizetype i = events.size() - 1; i >= 0; --i) {
        if (events[i].kind != AgentTraceEventKind::thoughtHeader)
            continue;
        events[i] = traceClockHeader(events[i].id, seconds);
        Q_EMIT traceEventsChanged();
        if (m_state.isRunning && m_hostServices)
            m_hostServices->schedulePush();
        return;
    }
    // emitTrace schedules the push of a new event itself.
    emitTrace(traceClockHeader(QUuid::createUuid(), seconds));
}
