/*
 * Turns the run's trace state into what one draw of the timeline needs, through functions that
 * keep nothing between calls. derive() is the way through: it filters the events first, picks the
 * latest investigation, the focus event and the capped rows from that filtered list, and then
 * decides the sections and the header text from the raw inputs. The label, colour, badge and to-do
 * functions stand apart from that path and work on one event, kind or status at a time.
 */
#include "views/agent/DeepReasoningTimelineViewModel.h"

#include "platform/PathText.h"
#include "theme/StudioTheme.h"

namespace {

using TimelineKind = AgentTraceEvent::Kind;

// Reasoning counts here but is no focus kind, so after a read followed by a reasoning event the
// latest investigation is the reasoning while the focus stays on the read.
bool timelineIsInvestigationKind(TimelineKind kind)
{
    return kind == TimelineKind::investigation || kind == TimelineKind::reasoning
        || kind == TimelineKind::diagnosis;
}

// An allow-list: a kind added later is no focus until it is named here.
bool timelineIsFocusKind(TimelineKind kind)
{
    switch (kind) {
    case TimelineKind::investigation:
    case TimelineKind::diagnosis:
    case TimelineKind::plan:
    case TimelineKind::read:
    case TimelineKind::grep:
    case TimelineKind::search:
    case TimelineKind::edit:
    case TimelineKind::write:
    case TimelineKind::tool:
        return true;
    default:
        return false;
    }
}

template <typename Predicate>
std::optional<AgentTraceEvent> timelineLastMatching(const QList<AgentTraceEvent>& events, Predicate matches)
{
    // Events are oldest first, so walking from the back lets the first match be the newest one.
    // The result is a copy and does not depend on the list staying alive.
    for (auto it = events.crbegin(); it != events.crend(); ++it) {
        if (matches(it->kind))
            return *it;
    }
    return std::nullopt;
}

// The file name an event names: the last component of its path, trailing separators
// ignored as a path's last component ignores them; none when that is empty.
QString timelineFileName(const AgentTraceEvent& event)
{
    if (!event.path)
        return {};
    QString path = *event.path;
    // The size check keeps a lone "/" from being chopped to nothing. "src/views//" becomes
    // "src/views" before its last component is taken.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return PathText::lastComponent(path);
}

} // namespace

namespace DeepReasoningTimelineViewModel {

QList<AgentTraceEvent> filteredEvents(const QList<AgentTraceEvent>& events)
{
    QList<AgentTraceEvent> filtered;
    // Room for the case where nothing is dropped, so appending does not reallocate.
    filtered.reserve(events.size());
    for (const AgentTraceEvent& event : events) {
        if (event.kind != TimelineKind::thoughtHeader && event.kind != TimelineKind::worker)
            filtered.append(event);
    }
    return filtered;
}

std::optional<AgentTraceEvent> latestInvestigation(const QList<AgentTraceEvent>& filtered)
{
    return timelineLastMatching(filtered, timelineIsInvestigationKind);
}

std::optional<AgentTraceEvent> currentFocusEvent(const QList<AgentTraceEvent>& filtered)
{
    return timelineLastMatching(filtered, timelineIsFocusKind);
}

QList<AgentTraceEvent> visibleRows(const QList<AgentTraceEvent>& filtered)
{
    // A short list goes back whole; below the cap, the start index computed next would be
    // negative.
    if (filtered.size() <= rowCap)
        return filtered;
    // With 30 events and a cap of 24 the start is 6, which leaves indexes 6 to 29, the newest ones
    // in their old order.
    return filtered.mid(filtered.size() - rowCap);
}

QString derozuLabel(const AgentTraceEvent& event)
{
    const QString name = timelineFileName(event);
    // A case that breaks, as the file kinds do without a usable file name, ends at the event's own
    // title.
    switch (event.kind) {
    case TimelineKind::read:
        if (name.isEmpty())
            break;
        // A present detail is appended even when empty: the label then ends in a space.
        return event.detail ? QStringLiteral("Read ") + name + QLatin1Char(' ') + *event.detail
                            : QStringLiteral("Read ") + name;
    case TimelineKind::grep:
        // A title that already carries the word is not prefixed twice: "foo" becomes "Grepped
        // foo", and "Grepped foo" stays as it is. The test is case-sensitive.
        return event.title.startsWith(QStringLiteral("Grepped")) ? event.title
                                                                 : QStringLiteral("Grepped ") + event.title;
    case TimelineKind::edit:
        if (name.isEmpty())
            break;
        return QStringLiteral("Edited ") + name;
    case TimelineKind::write:
        if (name.isEmpty())
            break;
        return QStringLiteral("Wrote ") + name;
    default:
        break;
    }
    return event.title;
}

QColor color(AgentTraceEvent::Kind kind)
{
    using namespace StudioTheme;
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out a kind added later. Until it is given a case, such a kind gets the secondary text
    // colour.
    switch (kind) {
    case TimelineKind::thoughtHeader:
    case TimelineKind::reasoning:
        return systemPurple();
    case TimelineKind::investigation:
        return systemBlue();
    case TimelineKind::diagnosis:
        return systemOrange();
    case TimelineKind::plan:
    case TimelineKind::nextStep:
        return systemCyan();
    case TimelineKind::grep:
    case TimelineKind::search:
        return systemYellow();
    case TimelineKind::edit:
    case TimelineKind::write:
    case TimelineKind::status:
        return systemGreen();
    case TimelineKind::research:
        return systemMint();
    case TimelineKind::todo:
        return systemIndigo();
    case TimelineKind::read:
    case TimelineKind::tool:
    case TimelineKind::worker:
        break;
    }
    return secondaryText();
}

QList<DiffBadge> diffBadges(const AgentTraceEvent& event)
{
    QList<DiffBadge> badges;
    // The optional is tested before it is read. 12 added and 0 removed lines give the single badge
    // "+12"; a negative count gives none either.
    if (event.linesAdded && *event.linesAdded >= 1)
        badges.append({QStringLiteral("+") + QString::number(*event.linesAdded), StudioTheme::systemGreen()});
    if (event.linesRemoved && *event.linesRemoved >= 1)
        badges.append({QStringLiteral("-") + QString::number(*event.linesRemoved), StudioTheme::systemRed()});
    return badges;
}

bool hasDetails(const AgentTraceEvent& event)
{
    // A detail that is present but empty does not count here, although derozuLabel() still appends
    // one to a read label.
    return (event.detail && !event.detail->isEmpty()) || (event.path && !event.path->isEmpty());
}

QString todoMark(const QString& status)
{
    const QString lowered = status.toLower();
    if (lowered == QLatin1String("running"))
        return QStringLiteral("\u25B8");
    if (lowered == QLatin1String("completed"))
        return QStringLiteral("\u2713");
    if (lowered == QLatin1String("cancelled"))
        return QStringLiteral("\u2717");
    if (lowered == QLatin1String("failed"))
        return QStringLiteral("!");
    // Any other status, the empty one included, gets the open circle.
    return QStringLiteral("\u25CB");
}

bool todoStruckThrough(const QString& status)
{
    return status == QLatin1String("completed") || status == QLatin1String("cancelled");
}

bool todoDimmed(const QString& status)
{
    // Narrower than the strike: a cancelled title is struck through but keeps its normal emphasis.
    return status == QLatin1String("completed");
}

QString headerText(bool isRunning, int thoughtHeaderSeconds)
{
    // A running run with less than one second on the clock reads the same as a finished one, so
    // "Thought for 0s" does not appear.
    if (!isRunning || thoughtHeaderSeconds < 1)
        return QStringLiteral("Reasoning");
    if (thoughtHeaderSeconds == 1)
        return QStringLiteral("Thought briefly");
    return QStringLiteral("Thought for ") + QString::number(thoughtHeaderSeconds) + QLatin1Char('s');
}

Sections sections(const DeepReasoningTimelineInputs& inputs, bool hasInvestigation)
{
    Sections shown;
    // The engine's "nothing explored" sentence must match exactly to be treated like an empty
    // summary.
    shown.explored = !inputs.exploredSummary.isEmpty()
        && inputs.exploredSummary != QStringView(emptyExploredSummary);
    shown.investigation = hasInvestigation;
    // Chosen on the unfiltered events: a run of only headers and worker notes shows an
    // empty list, not the placeholder.
    shown.traceList = !inputs.events.isEmpty();
    // Excludes the trace list, which needs events. A finished run without events shows neither of
    // the two.
    shown.placeholder = inputs.events.isEmpty() && inputs.isRunning;
    shown.nextStep = !inputs.plannedNextStep.isEmpty();
    shown.todos = !inputs.todos.isEmpty();
    shown.research = !inputs.researchPreview.isEmpty();
    return shown;
}

Derived derive(const DeepReasoningTimelineInputs& inputs)
{
    Derived derived;
    // Has to come first, as the next three steps read the filtered list; sections() in turn needs
    // the investigation found from it.
    derived.filtered = filteredEvents(inputs.events);
    derived.latestInvestigation = latestInvestigation(derived.filtered);
    derived.focus = currentFocusEvent(derived.filtered);
    derived.rows = visibleRows(derived.filtered);
    derived.sections = sections(inputs, derived.latestInvestigation.has_value());
    derived.headerText = headerText(inputs.isRunning, inputs.thoughtHeaderSeconds);
    return derived;
}

} // namespace DeepReasoningTimelineViewModel
