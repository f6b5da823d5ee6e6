#pragma once

#include "models/AgentTraceEvent.h"

#include <QString>
#include <memory>
#include <optional>

class ActivityRecorder;
class LiveState;
class LiveStateHost;

// The typed rows of the reasoning timeline and the clock of its header. Every event
// still enters the timeline through the recorder's emitTrace, which holds the
// redaction and the push.
class ReasoningTrace {
public:
    ReasoningTrace(LiveState& live, LiveStateHost& host, ActivityRecorder& recorder);

    // Investigation, diagnosis and next step take the trimmed text and add nothing for a
    // blank one; the next step is also kept as the planned one. The research preview
    // keeps the first 1,200 characters.
    void emitInvestigation(const QString& text);
    void emitDiagnosis(const QString& text);
    void emitNextStep(const QString& text);
    void emitResearchPreview(const QString& text);
    // An event of `kind` with the title and detail as given, dated now.
    void emitTypedTrace(AgentTraceEventKind kind, const QString& title, const std::optional<QString>& detail);
    // Empties the timeline and its published lines for a new request; stops the clock.
    void clearTraceSession();
    // Counts the seconds since thinkingStartedAt once a second, in one header event that
    // is updated in place, until the run stops or the start time is cleared.
    void startThoughtHeaderTimer();
    void stopThoughtHeaderTimer();

    // The values written here and nowhere else, as given.
    void setExploredSummaryLine(const QString& value);
    void setThoughtHeaderSeconds(qint64 value);
    void setPlannedNextStep(const QString& value);
    void setResearchPreview(const QString& value);
    bool thoughtHeaderTimerRunning() const { return bool(m_thoughtHeaderTask); }

private:
    void upsertThoughtHeader(qint64 seconds);

    LiveState& m_live;
    LiveStateHost& m_host;
    ActivityRecorder& m_recorder;
    std::shared_ptr<void> m_thoughtHeaderTask;
};
