#pragma once

#include "models/AgentTodoSnapshot.h"
#include "models/AgentTraceEvent.h"

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

// What the reasoning timeline is given on each redraw: a copy of the run's published
// trace state. The folded state is not here: the embedder owns it.
struct DeepReasoningTimelineInputs {
    QList<AgentTraceEvent> events; // oldest first
    int thoughtHeaderSeconds = 0;
    QString plannedNextStep;
    QList<AgentTodoSnapshot> todos;
    QString researchPreview;
    QString exploredSummary;
    bool isRunning = false;

    bool operator==(const DeepReasoningTimelineInputs&) const = default;
};

// The rules of the reasoning timeline, free of pixels: which events become rows, their
// labels, marks, badges and colours, and which sections of the body show.
namespace DeepReasoningTimelineViewModel {

// However long a run gets, only this many trace rows are built.
inline constexpr int rowCap = 24;
// The summary the engine writes before anything was explored; it says nothing.
inline constexpr char16_t emptyExploredSummary[] = u"Explored 0 files, 0 searches";

// One line-count badge of an edit: its text and colour.
struct DiffBadge {
    QString text;
    QColor color;

    bool operator==(const DiffBadge&) const = default;
};

// Which parts of the unfolded body are drawn; each is decided on its own.
struct Sections {
    bool explored = false;
    bool investigation = false;
    bool traceList = false;
    bool placeholder = false;
    bool nextStep = false;
    bool todos = false;
    bool research = false;

    bool operator==(const Sections&) const = default;
};

// Everything one draw needs, derived in linear passes over the events.
struct Derived {
    QList<AgentTraceEvent> filtered;
    std::optional<AgentTraceEvent> latestInvestigation;
    std::optional<AgentTraceEvent> focus; // the "Now" card
    QList<AgentTraceEvent> rows;          // the last `rowCap` of `filtered`
    Sections sections;
    QString headerText;
};

// The events without the thought headers and worker notes, order kept.
QList<AgentTraceEvent> filteredEvents(const QList<AgentTraceEvent>& events);
// The last investigation, reasoning or diagnosis event.
std::optional<AgentTraceEvent> latestInvestigation(const QList<AgentTraceEvent>& filtered);
// The last event of a kind that is a step the agent is on (never reasoning, a next
// step, research, a to-do or a status).
std::optional<AgentTraceEvent> currentFocusEvent(const QList<AgentTraceEvent>& filtered);
// The last `rowCap` events, oldest first.
QList<AgentTraceEvent> visibleRows(const QList<AgentTraceEvent>& filtered);

// The one-line label of an event ("Read guide.md lines 1-40", "Grepped foo", ...).
QString derozuLabel(const AgentTraceEvent& event);
QColor color(AgentTraceEvent::Kind kind);
// Added lines in green, then removed lines in red; a zero or absent count gives none.
QList<DiffBadge> diffBadges(const AgentTraceEvent& event);
// A row unfolds only when it has a non-empty detail or path to show.
bool hasDetails(const AgentTraceEvent& event);

// The status mark of a to-do, read case-insensitively.
QString todoMark(const QString& status);
// Title struck through: exactly "completed" or "cancelled".
bool todoStruckThrough(const QString& status);
// Title dimmed to the third emphasis level: exactly "completed".
bool todoDimmed(const QString& status);

// "Reasoning", "Thought briefly" or "Thought for 37s"; a finished run reads "Reasoning".
QString headerText(bool isRunning, int thoughtHeaderSeconds);
Sections sections(const DeepReasoningTimelineInputs& inputs, bool hasInvestigation);

Derived derive(const DeepReasoningTimelineInputs& inputs);

} // namespace DeepReasoningTimelineViewModel
