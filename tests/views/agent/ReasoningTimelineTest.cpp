/*
 * Checks the reasoning timeline on two levels: the functions that derive rows, focus, labels,
 * badges and sections from trace events, and the view that draws them. For the view, a test fills
 * an inputs struct, hands it over with setInputs and reads back texts, row ids and widgets.
 * Whether the body is unfolded belongs to the embedder, and the view reads and writes it through a
 * pair of functions. Several tests compare widget pointers across updates, because the view keeps
 * what has not changed and gives kept sections new texts instead of building them again.
 */
#include "theme/StudioIcons.h"
#include "theme/StudioTheme.h"
#include "views/agent/DeepReasoningTimelineView.h"
#include "views/agent/TimelineTraceRows.h"
#include "views/common/LineClampedLabel.h"
#include "views/common/SelectableTextView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <algorithm>

#include <gtest/gtest.h>

namespace {

namespace TimelineModel = DeepReasoningTimelineViewModel;
using TraceKind = AgentTraceEvent::Kind;

// Each event gets its own id, by which rows and their unfolded details are looked up. Path and
// detail are optional because an absent one and an empty one can give different labels.
AgentTraceEvent timelineEvent(TraceKind kind, const QString& title, std::optional<QString> path = std::nullopt,
                           std::optional<QString> detail = std::nullopt)
{
    AgentTraceEvent event;
    event.id = QUuid::createUuid();
    event.kind = kind;
    event.title = title;
    event.path = std::move(path);
    event.detail = std::move(detail);
    return event;
}

// Reduces events to their titles, so a test can ask for one by name without knowing its id.
QList<QString> timelineTitles(const QList<AgentTraceEvent>& events)
{
    QList<QString> titles;
    for (const AgentTraceEvent& event : events)
        titles.append(event.title);
    return titles;
}

// An embedder's folded state, as the chat panel keeps it.
struct TimelineFoldState {
    bool expanded = true;
    // Both functions hold a pointer to this object, so it must outlive the view and stay where it
    // is. The tests declare the state before the view, which is then destroyed first.
    DeepReasoningTimelineView::Binding binding()
    {
        return {[this] { return expanded; }, [this](bool value) { expanded = value; }};
    }
};

// A click on a trace row where the user sees it.
void clickTraceRow(DeepReasoningTimelineView& view, const QUuid& id)
{
    // The rows share one widget and have none of their own to click, so the click is aimed at the
    // middle of the row's rectangle. A failed ASSERT leaves only this helper; the calling test
    // goes on.
    TimelineTraceRows* rows = view.traceRows();
    ASSERT_NE(rows, nullptr);
    const QRect line = rows->rowRect(id);
    ASSERT_TRUE(line.isValid());
    QTest::mouseClick(rows, Qt::LeftButton, Qt::NoModifier, line.center());
}

// The top of a trace row in the view.
int traceRowTop(const DeepReasoningTimelineView& view, const QUuid& id)
{
    // Row rectangles are in the coordinates of the rows widget. Mapping them to the view makes
    // them comparable with the "Now" card, which lies outside it.
    return view.traceRows()->mapTo(&view, view.traceRows()->rowRect(id).topLeft()).y();
}

} // namespace

// The row limit is applied after the filter and only to the rows. The focus and the investigation
// line are searched in the full filtered list, so an event can still be the focus when its row is
// gone.
TEST(ReasoningTimelineModel, RowsAreTheLast24FilteredEventsWhileTheNowCardLooksAtAllOfThem)
{
    QList<AgentTraceEvent> events;
    events.append(timelineEvent(TraceKind::thoughtHeader, QStringLiteral("header")));
    events.append(timelineEvent(TraceKind::edit, QStringLiteral("old edit"), QStringLiteral("/p/a.swift")));
    events.append(timelineEvent(TraceKind::diagnosis, QStringLiteral("why it fails")));
    // 28 more events, none of which is a step the agent is on.
    for (int index = 0; index < 28; ++index) {
        // Odd notes are reasoning and even ones status, so the last one, note 27, is reasoning;
        // this matters for the investigation line below.
        const TraceKind kind = index % 2 ? TraceKind::reasoning : TraceKind::status;
        events.append(timelineEvent(kind, QStringLiteral("note %1").arg(index)));
        // Put in the middle, after note 10, so the filter has to take an event out from between
        // others and not just from an end.
        if (index == 10)
            events.append(timelineEvent(TraceKind::worker, QStringLiteral("worker note")));
    }

    const TimelineModel::Derived derived = TimelineModel::derive({events, 0, {}, {}, {}, {}, true});
    // 3 + 28 + 1 = 32 events, less the header and the worker note.
    ASSERT_EQ(derived.filtered.size(), 30);
    EXPECT_FALSE(timelineTitles(derived.filtered).contains(QStringLiteral("header")));
    EXPECT_FALSE(timelineTitles(derived.filtered).contains(QStringLiteral("worker note")));

    ASSERT_EQ(derived.rows.size(), TimelineModel::rowCap);
    // 30 events for 24 rows drop the first six: the old edit, the diagnosis and notes 0 to 3.
    EXPECT_EQ(derived.rows.first().title, QStringLiteral("note 4"));
    EXPECT_EQ(derived.rows.last().title, QStringLiteral("note 27"));

    // The focus is the diagnosis, long scrolled out of the rows: the last focus kind.
    ASSERT_TRUE(derived.focus.has_value());
    EXPECT_EQ(derived.focus->title, QStringLiteral("why it fails"));
    // The investigation line takes reasoning too, so the latest one wins.
    ASSERT_TRUE(derived.latestInvestigation.has_value());
    EXPECT_EQ(derived.latestInvestigation->title, QStringLiteral("note 27"));
}

TEST(ReasoningTimelineModel, NeverFocusesOnReasoningNextStepsResearchTodosOrStatus)
{
    // Each kind here must be passed over. The worker event is taken out by the filter already; the
    // other five get through it and still don't become the focus.
    const QList<AgentTraceEvent> quiet = {
        timelineEvent(TraceKind::reasoning, QStringLiteral("r")), timelineEvent(TraceKind::nextStep, QStringLiteral("n")),
        timelineEvent(TraceKind::research, QStringLiteral("w")),  timelineEvent(TraceKind::todo, QStringLiteral("t")),
        timelineEvent(TraceKind::status, QStringLiteral("s")),    timelineEvent(TraceKind::worker, QStringLiteral("k")),
    };
    EXPECT_FALSE(TimelineModel::currentFocusEvent(TimelineModel::filteredEvents(quiet)).has_value());

    for (TraceKind kind : {TraceKind::investigation, TraceKind::diagnosis, TraceKind::plan, TraceKind::read, TraceKind::grep, TraceKind::search,
                      TraceKind::edit, TraceKind::write, TraceKind::tool}) {
        QList<AgentTraceEvent> events = quiet;
        // Second place leaves quiet events on both sides, so taking simply the first or the last
        // event would not find it.
        events.insert(1, timelineEvent(kind, QStringLiteral("focus")));
        const auto focus = TimelineModel::currentFocusEvent(TimelineModel::filteredEvents(events));
        ASSERT_TRUE(focus.has_value()) << qPrintable(toRaw(kind));
        EXPECT_EQ(focus->title, QStringLiteral("focus"));
    }
}

// The trace list appears as soon as there is an event, and the placeholder only while a run has
// none. The explored line depends on its own text: an empty one and the exact zero summary hide
// it, anything else shows it.
TEST(ReasoningTimelineModel, SectionsFollowTheirOwnInputs)
{
    // Two kinds that the filter removes, so the event list is not empty but the filtered one is.
    const QList<AgentTraceEvent> onlyHidden = {timelineEvent(TraceKind::thoughtHeader, QStringLiteral("h")),
                                               timelineEvent(TraceKind::worker, QStringLiteral("w"))};
    const QList<AgentTraceEvent> oneRead = {timelineEvent(TraceKind::read, QStringLiteral("read"), QStringLiteral("/a.txt"))};

    struct Case {
        const char* name;
        QList<AgentTraceEvent> events;
        bool running;
        QString explored;
        bool list;
        bool placeholder;
        bool exploredShown;
    };
    const QList<Case> cases = {
        {"running, nothing yet", {}, true, {}, false, true, false},
        {"finished, nothing", {}, false, {}, false, false, false},
        // Chosen on the unfiltered events: an empty list, and no placeholder.
        {"only headers and workers", onlyHidden, true, {}, true, false, false},
        {"a read", oneRead, false, QStringLiteral("Explored 3 files, 2 searches"), true, false, true},
        {"the exact zero summary", oneRead, true, QStringLiteral("Explored 0 files, 0 searches"), true, false, false},
        {"zero summary, other text", oneRead, true, QStringLiteral("Explored 0 files, 0 searches "), true, false,
         true},
        {"zero files, one terminal", oneRead, true, QStringLiteral("Explored 1 terminal"), true, false, true},
    };
    for (const Case& c : cases) {
        const DeepReasoningTimelineInputs inputs{c.events, 4, {}, {}, {}, c.explored, c.running};
        const TimelineModel::Sections shown = TimelineModel::sections(inputs, false);
        EXPECT_EQ(shown.traceList, c.list) << c.name;
        EXPECT_EQ(shown.placeholder, c.placeholder) << c.name;
        EXPECT_EQ(shown.explored, c.exploredShown) << c.name;
    }

    // The trace section counts as shown for these events, yet it has no rows and no focus. Code
    // that draws it must cope with an empty list.
    const TimelineModel::Derived hidden = TimelineModel::derive({onlyHidden, 0, {}, {}, {}, {}, true});
    EXPECT_TRUE(hidden.rows.isEmpty());
    EXPECT_FALSE(hidden.focus.has_value());
}

// A file step reads as a verb and the last part of its path, and falls back to its title when the
// path is missing or empty. Only a read adds its detail: a write with "12 lines" still reads
// "Wrote README.md". A grep puts "Grepped" before its title unless the title has it already,
// compared with case, so "grepped foo" becomes "Grepped grepped foo". A trailing slash is ignored:
// "/p/out/" gives "out".
TEST(ReasoningTimelineModel, LabelsNameTheFileAndTheStep)
{
    struct Case {
        TraceKind kind;
        QString title;
        std::optional<QString> path;
        std::optional<QString> detail;
        QString label;
    };
    const QString docs = QStringLiteral("/p/docs/guide.md");
    const QList<Case> cases = {
        {TraceKind::read, QStringLiteral("Read file"), docs, QStringLiteral("lines 1-40"),
         QStringLiteral("Read guide.md lines 1-40")},
        {TraceKind::read, QStringLiteral("Read file"), docs, std::nullopt, QStringLiteral("Read guide.md")},
        // A present but empty detail still brings its space.
        {TraceKind::read, QStringLiteral("Read file"), docs, QString(), QStringLiteral("Read guide.md ")},
        {TraceKind::read, QStringLiteral("Read file"), QString(), QStringLiteral("lines 1-4"), QStringLiteral("Read file")},
        {TraceKind::read, QStringLiteral("Read file"), std::nullopt, std::nullopt, QStringLiteral("Read file")},
        {TraceKind::grep, QStringLiteral("Grepped foo in src"), docs, std::nullopt, QStringLiteral("Grepped foo in src")},
        {TraceKind::grep, QStringLiteral("foo"), docs, std::nullopt, QStringLiteral("Grepped foo")},
        {TraceKind::grep, QStringLiteral("grepped foo"), std::nullopt, std::nullopt, QStringLiteral("Grepped grepped foo")},
        {TraceKind::edit, QStringLiteral("Edit"), QStringLiteral("/p/Sources/App.swift"), std::nullopt,
         QStringLiteral("Edited App.swift")},
        {TraceKind::edit, QStringLiteral("Edit a file"), std::nullopt, std::nullopt, QStringLiteral("Edit a file")},
        {TraceKind::write, QStringLiteral("Write"), QStringLiteral("/p/README.md"), QStringLiteral("12 lines"),
         QStringLiteral("Wrote README.md")},
        {TraceKind::write, QStringLiteral("Write"), QStringLiteral("/p/out/"), std::nullopt, QStringLiteral("Wrote out")},
        {TraceKind::tool, QStringLiteral("run_shell ls"), docs, std::nullopt, QStringLiteral("run_shell ls")},
        {TraceKind::search, QStringLiteral("Listed src"), QStringLiteral("/p/src"), std::nullopt,
         QStringLiteral("Listed src")},
    };
    for (const Case& c : cases) {
        AgentTraceEvent event = timelineEvent(c.kind, c.title, c.path, c.detail);
        EXPECT_EQ(TimelineModel::derozuLabel(event), c.label) << qPrintable(c.title);
    }
}

// Three rules read the same status text. The mark ignores case and falls back to the open circle
// for an unknown or empty status, while striking and dimming need the exact lower-case word.
TEST(ReasoningTimelineModel, TodoMarksIgnoreCaseButStrikeThroughDoesNot)
{
    struct Case {
        QString status;
        QString mark;
        bool struck;
        // Separate from striking: a completed to-do is struck and dimmed, a cancelled one only
        // struck.
        bool dimmed;
    };
    const QList<Case> cases = {
        {QStringLiteral("running"), QStringLiteral("\u25B8"), false, false},
        {QStringLiteral("Running"), QStringLiteral("\u25B8"), false, false},
        {QStringLiteral("completed"), QStringLiteral("\u2713"), true, true},
        {QStringLiteral("COMPLETED"), QStringLiteral("\u2713"), false, false},
        {QStringLiteral("cancelled"), QStringLiteral("\u2717"), true, false},
        {QStringLiteral("Cancelled"), QStringLiteral("\u2717"), false, false},
        {QStringLiteral("FAILED"), QStringLiteral("!"), false, false},
        {QStringLiteral("pending"), QStringLiteral("\u25CB"), false, false},
        {QString(), QStringLiteral("\u25CB"), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TimelineModel::todoMark(c.status), c.mark) << qPrintable(c.status);
        EXPECT_EQ(TimelineModel::todoStruckThrough(c.status), c.struck) << qPrintable(c.status);
        EXPECT_EQ(TimelineModel::todoDimmed(c.status), c.dimmed) << qPrintable(c.status);
    }
}

TEST(ReasoningTimelineModel, HeaderTextAndDiffBadges)
{
    // A count of zero or less means that no time is known yet, so the header keeps its plain word
    // and never shows a negative number.
    EXPECT_EQ(TimelineModel::headerText(true, 0), QStringLiteral("Reasoning"));
    EXPECT_EQ(TimelineModel::headerText(true, -3), QStringLiteral("Reasoning"));
    // One second has its own wording; the other count tried here, 37, is spelled out.
    EXPECT_EQ(TimelineModel::headerText(true, 1), QStringLiteral("Thought briefly"));
    EXPECT_EQ(TimelineModel::headerText(true, 37), QStringLiteral("Thought for 37s"));
    // The count is used only during a run. Afterwards the same 37 gives the plain word again.
    EXPECT_EQ(TimelineModel::headerText(false, 37), QStringLiteral("Reasoning"));

    AgentTraceEvent edit = timelineEvent(TraceKind::edit, QStringLiteral("e"), QStringLiteral("/p/a.c"));
    edit.linesAdded = 12;
    edit.linesRemoved = 0;
    // A count of 0 brings no badge, so an edit that only adds lines shows just "+12".
    EXPECT_EQ(TimelineModel::diffBadges(edit), (QList<TimelineModel::DiffBadge>{{QStringLiteral("+12"), StudioTheme::systemGreen()}}));
    edit.linesAdded = 3;
    edit.linesRemoved = 2;
    // Added lines come first, then removed ones; the order matters because whole lists are
    // compared.
    EXPECT_EQ(TimelineModel::diffBadges(edit), (QList<TimelineModel::DiffBadge>{{QStringLiteral("+3"), StudioTheme::systemGreen()},
                                                                {QStringLiteral("-2"), StudioTheme::systemRed()}}));
    edit.linesAdded = std::nullopt;
    edit.linesRemoved = -4;
    // An absent count and a negative one are both left out. Writing -4 behind a minus sign would
    // give "--4".
    EXPECT_TRUE(TimelineModel::diffBadges(edit).isEmpty());
}

TEST(ReasoningTimelineView, TheHeaderFoldsTheEmbeddersStateAndOnlyTheHeaderShowsFolded)
{
    TimelineFoldState state;
    // Starts folded, to show that the view takes its first state from the embedder and not from a
    // default of its own.
    state.expanded = false;
    DeepReasoningTimelineInputs inputs;
    inputs.events = {timelineEvent(TraceKind::read, QStringLiteral("r"), QStringLiteral("/p/a.txt"))};
    inputs.isRunning = true;
    inputs.thoughtHeaderSeconds = 37;
    DeepReasoningTimelineView view(inputs, state.binding());
    view.resize(360, 400);
    view.show();
    QApplication::processEvents();

    EXPECT_EQ(view.headerTitle()->text(), QStringLiteral("Thought for 37s"));
    EXPECT_TRUE(view.activityIndicator()->isVisible());
    EXPECT_FALSE(view.body()->isVisible());

    // The click writes through the binding, so the embedder's value and the body must both have
    // changed when it returns, without an event pass.
    view.headerButton()->click();
    EXPECT_TRUE(state.expanded);
    EXPECT_TRUE(view.body()->isVisible());
    view.headerButton()->click();
    EXPECT_FALSE(state.expanded);
    EXPECT_FALSE(view.body()->isVisible());

    // The embedder changes its state itself, then asks the view to follow.
    state.expanded = true;
    // The embedder's state is a plain bool that tells nobody when it changes, so the view must be
    // asked to read it again.
    view.refreshExpanded();
    EXPECT_TRUE(view.body()->isVisible());

    // The 37 seconds stay in the inputs; only the end of the run takes them out of the header.
    inputs.isRunning = false;
    view.setInputs(inputs);
    EXPECT_EQ(view.headerTitle()->text(), QStringLiteral("Reasoning"));
    EXPECT_FALSE(view.activityIndicator()->isVisible());
    // The "Now" card stays after the run, on the last focus event.
    ASSERT_NE(view.nowCard(), nullptr);
    EXPECT_EQ(view.nowLabel()->text(), QStringLiteral("Read a.txt"));
}

TEST(ReasoningTimelineView, RowsUnfoldTheirDetailsAndTheResearchNotesUnfoldTheirText)
{
    TimelineFoldState state;
    AgentTraceEvent detailed = timelineEvent(TraceKind::read, QStringLiteral("r"), QStringLiteral("/p/docs/guide.md"),
                                          QStringLiteral("lines 1-40"));
    // Its path and detail are present but empty, which is not the same as absent. Below, the row
    // must still count as having nothing to unfold.
    AgentTraceEvent plain = timelineEvent(TraceKind::status, QStringLiteral("Build passed"), QString(), QString());
    DeepReasoningTimelineInputs inputs;
    inputs.events = {detailed, plain};
    inputs.researchPreview = QStringLiteral("SwiftUI lists reuse rows by id.");
    inputs.isRunning = true;
    DeepReasoningTimelineView view(inputs, state.binding());
    view.resize(360, 600);
    view.show();
    QApplication::processEvents();

    // Rows are told apart by event id and come in the order of the events.
    ASSERT_EQ(view.rowIDs(), (QList<QUuid>{detailed.id, plain.id}));
    TimelineTraceRows* rows = view.traceRows();
    EXPECT_EQ(rows->rowText(detailed.id), QStringLiteral("Read guide.md lines 1-40"));
    // The focused row reads in the primary style while running, the others in the second.
    EXPECT_EQ(rows->rowColor(detailed.id), StudioTheme::primaryText());
    EXPECT_EQ(rows->rowColor(plain.id), StudioTheme::secondaryText());

    // The details are made when first unfolded, by a click on their row.
    EXPECT_EQ(view.rowDetails(detailed.id), nullptr);
    clickTraceRow(view, detailed.id);
    EXPECT_TRUE(view.expandedEventIDs().contains(detailed.id));
    ASSERT_NE(view.rowDetails(detailed.id), nullptr);
    EXPECT_TRUE(view.rowDetails(detailed.id)->isVisible());
    // Unfolded, the details sit under their row's line and push the next row down.
    QApplication::processEvents();
    const QRect detailsBox = view.rowDetails(detailed.id)->geometry();
    EXPECT_GT(detailsBox.top(), rows->rowRect(detailed.id).bottom());
    EXPECT_GE(rows->rowRect(plain.id).top(), detailsBox.top());
    // Unfolded, the details show the event's detail, then its path.
    QStringList shown;
    // Collects the text views in the order of the details' children, which is the order the
    // comparison below expects.
    for (const SelectableTextView* text : view.rowDetails(detailed.id)->findChildren<SelectableTextView*>())
        shown.append(text->content());
    EXPECT_EQ(shown, (QStringList{QStringLiteral("lines 1-40"), QStringLiteral("/p/docs/guide.md")}));

    // An empty detail and path are no details: the row has nothing to unfold.
    EXPECT_FALSE(rows->rowHasDetails(plain.id));
    clickTraceRow(view, plain.id);
    EXPECT_EQ(view.rowDetails(plain.id), nullptr);
    // The click on the row without details left no trace: its id was not stored, and the other row
    // stayed unfolded.
    EXPECT_EQ(view.expandedEventIDs(), (QSet<QUuid>{detailed.id}));

    EXPECT_FALSE(view.researchText()->isVisible());
    view.researchButton()->click();
    EXPECT_TRUE(view.researchExpanded());
    EXPECT_TRUE(view.researchText()->isVisible());

    // A new event rebuilds the rows; what the user unfolded stays unfolded.
    inputs.events.append(timelineEvent(TraceKind::grep, QStringLiteral("TODO"), QStringLiteral("/p")));
    view.setInputs(inputs);
    QApplication::processEvents();
    EXPECT_EQ(view.rowIDs().size(), 3);
    // Looked up again by id instead of using an older pointer, since unfolding is remembered by
    // event and not by widget.
    EXPECT_TRUE(view.rowDetails(detailed.id)->isVisible());
    EXPECT_TRUE(view.researchText()->isVisible());
    EXPECT_EQ(rows->rowColor(detailed.id), StudioTheme::secondaryText());

    // The same inputs again leave the drawn rows alone.
    QWidget* before = view.rowDetails(detailed.id);
    view.setInputs(inputs);
    // The same pointer, so equal inputs must not lead to a rebuild; a new widget would look alike
    // but lose things such as a text selection.
    EXPECT_EQ(view.rowDetails(detailed.id), before);

    // A step that adds an event adds its row at the end; the unfolded details stay, in
    // order under the new "Now" card.
    const AgentTraceEvent status = timelineEvent(TraceKind::status, QStringLiteral("Tests passed"), QString(), QString());
    inputs.events.append(status);
    view.setInputs(inputs);
    QApplication::processEvents();
    EXPECT_EQ(view.rowIDs().size(), 4);
    EXPECT_EQ(view.rowIDs().last(), status.id);
    EXPECT_EQ(rows->rowText(status.id), QStringLiteral("Tests passed"));
    // An added event keeps the very widget of the unfolded details, not just one with equal
    // content.
    EXPECT_EQ(view.rowDetails(detailed.id), before);
    EXPECT_TRUE(view.rowDetails(detailed.id)->isVisible());
    QList<int> tops;
    for (const QUuid& id : view.rowIDs())
        tops << traceRowTop(view, id);
    // Measured after the layout, while the first row is still unfolded, so this also covers the
    // rows that its details push down.
    EXPECT_TRUE(std::is_sorted(tops.cbegin(), tops.cend()));
    EXPECT_LT(view.nowCard()->mapTo(&view, QPoint()).y(), tops.first());
    // The new "Now" card is drawn whole, not squeezed into the space of the old one.
    EXPECT_TRUE(view.nowCard()->isVisible());
    // A widget inserted into a full layout can be left with too little height until the layout
    // grows. At least its size hint means that the card got the room it asks for.
    EXPECT_GE(view.nowCard()->height(), view.nowCard()->sizeHint().height());
    EXPECT_GE(view.nowLabel()->height(), view.nowLabel()->fontMetrics().height());

    // Another next step with the same focus keeps the "Now" card and every row.
    QWidget* nowBefore = view.nowCard();
    const QList<QUuid> rowsBefore = view.rowIDs();
    inputs.plannedNextStep = QStringLiteral("Commit the fix");
    view.setInputs(inputs);
    QApplication::processEvents();
    EXPECT_EQ(view.nowCard(), nowBefore);
    EXPECT_EQ(view.rowIDs(), rowsBefore);
    EXPECT_LT(view.nowCard()->mapTo(&view, QPoint()).y(), traceRowTop(view, view.rowIDs().first()));

    // A second click folds the row again.
    clickTraceRow(view, detailed.id);
    // Folding takes the id out of the set but only hides the details: the line below still reaches
    // the widget.
    EXPECT_TRUE(view.expandedEventIDs().isEmpty());
    EXPECT_FALSE(view.rowDetails(detailed.id)->isVisible());
}

TEST(ReasoningTimelineView, TodoTitlesAreStruckOnlyForTheExactStatus)
{
    TimelineFoldState state;
    DeepReasoningTimelineInputs inputs;
    // Three spellings that part the rules: "completed" is marked and struck, "COMPLETED" marked
    // but not struck, and "Running" gets its mark in spite of the capital.
    inputs.todos = {{QStringLiteral("1"), QStringLiteral("Ship it"), QStringLiteral("completed"), QStringLiteral("high")},
                    {QStringLiteral("2"), QStringLiteral("Shout"), QStringLiteral("COMPLETED"), QStringLiteral("low")},
                    {QStringLiteral("3"), QStringLiteral("Run"), QStringLiteral("Running"), QStringLiteral("normal")}};
    inputs.plannedNextStep = QStringLiteral("Write the tests");
    DeepReasoningTimelineView view(inputs, state.binding());
    view.show();
    QApplication::processEvents();

    ASSERT_EQ(view.todoTitles().size(), 3);
    EXPECT_EQ(view.todoMarks()[0]->text(), QStringLiteral("\u2713"));
    EXPECT_EQ(view.todoMarks()[1]->text(), QStringLiteral("\u2713"));
    EXPECT_EQ(view.todoMarks()[2]->text(), QStringLiteral("\u25B8"));
    EXPECT_TRUE(view.todoTitles()[0]->font().strikeOut());
    // The dimmed colour goes with the exact status too, so the shouted one keeps the primary
    // colour in spite of the same tick.
    EXPECT_EQ(view.todoTitles()[0]->color(), StudioTheme::tertiaryText());
    EXPECT_FALSE(view.todoTitles()[1]->font().strikeOut());
    EXPECT_EQ(view.todoTitles()[1]->color(), StudioTheme::primaryText());
    EXPECT_EQ(view.nextStepLabel()->text(), QStringLiteral("Next: Write the tests"));
    // Not running and no events: neither list nor placeholder.
    EXPECT_EQ(view.placeholderLabel(), nullptr);
    EXPECT_EQ(view.nowCard(), nullptr);
}

// The body's sections top down, each named by the text that tells it.
QList<QString> timelineSections(const DeepReasoningTimelineView& view)
{
    struct Named {
        const QWidget* widget;
        QString name;
    };
    // Collects the sections that exist, in no order that matters, then sorts them by where they
    // are drawn. The result tells the real order on screen, so a section put in the wrong place is
    // noticed.
    QList<Named> parts;
    if (view.exploredLabel())
        parts.append({view.exploredLabel(), QStringLiteral("explored")});
    if (view.investigationLabel())
        parts.append({view.investigationLabel(), QStringLiteral("investigation")});
    // Judged by the row ids and not by the widget, so a rows widget without rows doesn't count as
    // a section.
    if (!view.rowIDs().isEmpty())
        parts.append({view.traceRows(), QStringLiteral("trace")});
    if (view.placeholderLabel())
        parts.append({view.placeholderLabel(), QStringLiteral("placeholder")});
    if (view.nextStepLabel())
        parts.append({view.nextStepLabel(), QStringLiteral("next")});
    // The block of to-dos is stood for by its first title, whose position is enough to place it
    // among the others.
    if (!view.todoTitles().isEmpty())
        parts.append({view.todoTitles().first(), QStringLiteral("todos")});
    if (view.researchButton())
        parts.append({view.researchButton(), QStringLiteral("research")});
    // Tops are mapped to the view because the sections may have different parents, whose own
    // coordinates can't be compared.
    std::sort(parts.begin(), parts.end(), [&view](const Named& a, const Named& b) {
        return a.widget->mapTo(&view, QPoint()).y() < b.widget->mapTo(&view, QPoint()).y();
    });
    QList<QString> names;
    for (const Named& part : parts) {
        // Asks whether the section would be visible if the view were, so the result doesn't depend
        // on the window itself being shown.
        if (part.widget->isVisibleTo(&view))
            names.append(part.name);
    }
    return names;
}

TEST(ReasoningTimelineView, SectionsComeAndGoInTheirPlacesAndKeptOnesTakeNewTexts)
{
    TimelineFoldState state;
    DeepReasoningTimelineInputs inputs;
    inputs.isRunning = true;
    inputs.plannedNextStep = QStringLiteral("Read the guide");
    DeepReasoningTimelineView view(inputs, state.binding());
    view.resize(420, 600);
    view.show();
    QApplication::processEvents();
    // A run without events shows the placeholder where the trace will be. The next step is there
    // already, because it depends only on its own text.
    EXPECT_EQ(timelineSections(view), (QList<QString>{QStringLiteral("placeholder"), QStringLiteral("next")}));

    // Sections above and below appear around the ones that stay.
    inputs.events = {timelineEvent(TraceKind::read, QStringLiteral("guide.md"), QStringLiteral("/p/guide.md")),
                     timelineEvent(TraceKind::diagnosis, QStringLiteral("the build fails on a missing header"))};
    inputs.exploredSummary = QStringLiteral("Explored 1 file, 0 searches");
    inputs.researchPreview = QStringLiteral("Headers live beside their sources.");
    view.setInputs(inputs);
    QApplication::processEvents();
    // The first events replace the placeholder with the trace. Two sections came in above the next
    // step and one below it, so new ones must be put in by place and not just appended.
    EXPECT_EQ(timelineSections(view),
              (QList<QString>{QStringLiteral("explored"), QStringLiteral("investigation"), QStringLiteral("trace"),
                              QStringLiteral("next"), QStringLiteral("research")}));
    view.researchButton()->click();
    ASSERT_TRUE(view.researchExpanded());

    // Steps that change only texts keep every section and show the new texts.
    QLabel* explored = view.exploredLabel();
    // These pointers are compared after the loop, to tell a kept section with a new text from a
    // new section with the same text.
    QLabel* next = view.nextStepLabel();
    QWidget* research = view.researchText();
    // 29 updates without an event pass between them, as when steps arrive faster than the view is
    // laid out. Sections must not pile up or be swapped, and the texts of the last step must win.
    for (int step = 2; step <= 30; ++step) {
        inputs.events.append(timelineEvent(TraceKind::edit, QStringLiteral("part %1").arg(step),
                                           QStringLiteral("/p/part_%1.md").arg(step)));
        inputs.exploredSummary = QStringLiteral("Explored %1 files, 0 searches").arg(step);
        inputs.plannedNextStep = QStringLiteral("Write part %1").arg(step + 1);
        inputs.researchPreview = QStringLiteral("Note %1").arg(step);
        view.setInputs(inputs);
    }
    QApplication::processEvents();
    EXPECT_EQ(view.exploredLabel(), explored);
    EXPECT_EQ(view.nextStepLabel(), next);
    EXPECT_EQ(view.researchText(), research);
    // The last step is 30, so the summary names 30 files and the next step is part 31.
    EXPECT_EQ(explored->text(), QStringLiteral("Explored 30 files, 0 searches"));
    EXPECT_EQ(next->text(), QStringLiteral("Next: Write part 31"));
    EXPECT_EQ(static_cast<SelectableTextView*>(research)->content(), QStringLiteral("Note 30"));
    // The notes were unfolded before the loop, and new texts must not fold them again.
    EXPECT_TRUE(research->isVisible());
    // An edit can be the focus but does not belong on the investigation line, so the diagnosis
    // stays there after 29 edits.
    EXPECT_EQ(view.investigationLabel()->text(), QStringLiteral("the build fails on a missing header"));

    // To-dos come in below the next step; the explored line and the next step go.
    inputs.exploredSummary.clear();
    inputs.plannedNextStep.clear();
    inputs.todos = {{QStringLiteral("1"), QStringLiteral("Ship it"), QStringLiteral("pending"), QStringLiteral("high")}};
    view.setInputs(inputs);
    QApplication::processEvents();
    EXPECT_EQ(view.exploredLabel(), nullptr);
    EXPECT_EQ(view.nextStepLabel(), nullptr);
    EXPECT_EQ(timelineSections(view), (QList<QString>{QStringLiteral("investigation"), QStringLiteral("trace"),
                                                      QStringLiteral("todos"), QStringLiteral("research")}));
    // A changed to-do list is drawn anew; the same list keeps its block.
    inputs.todos.append({QStringLiteral("2"), QStringLiteral("Tell them"), QStringLiteral("completed"), QStringLiteral("low")});
    view.setInputs(inputs);
    ASSERT_EQ(view.todoTitles().size(), 2);
    EXPECT_EQ(view.todoTitles()[1]->text(), QStringLiteral("Tell them"));
    EXPECT_TRUE(view.todoTitles()[1]->font().strikeOut());
    // Taken after the list was redrawn, since the change above may have replaced the earlier
    // titles.
    LineClampedLabel* kept = view.todoTitles()[0];
    inputs.isRunning = false;
    // Only the running state differs, so the to-do block must not be built again.
    view.setInputs(inputs);
    EXPECT_EQ(view.todoTitles()[0], kept);
}

// The texts of the badges drawn in `card`, leading first.
QList<QString> timelineBadgeTexts(const QWidget* card)
{
    // Finds badges by their text, as labels that begin with a plus or a minus. Hidden ones are
    // skipped, so a label that the card keeps for later does not count as shown.
    QList<const QLabel*> labels;
    for (const QLabel* label : card->findChildren<QLabel*>()) {
        if (label->isVisibleTo(card) && (label->text().startsWith(QLatin1Char('+')) || label->text().startsWith(QLatin1Char('-'))))
            labels.append(label);
    }
    // Children are listed in the order they were added, which need not be the order on screen, so
    // they are sorted by their left edge in the card.
    std::sort(labels.begin(), labels.end(), [card](const QLabel* a, const QLabel* b) {
        return a->mapTo(card, QPoint()).x() < b->mapTo(card, QPoint()).x();
    });
    QList<QString> texts;
    for (const QLabel* label : labels)
        texts.append(label->text());
    return texts;
}

// Each step adds an edit that becomes the new focus, so the card is updated 40 times in one view.
// Every update must leave it with the right text, the right badges and its place above the first
// row.
TEST(ReasoningTimelineView, TheNowCardFollowsTheFocusStepAfterStepAtTheTopOfTheList)
{
    TimelineFoldState state;
    DeepReasoningTimelineInputs inputs;
    inputs.isRunning = true;
    DeepReasoningTimelineView view(inputs, state.binding());
    view.resize(420, 900);
    view.show();

    // Makes an edit with its own file and line counts; a count without a value stands for one that
    // was not reported.
    auto edit = [](int step, std::optional<int> added, std::optional<int> removed) {
        AgentTraceEvent event = timelineEvent(TraceKind::edit, QStringLiteral("part %1").arg(step),
                                              QStringLiteral("/p/part_%1.md").arg(step));
        event.linesAdded = added;
        event.linesRemoved = removed;
        return event;
    };
    // Badges come, change and go as the focus moves on; the card shows the latest focus.
    const QList<std::pair<std::optional<int>, std::optional<int>>> counts
        = {{12, std::nullopt}, {12, 3}, {std::nullopt, std::nullopt}, {4, 4}, {std::nullopt, 7}};
    // 40 steps go through the five pairs eight times, so each change from one pair to the next
    // happens again and again, also from the last back to the first.
    for (int step = 1; step <= 40; ++step) {
        // Step 1 takes the second pair, +12 and -3; step 2 has no counts and must clear both
        // badges; step 5 is back at the first pair.
        const auto& [added, removed] = counts[step % counts.size()];
        inputs.events.append(edit(step, added, removed));
        view.setInputs(inputs);
        QApplication::processEvents();
        const AgentTraceEvent& focus = inputs.events.last();
        ASSERT_NE(view.nowCard(), nullptr);
        EXPECT_EQ(view.nowLabel()->text(), TimelineModel::derozuLabel(focus)) << "step " << step;
        // The expected badges come from the model, whose own test fixes their texts. Here it only
        // matters that the card shows exactly those, with none left over from the step before.
        QList<QString> expected;
        for (const TimelineModel::DiffBadge& badge : TimelineModel::diffBadges(focus))
            expected.append(badge.text);
        EXPECT_EQ(timelineBadgeTexts(view.nowCard()), expected) << "step " << step;
        EXPECT_LT(view.nowCard()->mapTo(&view, QPoint()).y(), traceRowTop(view, view.rowIDs().first()));
    }
    // 40 edits exceed the row limit, so the oldest rows have gone from the top while the newest
    // stayed last.
    EXPECT_EQ(view.rowIDs().size(), TimelineModel::rowCap);
    EXPECT_EQ(view.rowIDs().last(), inputs.events.last().id);

    // Without a focus the card goes.
    inputs.events = {timelineEvent(TraceKind::reasoning, QStringLiteral("thinking it over"))};
    view.setInputs(inputs);
    EXPECT_EQ(view.nowCard(), nullptr);
    EXPECT_EQ(view.nowLabel(), nullptr);
}

TEST(ReasoningTimelineModel, EverySymbolTheTimelineDrawsIsBundled)
{
    // A missing symbol draws nothing at all, so a typo would go unseen.
    QStringList names = {QStringLiteral("chevron.down"), QStringLiteral("chevron.right"),
                         QStringLiteral("chevron.up"),   QStringLiteral("brain.head.profile"),
                         QStringLiteral("folder.badge.gearshape"), QStringLiteral("scope"),
                         QStringLiteral("arrow.turn.down.right"),  QStringLiteral("globe")};
    // Adds the icon of each event kind from the full list of kinds, so a new kind is covered
    // without a change here. The names above are written out by hand, and a symbol that the view
    // draws apart from the kinds has to be added there.
    for (TraceKind kind : allAgentTraceEventKinds())
        names.append(icon(kind));
    for (const QString& name : names)
        EXPECT_TRUE(StudioIcons::exists(name)) << qPrintable(name);
}
