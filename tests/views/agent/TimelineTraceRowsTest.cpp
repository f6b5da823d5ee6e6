/*
 * Drives TimelineTraceRows, the widget that stacks trace events as rows, and checks order, hit
 * testing, unfolded details and wrapping. Events go in through setRows and are read back by event
 * id. Expected labels and badges come from DeepReasoningTimelineViewModel, so the tests compare
 * the two instead of spelling the texts out. Geometry is read after ShownRows::fit has given the
 * widget the height it asks for.
 */
#include "theme/StudioTheme.h"
#include "views/agent/DeepReasoningTimelineViewModel.h"
#include "views/agent/TimelineTraceRows.h"
#include "views/common/SelectableTextView.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

namespace Model = DeepReasoningTimelineViewModel;
using TraceKind = AgentTraceEvent::Kind;

// Path numbers are padded to three digits, so step 7 writes note_007.md. A third of the steps
// carry an added-line count: step 6 has 6, steps 7 and 8 have none, which gives the badge checks
// rows of both sorts.
AgentTraceEvent traceWrite(int step)
{
    AgentTraceEvent event;
    event.id = QUuid::createUuid();
    event.kind = TraceKind::write;
    event.title = QStringLiteral("write %1").arg(step);
    event.path = QStringLiteral("/p/notes/note_%1.md").arg(step, 3, 10, QLatin1Char('0'));
    event.linesAdded = step % 3 == 0 ? std::optional<int>(step) : std::nullopt;
    return event;
}

// The window of the last rowCap events a run shows after `steps` steps, as the
// timeline derives it.
QList<AgentTraceEvent> lastRows(const QList<AgentTraceEvent>& all)
{
    return Model::visibleRows(all);
}

QList<QUuid> idsOf(const QList<AgentTraceEvent>& events)
{
    QList<QUuid> ids;
    for (const AgentTraceEvent& event : events)
        ids.append(event.id);
    return ids;
}

struct ShownRows {
    TimelineTraceRows rows;

    explicit ShownRows(int width)
    {
        // The 400 is provisional; fit replaces it. The widget is shown this early because the
        // later visibility check on unfolded details can hold only while their parent is visible.
        rows.resize(width, 400);
        rows.show();
        QApplication::processEvents();
    }
    // The list as its embedder lays it out: as tall as it asks at its width.
    void fit()
    {
        rows.resize(rows.width(), rows.heightForWidth(rows.width()));
        QApplication::processEvents();
    }
};

TEST(TimelineTraceRows, ManyStepsKeepTheLastRowsInOrderEachBelowTheOneBefore)
{
    ShownRows shown(360);
    QList<AgentTraceEvent> all;
    for (int step = 1; step <= 120; ++step) {
        all.append(traceWrite(step));
        // Called after each append, not once at the end, so the same widget goes through the
        // growing list and then the sliding window.
        shown.rows.setRows(lastRows(all), all.last().id);
    }
    shown.fit();
    const QList<AgentTraceEvent> expected = lastRows(all);
    ASSERT_EQ(shown.rows.rowIDs(), idsOf(expected));
    // Starts at -1 so that a first row at y 0 passes the strict comparison. QRect::bottom() is the
    // last pixel inside: a row at 0 with height 20 ends at 19, and the next may start at 20.
    int previousBottom = -1;
    for (const AgentTraceEvent& event : expected) {
        EXPECT_EQ(shown.rows.rowText(event.id), Model::derozuLabel(event));
        EXPECT_EQ(shown.rows.rowBadges(event.id), Model::diffBadges(event));
        const QRect line = shown.rows.rowRect(event.id);
        EXPECT_GT(line.top(), previousBottom) << qPrintable(event.title);
        previousBottom = line.bottom();
    }
    // Only the focused row reads in the primary style.
    EXPECT_EQ(shown.rows.rowColor(all.last().id), StudioTheme::primaryText());
    EXPECT_EQ(shown.rows.rowColor(expected.first().id), StudioTheme::secondaryText());
    EXPECT_LE(previousBottom, shown.rows.height());
}

TEST(TimelineTraceRows, AClickUnfoldsTheRowUnderItAndNoOther)
{
    ShownRows shown(360);
    QList<AgentTraceEvent> events;
    for (int step = 1; step <= 6; ++step)
        events.append(traceWrite(step));
    AgentTraceEvent status;
    status.id = QUuid::createUuid();
    status.kind = TraceKind::status;
    status.title = QStringLiteral("Build passed");
    // Index 3 puts the status between write 3 and write 4, so a row with no path sits among rows
    // that have one, and events[1] is still write 2.
    events.insert(3, status);
    shown.rows.setRows(events, std::nullopt);
    shown.fit();
    QSignalSpy clicked(&shown.rows, &TimelineTraceRows::rowClicked);

    for (const AgentTraceEvent& event : events) {
        const QRect line = shown.rows.rowRect(event.id);
        // Anywhere along the row counts, its symbol's column included.
        for (const QPoint at : {line.center(), QPoint(2, line.center().y()), QPoint(line.right() - 1, line.top())}) {
            // Emptied before the click so that a size of 1 counts this click alone; two signals
            // for one press would fail as well as none.
            clicked.clear();
            QTest::mouseClick(&shown.rows, Qt::LeftButton, Qt::NoModifier, at);
            ASSERT_EQ(clicked.size(), 1) << qPrintable(event.title);
            EXPECT_EQ(clicked.first().first().value<QUuid>(), event.id) << qPrintable(event.title);
        }
    }
    // The gap between two rows is no row's.
    clicked.clear();
    const QRect first = shown.rows.rowRect(events[0].id);
    // The row's bottom is still inside it, so the added 1 steps into the gap and half the spacing
    // moves on towards its middle.
    QTest::mouseClick(&shown.rows, Qt::LeftButton, Qt::NoModifier,
                      QPoint(first.center().x(), first.bottom() + TimelineTraceRows::rowSpacing / 2 + 1));
    EXPECT_TRUE(clicked.isEmpty());

    // Unfolding shows the event's path under its own row; a row without details has none.
    EXPECT_EQ(shown.rows.setUnfolded(status.id, true), nullptr);
    QWidget* details = shown.rows.setUnfolded(events[1].id, true);
    ASSERT_NE(details, nullptr);
    // Unfolding makes the list ask for more height, so it is laid out again before the geometry of
    // the details is compared.
    shown.fit();
    const QList<SelectableTextView*> texts = details->findChildren<SelectableTextView*>();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts.first()->content(), *events[1].path);
    EXPECT_TRUE(details->isVisible());
    EXPECT_GT(details->geometry().top(), shown.rows.rowRect(events[1].id).bottom());
    EXPECT_GT(shown.rows.rowRect(events[2].id).top(), details->geometry().bottom());

    // The next step drops the first row: the details move up with their row.
    events.removeFirst();
    // The list slides by one: write 2, unfolded above as events[1], is now events[0], and write 3
    // follows it. The pointer comparison below shows that setRows keeps the details widget instead
    // of building another.
    events.append(traceWrite(7));
    shown.rows.setRows(events, std::nullopt);
    shown.fit();
    EXPECT_EQ(shown.rows.rowDetails(events[0].id), details);
    EXPECT_GT(details->geometry().top(), shown.rows.rowRect(events[0].id).bottom());
    EXPECT_LT(details->geometry().bottom(), shown.rows.rowRect(events[1].id).top());
    clicked.clear();
    QTest::mouseClick(&shown.rows, Qt::LeftButton, Qt::NoModifier, shown.rows.rowRect(events[1].id).center());
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked.first().first().value<QUuid>(), events[1].id);
}

TEST(TimelineTraceRows, ALongLabelWrapsAtANarrowWidthAndComesBackWhenWidened)
{
    ShownRows shown(600);
    AgentTraceEvent longRead;
    longRead.id = QUuid::createUuid();
    longRead.kind = TraceKind::read;
    longRead.path = QStringLiteral("/p/docs/guide.md");
    longRead.detail = QStringLiteral("lines 1-40 of the chapter that explains how the notes are kept in order");
    longRead.linesAdded = 12;
    const AgentTraceEvent after = traceWrite(2);
    shown.rows.setRows({longRead, after}, std::nullopt);
    shown.fit();
    const int wideLine = shown.rows.rowRect(longRead.id).height();
    const int wideHeight = shown.rows.height();

    shown.rows.resize(200, shown.rows.height());
    shown.fit();
    EXPECT_GT(shown.rows.rowRect(longRead.id).height(), wideLine) << "the label wraps onto more lines";
    EXPECT_GT(shown.rows.height(), wideHeight);
    EXPECT_GT(shown.rows.rowRect(after.id).top(), shown.rows.rowRect(longRead.id).bottom());

    shown.rows.resize(600, shown.rows.height());
    shown.fit();
    // Equality with the first measurements shows that the heights follow the width and keep
    // nothing from the narrow layout.
    EXPECT_EQ(shown.rows.rowRect(longRead.id).height(), wideLine);
    EXPECT_EQ(shown.rows.height(), wideHeight);
    EXPECT_EQ(shown.rows.rowText(longRead.id), Model::derozuLabel(longRead));
}

} // namespace
