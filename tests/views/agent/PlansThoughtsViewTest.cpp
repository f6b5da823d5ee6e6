/*
 * Builds the thoughts panel with its header, list and cards and checks what they show, when the
 * live line is redrawn and which card widgets survive a change of the log. The fixture holds a
 * test clock, so durations and the once-a-second redraw move when a test advances it, without real
 * waiting. Inputs reach the view through its constructor and setters or, in the engine test,
 * through a feed that ties it to the engine's state. Header texts follow a setter at once, but
 * layout and the deletion of old cards need the event loop, so tests settle it before they look at
 * those.
 */
#include "support/EventLoopWait.h"
#include "support/TestClock.h"
#include "support/TestHome.h"

#include "services/engine/AgentEngine.h"
#include "theme/StudioTheme.h"
#include "views/agent/PlansThoughtCard.h"
#include "views/agent/PlansThoughtsEngineFeed.h"
#include "views/agent/PlansThoughtsHeader.h"
#include "views/agent/PlansThoughtsList.h"
#include "views/agent/PlansThoughtsModel.h"
#include "views/agent/PlansThoughtsView.h"
#include "views/common/SelectableTextLabel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Queued layout passes run and cards that went away are deleted.
void thoughtsSettle()
{
    // One pass is not enough, because handling a layout request can post another one for a parent
    // or child.
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        // processEvents leaves deferred deletes pending, so they are sent by hand; the null
        // receiver stands for every object. Without this, a card dropped with deleteLater would
        // still be alive when a test asks whether it went.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

AgentThoughtEntry thought(AgentThoughtPhase phase, const QString& text, std::optional<int> step = {},
                          std::optional<int> total = {})
{
    // A new id for each call, so two entries with the same phase and text are still two entries.
    // The date comes from the shared clock, not from the system time.
    return AgentThoughtEntry{QUuid::createUuid(), phase, text, Clock::shared().now(), step, total};
}

class PlansThoughtsViewTest : public TestHomeFixture {
protected:
    // As a member of the fixture it is built before the views of a test body and destroyed after
    // them, so no view outlives the clock it runs on.
    TestClock::Scope clockScope;
    TestClock& clock() { return clockScope.clock(); }
    // Takes fractions of a second and cuts them to whole milliseconds: 61.9 is a start 61'900 ms
    // before the clock's now.
    QDateTime secondsAgo(qreal seconds) { return clock().now().addMSecs(-qint64(seconds * 1000)); }
};

} // namespace

// One view is taken from idle to running and back, so each block starts from the state the block
// before it left.
TEST_F(PlansThoughtsViewTest, HeaderSpinnerAndBodyFollowTheInputs)
{
    // Idle with a stale start and entries: "Complete", no spinner, no live line.
    PlansThoughtsView view({thought(AgentThoughtPhase::plan, QStringLiteral("Plan it"))}, false, secondsAgo(30),
                           QStringLiteral("Compiling"));
    view.resize(420, 600);
    view.show();
    thoughtsSettle();
    EXPECT_EQ(view.header()->statusLabel()->text(), QStringLiteral("Complete"));
    EXPECT_FALSE(view.header()->spinner()->isVisible());
    EXPECT_TRUE(view.list()->isVisible());
    EXPECT_FALSE(view.emptyLabel()->isVisible());
    EXPECT_FALSE(view.liveStatusLabel()->isVisible());
    EXPECT_FALSE(view.liveLineScheduled());
    EXPECT_EQ(view.header()->chevronLabel()->property("symbol").toString(), QStringLiteral("chevron.down"));

    // Running, started 61.9 s ago.
    view.setRunning(true);
    thoughtsSettle();
    // The start given to the constructor was kept while the view was idle: it lies 30 s back and
    // the clock has not moved since.
    EXPECT_EQ(view.header()->statusLabel()->text(), QStringLiteral("Thinking for 30s"));
    view.setStartedAt(secondsAgo(61.9));
    // No event pass is needed between the setter and this check, and 61.9 s is cut to 61.
    EXPECT_EQ(view.header()->statusLabel()->text(), QStringLiteral("Thinking for 61s"));
    EXPECT_TRUE(view.header()->spinner()->isVisible());
    EXPECT_TRUE(view.liveStatusLabel()->isVisible());
    EXPECT_EQ(view.liveStatusLabel()->text(), QStringLiteral("Compiling"));
    EXPECT_TRUE(view.liveStatusLabel()->font().italic());

    // The header is worked out again on a redraw, from the clock.
    clock().advance(5s);
    view.refreshHeader();
    // The start is now 61.9 + 5 = 66.9 s back, again cut to whole seconds.
    EXPECT_EQ(view.header()->statusLabel()->text(), QStringLiteral("Thinking for 66s"));

    // Without a start there is nothing to count from, so the header falls back to its untimed
    // wording even though the run goes on.
    view.setStartedAt(std::nullopt);
    EXPECT_EQ(view.header()->statusLabel()->text(), QStringLiteral("Analyzing\u2026"));
    view.setLiveStatus(QString());
    EXPECT_EQ(view.liveStatusLabel()->text(), QStringLiteral("Planning next moves\u2026"));

    view.setRunning(false);
    thoughtsSettle();
    EXPECT_EQ(view.header()->statusLabel()->text(), QStringLiteral("Complete"));
    EXPECT_FALSE(view.liveStatusLabel()->isVisible());
    EXPECT_FALSE(view.header()->spinner()->isVisible());
}

TEST_F(PlansThoughtsViewTest, AnEmptyLogSaysWhyInItalics)
{
    // A run that has logged nothing yet: the empty text and the live line both show, and the list
    // does not.
    PlansThoughtsView view({}, true, std::nullopt, QString());
    view.show();
    thoughtsSettle();
    EXPECT_FALSE(view.list()->isVisible());
    ASSERT_TRUE(view.emptyLabel()->isVisible());
    EXPECT_EQ(view.emptyLabel()->text(), QStringLiteral("Building plan\u2026"));
    EXPECT_TRUE(view.emptyLabel()->font().italic());
    // The live line stands under it.
    EXPECT_TRUE(view.liveStatusLabel()->isVisible());
    EXPECT_GT(view.liveStatusLabel()->y(), view.emptyLabel()->y());

    // The empty text depends on the run as well as on the log, so stopping changes it although the
    // log is still empty.
    view.setRunning(false);
    thoughtsSettle();
    EXPECT_EQ(view.emptyLabel()->text(), QStringLiteral("No thoughts yet \u2014 send a task or drop a screenshot."));
    EXPECT_FALSE(view.liveStatusLabel()->isVisible());

    // The first entry replaces the line with its card.
    view.setEntries({thought(AgentThoughtPhase::situation, QStringLiteral("A user asks"))});
    thoughtsSettle();
    EXPECT_FALSE(view.emptyLabel()->isVisible());
    EXPECT_TRUE(view.list()->isVisible());
    EXPECT_EQ(view.list()->cards().size(), 1);
}

TEST_F(PlansThoughtsViewTest, ACardPerEntryInOrder)
{
    // The second and third entries are both steps, but the third has a total of 0 and so must come
    // out without a pill.
    const QList<AgentThoughtEntry> entries = {
        thought(AgentThoughtPhase::reasoning, QStringLiteral("Why the build fails")),
        thought(AgentThoughtPhase::step, QStringLiteral("Run the tests"), 2, 5),
        thought(AgentThoughtPhase::step, QStringLiteral("Run them again"), 3, 0),
        // Two entries of one phase stay two cards.
        thought(AgentThoughtPhase::route, QStringLiteral("Local model")),
        thought(AgentThoughtPhase::route, QStringLiteral("Remote model")),
    };
    PlansThoughtsView view(entries, false, std::nullopt, QString());
    view.resize(400, 800);
    view.show();
    thoughtsSettle();

    const QList<PlansThoughtCard*> cards = view.list()->cards();
    // Fatal on a mismatch, since the loop and the checks after it index both lists.
    ASSERT_EQ(cards.size(), entries.size());
    for (qsizetype i = 0; i < cards.size(); ++i) {
        EXPECT_EQ(cards[i]->entry(), entries[i]);
        EXPECT_EQ(cards[i]->textView()->text(), entries[i].text);
        if (i > 0) {
            EXPECT_GT(cards[i]->y(), cards[i - 1]->y());
        }
    }
    EXPECT_EQ(cards[0]->phaseLabel()->text(), QStringLiteral("THOUGHT"));
    EXPECT_EQ(cards[0]->phaseLabel()->palette().color(QPalette::WindowText), StudioTheme::systemPurple());
    EXPECT_EQ(cards[0]->iconLabel()->property("symbol").toString(), QStringLiteral("brain.head.profile"));
    // A null pointer, not a hidden label: the card has no pill widget when its entry has no step
    // to show.
    EXPECT_EQ(cards[0]->stepPill(), nullptr);
    // The outline is the phase's own colour at a quarter of its opacity, so label and outline
    // change together from one phase to the next.
    EXPECT_EQ(cards[0]->outlineColor(), StudioTheme::withOpacity(StudioTheme::systemPurple(), 0.25));

    ASSERT_NE(cards[1]->stepPill(), nullptr);
    EXPECT_EQ(cards[1]->stepPill()->text(), QStringLiteral("Step 2/5"));
    EXPECT_EQ(cards[1]->phaseLabel()->palette().color(QPalette::WindowText), StudioTheme::accent());
    EXPECT_EQ(cards[1]->outlineColor(), StudioTheme::withOpacity(StudioTheme::accent(), 0.25));
    EXPECT_EQ(cards[2]->stepPill(), nullptr);

    EXPECT_EQ(cards[3]->phaseLabel()->text(), QStringLiteral("ROUTING"));
    EXPECT_EQ(cards[3]->phaseLabel()->palette().color(QPalette::WindowText), StudioTheme::systemIndigo());
    // Compared with the model's own formatting instead of a fixed text; the format itself is
    // pinned by the model's tests.
    EXPECT_EQ(cards[3]->timeLabel()->text(), PlansThoughtsModel::timeOfDay(entries[3].date));
}

TEST_F(PlansThoughtsViewTest, ANewLogKeepsTheCardsOfUnchangedEntries)
{
    QList<AgentThoughtEntry> entries;
    for (int i = 0; i < 4; ++i)
        entries.append(thought(AgentThoughtPhase::tool, QStringLiteral("tool %1").arg(i)));
    PlansThoughtsView view(entries, true, std::nullopt, QString());
    view.show();
    thoughtsSettle();
    const QList<PlansThoughtCard*> before = view.list()->cards();
    // Turns null when the card is deleted, which tells a deleted card from one merely taken out of
    // the list. The raw pointer in the old list can't show that and must not be followed once the
    // card is gone.
    QPointer<PlansThoughtCard> oldest = before.first();

    // The engine drops the oldest entry and appends one.
    entries.removeFirst();
    entries.append(thought(AgentThoughtPhase::done, QStringLiteral("finished")));
    view.setEntries(entries);
    thoughtsSettle();
    const QList<PlansThoughtCard*> after = view.list()->cards();
    ASSERT_EQ(after.size(), 4);
    // Compares widget pointers: old cards 1 to 3 must be new cards 0 to 2. Making all cards anew
    // would show the same texts but fail here.
    EXPECT_EQ(after.mid(0, 3), before.mid(1, 3));
    // Holds only after settling, since the card is deleted by the event loop and not inside
    // setEntries.
    EXPECT_TRUE(oldest.isNull());
    EXPECT_EQ(after.last()->textView()->text(), QStringLiteral("finished"));
    for (qsizetype i = 1; i < after.size(); ++i)
        EXPECT_GT(after[i]->y(), after[i - 1]->y());

    // An entry whose text changed under the same id gets a new card; a reordered list
    // is laid out in its new order.
    entries[1].text = QStringLiteral("tool 2, edited");
    // The log was tool 1, tool 2, tool 3, finished; it is now tool 3, the edited tool 2, tool 1,
    // finished.
    std::swap(entries[0], entries[2]);
    view.setEntries(entries);
    thoughtsSettle();
    const QList<PlansThoughtCard*> reordered = view.list()->cards();
    ASSERT_EQ(reordered.size(), 4);
    for (qsizetype i = 0; i < reordered.size(); ++i) {
        EXPECT_EQ(reordered[i]->textView()->text(), entries[i].text);
        if (i > 0) {
            EXPECT_GT(reordered[i]->y(), reordered[i - 1]->y());
        }
    }
    // Tool 3 moved from third place to first and kept its widget, so cards are matched to entries
    // by what they hold and not by their position.
    EXPECT_EQ(reordered[0], after[2]);
}

TEST_F(PlansThoughtsViewTest, FoldingHidesTheBodyButKeepsTheHeader)
{
    PlansThoughtsView view({thought(AgentThoughtPhase::plan, QStringLiteral("Plan"))}, true, secondsAgo(12),
                           QStringLiteral("Reading"));
    view.resize(400, 500);
    view.show();
    thoughtsSettle();
    ASSERT_TRUE(view.isExpanded());

    // Sent as a mouse event far from the left end, to show that the header takes clicks along its
    // width; click() further down is the direct way. The point is worked out from the width, so it
    // stays inside the header.
    QTest::mouseClick(view.header(), Qt::LeftButton, {}, QPoint(view.header()->width() - 40, 5));
    EXPECT_FALSE(view.isExpanded());
    EXPECT_EQ(view.header()->chevronLabel()->property("symbol").toString(), QStringLiteral("chevron.right"));
    // The folded state flips at once, but the body may leave the screen later, so this waits. The
    // list and the live line are checked after it because a child is not visible while its parent
    // is hidden.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view.body()->isVisible(); }));
    EXPECT_FALSE(view.list()->isVisible());
    EXPECT_FALSE(view.liveStatusLabel()->isVisible());
    EXPECT_TRUE(view.header()->spinner()->isVisible());
    EXPECT_EQ(view.header()->statusLabel()->text(), QStringLiteral("Thinking for 12s"));

    view.header()->click();
    EXPECT_TRUE(view.isExpanded());
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.liveStatusLabel()->isVisible() && view.list()->isVisible(); }));
    // QWIDGETSIZE_MAX is Qt's value for no height limit. A smaller maximum left over from
    // unfolding would clip entries that arrive later.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.body()->maximumHeight() == QWIDGETSIZE_MAX; }));
}

TEST_F(PlansThoughtsViewTest, TheLiveLineIsRedrawnEachSecondOnlyWhileRunningUnfoldedAndShown)
{
    PlansThoughtsView view({}, true, secondsAgo(3), QString());
    // Attached before the view is first shown, so a redraw that came too early would be counted as
    // well.
    QSignalSpy redraws(&view, &PlansThoughtsView::liveLineRedrawn);
    // Not on screen yet: no schedule.
    EXPECT_FALSE(view.liveLineScheduled());
    clock().advance(3s);
    EXPECT_EQ(redraws.count(), 0);

    view.show();
    thoughtsSettle();
    EXPECT_TRUE(view.liveLineScheduled());
    // 999 ms and then 1 ms pin the period to exactly one second, counted from when the view was
    // shown.
    clock().advance(999ms);
    EXPECT_EQ(redraws.count(), 0);
    clock().advance(1ms);
    EXPECT_EQ(redraws.count(), 1);
    // Three seconds in a single step give three redraws, not one merged redraw: 1 + 3 = 4.
    clock().advance(3s);
    EXPECT_EQ(redraws.count(), 4);

    view.toggle();
    EXPECT_FALSE(view.liveLineScheduled());
    clock().advance(5s);
    EXPECT_EQ(redraws.count(), 4);

    // Unfolding starts a new period from that moment.
    clock().advance(400ms);
    view.toggle();
    EXPECT_TRUE(view.liveLineScheduled());
    clock().advance(999ms);
    EXPECT_EQ(redraws.count(), 4);
    clock().advance(1ms);
    EXPECT_EQ(redraws.count(), 5);

    // Hiding stops the schedule just as folding does, and showing the view again starts it without
    // any other call.
    view.hide();
    EXPECT_FALSE(view.liveLineScheduled());
    clock().advance(3s);
    EXPECT_EQ(redraws.count(), 5);
    view.show();
    thoughtsSettle();
    EXPECT_TRUE(view.liveLineScheduled());

    // The view is still shown and unfolded here, so the end of the run alone is enough to stop the
    // redraws.
    view.setRunning(false);
    EXPECT_FALSE(view.liveLineScheduled());
    clock().advance(3s);
    EXPECT_EQ(redraws.count(), 5);
}

TEST_F(PlansThoughtsViewTest, TheListStopsGrowingAt420PointsAndScrolls)
{
    QStringList lines;
    for (int i = 1; i <= 40; ++i)
        lines.append(QStringLiteral("line %1 of a long thought").arg(i));
    const QString longText = lines.join(u'\n');

    PlansThoughtsView view({thought(AgentThoughtPhase::diagnosis, QStringLiteral("short"))}, false, std::nullopt,
                           QString());
    view.resize(400, 900);
    view.show();
    thoughtsSettle();
    // A short log takes only the height it needs, and with nothing beyond it the scroll bar's
    // range is empty.
    const int shortHeight = view.list()->height();
    EXPECT_GT(shortHeight, 0);
    EXPECT_LT(shortHeight, 420);
    EXPECT_EQ(view.list()->verticalScrollBar()->maximum(), 0);

    const QString wrapping = QStringLiteral("a sentence long enough to wrap at this width ").repeated(4);
    view.setEntries({thought(AgentThoughtPhase::diagnosis, QStringLiteral("short")),
                     thought(AgentThoughtPhase::vision, wrapping),
                     thought(AgentThoughtPhase::diagnosis, longText)});
    thoughtsSettle();
    // The content is now taller than the limit: the list stops at 420 although the view is 900
    // high, and the rest goes into the scroll range.
    EXPECT_EQ(view.list()->height(), 420);
    EXPECT_GT(view.list()->verticalScrollBar()->maximum(), 0);

    // With the scroll bar taking its share, every text wraps at its card's real width
    // (measuring the list at the full width must not leave a text laid out wider), also
    // in a log that is full when first shown inside a host.
    QWidget host;
    // Declared after its host, so it is destroyed first. In the other order the host would delete
    // a child that lives on the stack.
    PlansThoughtsView full({thought(AgentThoughtPhase::vision, wrapping), thought(AgentThoughtPhase::diagnosis, longText)},
                           true, std::nullopt, QString(), &host);
    full.setGeometry(12, 12, 396, 560);
    host.resize(420, 584);
    host.show();
    thoughtsSettle();
    for (PlansThoughtsView* shown : {&view, &full}) {
        for (const PlansThoughtCard* each : shown->list()->cards()) {
            const SelectableTextLabel* text = each->textView();
            EXPECT_EQ(text->width(), each->contentsRect().width() - 16);
            // Fewer lines fit a wider text, so one measured before the scroll bar took its share
            // would be too low for its real width. Equality shows that the height was worked out
            // again for the width it has now.
            EXPECT_EQ(text->height(), text->heightForWidth(text->width()));
        }
    }
    // The card shows the whole text: none of it is cut off inside the card.
    const PlansThoughtCard* card = view.list()->cards().last();
    EXPECT_EQ(card->textView()->text(), longText);
    // The card may be taller than the list that shows it, because the limit applies to the list.
    EXPECT_GT(card->height(), 420);
    EXPECT_EQ(card->textView()->height(), card->textView()->heightForWidth(card->textView()->width()));
}

TEST_F(PlansThoughtsViewTest, FollowsTheEngine)
{
    AgentEngine engine;
    // Set before the view is fed, so the feed must pass on what the engine already holds and not
    // just later changes.
    engine.activity().setThoughtLog({thought(AgentThoughtPhase::situation, QStringLiteral("Asked for a CLI"))});
    PlansThoughtsView view({}, false, std::nullopt, QString());
    feedPlansThoughts(view, engine.live());
    view.show();
    thoughtsSettle();
    EXPECT_EQ(view.list()->cards().size(), 1);
    EXPECT_EQ(view.header()->statusLabel()->text(), QStringLiteral("Complete"));

    engine.activity().setThinkingStartedAt(clock().now());
    engine.runStatusLine().setRunning(true);
    engine.activity().setCompactLiveStatus(QStringLiteral("Writing main.py"));
    // The header and the live line follow the engine within the setter calls, without an event
    // pass. The start equals the clock's now, which gives the minimum of 1 s.
    EXPECT_EQ(view.header()->statusLabel()->text(), QStringLiteral("Thinking for 1s"));
    EXPECT_EQ(view.liveStatusLabel()->text(), QStringLiteral("Writing main.py"));
    EXPECT_TRUE(view.liveLineScheduled());

    // The engine's once-a-second counter redraws the header.
    clock().advance(4s);
    // The clock is moved first: the start is then 4 s back and agrees with the counter.
    engine.trace().setThoughtHeaderSeconds(4);
    EXPECT_EQ(view.header()->statusLabel()->text(), QStringLiteral("Thinking for 4s"));

    // Kept to show that a longer log adds a card and leaves this one in place.
    PlansThoughtCard* first = view.list()->cards().first();
    engine.activity().setThoughtLog(engine.live().thoughtLog()
                                + QList<AgentThoughtEntry>{thought(AgentThoughtPhase::plan, QStringLiteral("Three steps"))});
    // The cards follow at most once a frame.
    processEventsUntil([&] { return view.list()->cards().size() == 2; });
    ASSERT_EQ(view.list()->cards().size(), 2);
    EXPECT_EQ(view.list()->cards().first(), first);

    // A burst of thoughts in one pass shows them all, in order, and keeps the cards
    // already there.
    for (int i = 0; i < 3; ++i)
        engine.activity().appendThoughtEntry(thought(AgentThoughtPhase::tool, QStringLiteral("burst %1").arg(i)));
    // Two cards and three new ones make five. Waiting for the count, not a fixed time, leaves the
    // moment of the update to the view.
    processEventsUntil([&] { return view.list()->cards().size() == 5; });
    thoughtsSettle();
    const QList<PlansThoughtCard*> cards = view.list()->cards();
    ASSERT_EQ(cards.size(), 5);
    EXPECT_EQ(cards.first(), first);
    // The burst starts at index 2, behind the situation and plan cards.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(cards[2 + i]->textView()->text(), QStringLiteral("burst %1").arg(i));

    // Unlike the cards, the header and the schedule react to the end of the run at once.
    engine.runStatusLine().setRunning(false);
    EXPECT_EQ(view.header()->statusLabel()->text(), QStringLiteral("Complete"));
    EXPECT_FALSE(view.liveLineScheduled());
}

namespace {

// A long run's log: only the cards in and near view are built, and scrolling to the end
// builds the newest one, so a log that grows costs the same per line however long it is.
TEST_F(PlansThoughtsViewTest, ALongLogBuildsOnlyTheCardsNearView)
{
    // 300 entries are far more than fit into a list of at most 420 in height, so building them all
    // would show plainly in the number of cards.
    QList<AgentThoughtEntry> entries;
    for (int i = 0; i < 300; ++i)
        entries.append(thought(AgentThoughtPhase::tool, QStringLiteral("step %1 read a file").arg(i)));
    PlansThoughtsView view(entries, true, std::nullopt, QString());
    view.resize(480, 700);
    view.show();
    thoughtsSettle();

    EXPECT_EQ(view.list()->height(), 420);
    const QList<PlansThoughtCard*> first = view.list()->cards();
    ASSERT_FALSE(first.isEmpty());
    // A loose upper bound: it leaves room for cards built ahead of the view but fails long before
    // all 300 exist.
    EXPECT_LT(first.size(), 60);
    EXPECT_EQ(first.first()->textView()->text(), QStringLiteral("step 0 read a file"));

    QScrollBar* bar = view.list()->verticalScrollBar();
    // Jumps straight to the end, so the last cards must be built without those in between having
    // been scrolled past.
    bar->setValue(bar->maximum());
    thoughtsSettle();
    const QList<PlansThoughtCard*> last = view.list()->cards();
    ASSERT_FALSE(last.isEmpty());
    EXPECT_LT(last.size(), 60);
    EXPECT_EQ(last.last()->textView()->text(), QStringLiteral("step 299 read a file"));
    // The newest card ends at the bottom of the scrolled content, where the user sees it.
    const QPoint end = last.last()->mapTo(view.list()->viewport(), QPoint(0, last.last()->height()));
    // The card's bottom edge, in the viewport's coordinates, must lie below its top and no lower
    // than its height. A scroll range that is too short would push the edge out at the bottom, one
    // that is too long could move it above the top.
    EXPECT_LE(end.y(), view.list()->viewport()->height());
    EXPECT_GT(end.y(), 0);
}

} // namespace
