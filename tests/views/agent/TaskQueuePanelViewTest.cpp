/*
 * Drives the to-do panel from both sides and checks what its rows, badge, empty text, menu and add
 * sheet show. The fixture gives each test its own queue, a clock that the test moves by hand and a
 * log of callbacks. Changes travel from the queue to the panel, which has already redrawn when the
 * changing call returns. Clicks travel the other way, as callbacks: panels from makePanel just log
 * them, so the queue stays as it was, while the last test feeds them back into the queue. Row
 * contents can therefore be checked at once, but positions and painting need a shown panel and a
 * few rounds of events first.
 */
#include "support/TestClock.h"
#include "support/TestHome.h"

#include "services/jobs/UserTaskQueue.h"
#include "theme/StudioIcons.h"
#include "theme/StudioTheme.h"
#include "views/agent/TaskQueuePanelView.h"
#include "views/agent/TaskQueuePanelViewAddSheet.h"
#include "views/agent/TaskQueuePanelViewModel.h"
#include "views/agent/TaskQueuePanelViewRow.h"
#include "views/common/LineClampedLabel.h"
#include "views/common/PlainButton.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {

// Handling one event can post another, such as a layout request after a show, so a single pass may
// leave geometry unfinished. The fixed count of five keeps a running animation from holding the
// test here for ever.
void todoPanelSettle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// Holds what the panel asked its owner to do, in call order within each list. Calls of different
// kinds go to separate lists, so their order relative to each other is not kept. Assigning an
// empty value clears the whole log between cases.
struct TodoCallLog {
    QList<QUuid> cancelled;
    QList<QUuid> deleted;
    QList<QPair<QUuid, UserTaskPriority>> priorities;
    QList<QPair<QString, UserTaskPriority>> added;
    QList<QUuid> retried;
};

class TaskQueuePanelViewTest : public TestHomeFixture {
protected:
    // Declared before the queue, so the test clock is in place before the queue is built and is
    // taken down after the queue is destroyed. Keep this order.
    TestClock::Scope clockScope;
    UserTaskQueue queue;
    TodoCallLog calls;

    TestClock& clock() { return clockScope.clock(); }

    // Builds a panel on the fixture's queue and shows it, because isVisible() is false for any
    // widget whose window is not shown. The callbacks capture the fixture and do nothing but log,
    // so rows and buttons fetched by a test are not redrawn away by its own clicks. The panel must
    // be destroyed before the fixture, which holds when it is a local of the test body.
    std::unique_ptr<TaskQueuePanelView> makePanel(bool embedded, bool withRetry = true)
    {
        // Stays empty when withRetry is false, which stands for an owner that offers no retry; the
        // panel must then leave the button out.
        TaskQueuePanelView::IdAction retry;
        if (withRetry)
            retry = [this](const QUuid& id) { calls.retried.append(id); };
        auto panel = std::make_unique<TaskQueuePanelView>(
            queue, embedded, [this](const QUuid& id) { calls.cancelled.append(id); },
            [this](const QUuid& id) { calls.deleted.append(id); },
            [this](const QUuid& id, UserTaskPriority priority) { calls.priorities.append({id, priority}); },
            [this](const QString& title, UserTaskPriority priority) { calls.added.append({title, priority}); },
            retry);
        panel->resize(420, 700);
        panel->show();
        todoPanelSettle();
        return panel;
    }

    // Adds the item as the queue does and then moves it to the wanted status through the queue's
    // own calls, so the panel sees the same kinds of change as in use. Completed, cancelled and
    // failed are reached straight from the added state, without running first.
    UserTaskItem addWithStatus(const QString& title, UserTaskPriority priority, UserTaskStatus status)
    {
        const UserTaskItem item = queue.add(title, priority);
        // There is no default branch: a status added to the enum later would leave the item as it
        // was added until it gets a case here.
        switch (status) {
        case UserTaskStatus::pending:
            break;
        case UserTaskStatus::running:
            queue.markRunning(item.id);
            break;
        case UserTaskStatus::completed:
            queue.markCompleted(item.id);
            break;
        case UserTaskStatus::cancelled:
            queue.cancel(item.id);
            break;
        case UserTaskStatus::failed:
            queue.markFailed(item.id);
            break;
        }
        // This copy was taken before the status change, so its status field may be out of date.
        // Callers should rely on its id and read the current status from the queue.
        return item;
    }
};

QList<QUuid> todoIds(const QList<UserTaskItem>& items)
{
    QList<QUuid> ids;
    for (const UserTaskItem& item : items)
        ids.append(item.id);
    return ids;
}

QList<QUuid> todoRowIds(const TaskQueuePanelView& panel)
{
    QList<QUuid> ids;
    for (const TaskQueuePanelViewRow* row : panel.rowViews())
        ids.append(row->item().id);
    return ids;
}

// Rows of the panel's list sit one above the other, in the list's order.
bool todoRowsStackDownwards(const TaskQueuePanelView& panel)
{
    // Starts at -1 so that a first row at y = 0 passes. Each later row must be strictly lower:
    // tops of 0, 40, 40 fail at the third row, which catches rows that were never laid out and
    // share one position. An empty list passes, so callers check the row count or ids as well.
    int top = -1;
    for (const TaskQueuePanelViewRow* row : panel.rowViews()) {
        if (row->y() <= top)
            return false;
        top = row->y();
    }
    return true;
}

} // namespace

// The items are one second apart and mix statuses and priorities, so neither insertion order nor
// priority alone gives the expected result. The running item comes first although it has low
// priority and was added third, and the high pending one follows although it was added fourth.
TEST_F(TaskQueuePanelViewTest, RowsAreTheQueuesDisplayItemsInItsOrder)
{
    addWithStatus(QStringLiteral("pending low"), UserTaskPriority::low, UserTaskStatus::pending);
    clock().advance(1s);
    addWithStatus(QStringLiteral("failed high"), UserTaskPriority::high, UserTaskStatus::failed);
    clock().advance(1s);
    const UserTaskItem running = addWithStatus(QStringLiteral("running low"), UserTaskPriority::low,
                                               UserTaskStatus::running);
    clock().advance(1s);
    const UserTaskItem pendingHigh = addWithStatus(QStringLiteral("pending high"), UserTaskPriority::high,
                                                   UserTaskStatus::pending);
    clock().advance(1s);
    addWithStatus(QStringLiteral("done normal"), UserTaskPriority::normal, UserTaskStatus::completed);

    auto panel = makePanel(false);
    // Stops the test on a mismatch, because the next lines index into the rows.
    ASSERT_EQ(todoRowIds(*panel), todoIds(queue.displayItems()));
    EXPECT_EQ(panel->rowViews().first()->item().id, running.id);
    EXPECT_EQ(panel->rowViews().at(1)->item().id, pendingHigh.id);
    EXPECT_TRUE(todoRowsStackDownwards(*panel));

    // Every change the queue publishes is drawn in its new order, rows included.
    queue.setPriority(pendingHigh.id, UserTaskPriority::low);
    // The completed item is only a few seconds old by the test clock, so it keeps its row and the
    // count stays at five.
    queue.markCompleted(running.id);
    // The ids would already be right without this, but the row positions checked below depend on
    // the layout having run.
    todoPanelSettle();
    EXPECT_EQ(todoRowIds(*panel), todoIds(queue.displayItems()));
    EXPECT_TRUE(todoRowsStackDownwards(*panel));
    EXPECT_EQ(panel->rowViews().size(), 5);
}

// The window is counted from when the item was added, not from when it finished. Here the item
// finishes at 10 s and is gone at 121 s, only 111 s after finishing. The cases further down fix
// the limit: an item finished at an age of 121 s leaves at once, and at exactly 120 s it is
// already outside.
TEST_F(TaskQueuePanelViewTest, AFinishedToDoLeavesAtTheFirstRedrawAfterItsWindow)
{
    const UserTaskItem item = addWithStatus(QStringLiteral("Ship it"), UserTaskPriority::normal,
                                            UserTaskStatus::pending);
    auto panel = makePanel(false);
    clock().advance(10s);
    queue.markCompleted(item.id);
    // No events are processed between the status change and this check, so it also proves that the
    // redraw happens inside the queue's call.
    ASSERT_EQ(panel->rowViews().size(), 1);
    EXPECT_TRUE(panel->rowViews().first()->titleLabel()->font().strikeOut());

    // Past the window nothing changes by itself: the panel has no timer.
    clock().advance(111s);
    // Gives any pending timer or posted redraw its chance to run, so that the row still being
    // there means something.
    todoPanelSettle();
    EXPECT_EQ(panel->rowViews().size(), 1);
    panel->redraw();
    EXPECT_TRUE(panel->rowViews().isEmpty());
    EXPECT_TRUE(panel->emptyLabel()->isVisible());
    EXPECT_EQ(panel->emptyLabel()->text(), QStringLiteral("No to-dos — tap Add Task or say “add task …”"));
    EXPECT_FALSE(panel->countBadge()->isVisible());

    // One that finishes after its window leaves the moment its status changes.
    const UserTaskItem late = addWithStatus(QStringLiteral("Slow"), UserTaskPriority::normal, UserTaskStatus::running);
    EXPECT_EQ(panel->rowViews().size(), 1);
    clock().advance(121s);
    queue.cancel(late.id);
    EXPECT_TRUE(panel->rowViews().isEmpty());

    // A change of the panel's own state redraws it too.
    addWithStatus(QStringLiteral("Quick"), UserTaskPriority::low, UserTaskStatus::completed);
    EXPECT_EQ(panel->rowViews().size(), 1);
    // Exactly 120 s after the item was added, which makes this the boundary case: a row kept while
    // its age is "at most 120 s" would fail below.
    clock().advance(120s);
    // Opening the sheet does not touch the queue, so the row can vanish only through the redraw
    // that comes with the panel's own change.
    panel->openAddSheet();
    EXPECT_TRUE(panel->rowViews().isEmpty());
}

// Open means pending, running or failed: a failed to-do still wants attention, while completed and
// cancelled ones keep a row for a time without being counted. Of the four items below, the failed
// and the pending one give a badge of 2.
TEST_F(TaskQueuePanelViewTest, TheBadgeCountsOpenToDosOnly)
{
    auto panel = makePanel(false);
    EXPECT_FALSE(panel->countBadge()->isVisible());
    EXPECT_TRUE(panel->emptyLabel()->isVisible());

    addWithStatus(QStringLiteral("a"), UserTaskPriority::normal, UserTaskStatus::completed);
    addWithStatus(QStringLiteral("b"), UserTaskPriority::normal, UserTaskStatus::cancelled);
    addWithStatus(QStringLiteral("c"), UserTaskPriority::normal, UserTaskStatus::failed);
    addWithStatus(QStringLiteral("d"), UserTaskPriority::normal, UserTaskStatus::pending);
    EXPECT_EQ(panel->rowViews().size(), 4);
    EXPECT_TRUE(panel->countBadge()->isVisible());
    EXPECT_EQ(panel->countBadge()->text(), QStringLiteral("2"));
    EXPECT_FALSE(panel->emptyLabel()->isVisible());

    // Many open to-dos: a plain decimal number, no grouping.
    QList<UserTaskItem> many = queue.items();
    for (int i = 0; i < 1000; ++i)
        many.append({QUuid::createUuid(), QStringLiteral("more"), UserTaskPriority::low, UserTaskStatus::pending,
                     clock().now()});
    // Replaces the whole list in one change, so the panel redraws once instead of a thousand
    // times. The 2 open items plus 1000 new ones give 1002, and the 2 finished ones bring the rows
    // to 1004, as the clock has not moved.
    queue.setItems(many);
    EXPECT_EQ(panel->countBadge()->text(), QStringLiteral("1002"));
    EXPECT_EQ(panel->rowViews().size(), 1004);
    // One more to-do is one more row: nothing else is rebuilt.
    const QList<TaskQueuePanelViewRow*> before = panel->rowViews();
    queue.add(QStringLiteral("last"), UserTaskPriority::low);
    // Compares pointers, not contents: the same row widgets must still be in place. The new item
    // is low priority and pending, so it does not push in among the first three rows.
    EXPECT_EQ(panel->rowViews().mid(0, 3), before.mid(0, 3));
    EXPECT_EQ(panel->countBadge()->text(), QStringLiteral("1003"));
}

TEST_F(TaskQueuePanelViewTest, RowActionsFollowTheStatusAndReachTheOwner)
{
    struct Case {
        UserTaskStatus status;
        bool withRetry;
        // Whether the button must exist on the row. The same flag also decides whether its
        // callback is expected in the log.
        bool cancel, retry;
    };
    // Failed appears twice because retry depends on two things: the status and whether the owner
    // gave a retry callback. Cancel is offered just for pending and running.
    const Case cases[] = {
        {UserTaskStatus::pending, true, true, false},    {UserTaskStatus::running, true, true, false},
        {UserTaskStatus::completed, true, false, false}, {UserTaskStatus::cancelled, true, false, false},
        {UserTaskStatus::failed, true, false, true},     {UserTaskStatus::failed, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(toRaw(c.status) + (c.withRetry ? " with retry" : " without retry")));
        // The queue and the log belong to the fixture and live through the whole loop, so both are
        // emptied here; otherwise the single-row and single-call checks would count earlier cases.
        queue.setItems({});
        calls = {};
        const UserTaskItem item = addWithStatus(QStringLiteral("One"), UserTaskPriority::high, c.status);
        auto panel = makePanel(false, c.withRetry);
        ASSERT_EQ(panel->rowViews().size(), 1);
        // Stays usable through all the clicks below, because the logging callbacks leave the queue
        // alone and nothing redraws the row.
        TaskQueuePanelViewRow* row = panel->rowViews().first();
        ASSERT_NE(row->priorityBadge(), nullptr);
        EXPECT_EQ(row->priorityBadge()->text(), QStringLiteral("High"));
        EXPECT_EQ(row->priorityBadge()->toolTip(), QStringLiteral("High priority"));
        ASSERT_NE(row->priorityMenuButton(), nullptr);
        EXPECT_EQ(row->priorityMenuButton()->text(), QStringLiteral("Priority"));
        ASSERT_NE(row->deleteButton(), nullptr);
        // A button that does not apply is absent, not disabled, so the getter returns null and the
        // clicks below have to test for it first.
        EXPECT_EQ(row->cancelButton() != nullptr, c.cancel);
        EXPECT_EQ(row->retryButton() != nullptr, c.retry);
        EXPECT_EQ(row->titleLabel()->maxLines(), 3);

        if (row->cancelButton())
            QTest::mouseClick(row->cancelButton(), Qt::LeftButton);
        if (row->retryButton())
            QTest::mouseClick(row->retryButton(), Qt::LeftButton);
        QTest::mouseClick(row->deleteButton(), Qt::LeftButton);
        EXPECT_EQ(calls.cancelled, c.cancel ? QList<QUuid>{item.id} : QList<QUuid>{});
        EXPECT_EQ(calls.retried, c.retry ? QList<QUuid>{item.id} : QList<QUuid>{});
        EXPECT_EQ(calls.deleted, QList<QUuid>{item.id});
        // The panel itself changes nothing.
        EXPECT_EQ(queue.items().size(), 1);
        // Even after cancel, retry and delete were clicked the item keeps its status: the panel
        // only asks, and the owner decides.
        EXPECT_EQ(queue.items().first().status, c.status);
    }
}

TEST_F(TaskQueuePanelViewTest, ThePriorityMenuOffersAllThreeAndCallsBackForTheCurrentOneToo)
{
    const UserTaskItem item = addWithStatus(QStringLiteral("One"), UserTaskPriority::normal, UserTaskStatus::pending);
    auto panel = makePanel(false);
    QMenu* menu = panel->rowViews().first()->priorityMenu();
    ASSERT_NE(menu, nullptr);
    // The actions can be kept across both triggers because the logging callback does not change
    // the queue, so the menu is not rebuilt in between.
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("High"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Normal"));
    EXPECT_EQ(actions[2]->text(), QStringLiteral("Low"));
    for (QAction* action : actions)
        EXPECT_FALSE(action->isCheckable());

    // The item already has normal priority, yet the choice is still reported. Skipping a change
    // that makes no difference is left to the owner.
    actions[1]->trigger();
    actions[2]->trigger();
    const QList<QPair<QUuid, UserTaskPriority>> expected{{item.id, UserTaskPriority::normal},
                                                         {item.id, UserTaskPriority::low}};
    EXPECT_EQ(calls.priorities, expected);
}

// Covers what sets the embedded form apart: rows without badge or buttons, titles of two lines
// instead of three, and a chevron that folds the list. Failed and pending are used because those
// are the statuses that would get retry and cancel buttons in the standalone form.
TEST_F(TaskQueuePanelViewTest, TheEmbeddedFormHasNoRowActionsAndFolds)
{
    addWithStatus(QStringLiteral("Failed one"), UserTaskPriority::high, UserTaskStatus::failed);
    addWithStatus(QStringLiteral("Pending one"), UserTaskPriority::high, UserTaskStatus::pending);
    auto panel = makePanel(true);
    ASSERT_EQ(panel->rowViews().size(), 2);
    for (TaskQueuePanelViewRow* row : panel->rowViews()) {
        EXPECT_EQ(row->priorityBadge(), nullptr);
        EXPECT_EQ(row->priorityMenuButton(), nullptr);
        EXPECT_EQ(row->cancelButton(), nullptr);
        EXPECT_EQ(row->retryButton(), nullptr);
        EXPECT_EQ(row->deleteButton(), nullptr);
        EXPECT_EQ(row->titleLabel()->maxLines(), 2);
    }
    ASSERT_NE(panel->chevronButton(), nullptr);
    QTest::mouseClick(panel->chevronButton(), Qt::LeftButton);
    EXPECT_FALSE(panel->isExpanded());
    for (TaskQueuePanelViewRow* row : panel->rowViews())
        EXPECT_FALSE(row->isVisible());
    // A new to-do arriving while folded stays folded away, and so does the empty text.
    queue.add(QStringLiteral("New"), UserTaskPriority::low);
    // The rows are fetched again since the added item has brought a new one, and that one must
    // start out hidden too.
    for (TaskQueuePanelViewRow* row : panel->rowViews())
        EXPECT_FALSE(row->isVisible());
    queue.setItems({});
    EXPECT_FALSE(panel->emptyLabel()->isVisible());
    // isHidden() asks whether the badge itself was hidden, while isVisible() would also be false
    // merely because a parent is hidden.
    EXPECT_TRUE(panel->countBadge()->isHidden());

    QTest::mouseClick(panel->chevronButton(), Qt::LeftButton);
    EXPECT_TRUE(panel->isExpanded());
    // The queue was emptied while folded, so unfolding has to show the empty text and not the list
    // as it was before.
    EXPECT_TRUE(panel->emptyLabel()->isVisible());

    // The standalone form always shows its list.
    auto standalone = makePanel(false);
    EXPECT_EQ(standalone->chevronButton(), nullptr);
}

TEST_F(TaskQueuePanelViewTest, StatusesAreDrawnByTheirSymbolColourAndStrike)
{
    namespace Rules = TaskQueuePanelViewModel;
    const UserTaskStatus statuses[] = {UserTaskStatus::pending, UserTaskStatus::running, UserTaskStatus::completed,
                                       UserTaskStatus::cancelled, UserTaskStatus::failed};
    // One item per status, with equal priority and no time between them, so status is what tells
    // the rows apart. The raw status name is the title, which makes it the trace text when a check
    // fails.
    for (UserTaskStatus status : statuses)
        addWithStatus(toRaw(status), UserTaskPriority::normal, status);
    auto panel = makePanel(false);
    for (TaskQueuePanelViewRow* row : panel->rowViews()) {
        // The expected look comes from the same rules the row should use, so this checks that the
        // row applies them; the fixed numbers after the loop check the rules themselves.
        const Rules::StatusStyle style = Rules::statusStyle(row->item().status, false);
        SCOPED_TRACE(qPrintable(row->item().title));
        EXPECT_EQ(row->statusSymbol()->property("symbol").toString(), style.symbol);
        EXPECT_TRUE(StudioIcons::exists(style.symbol));
        EXPECT_EQ(row->titleLabel()->color(), style.titleColor);
        // Spelled out here instead of taken from the style. Failed is left out on purpose: its
        // title is not struck through, since the to-do is still open.
        const bool finished = row->item().status == UserTaskStatus::completed ||
                              row->item().status == UserTaskStatus::cancelled;
        EXPECT_EQ(row->titleLabel()->font().strikeOut(), finished);
        EXPECT_EQ(row->isPulsing(), row->item().status == UserTaskStatus::running);
    }
    // Muted at 0.65 multiplies the palette's own opacity.
    EXPECT_NEAR(Rules::statusStyle(UserTaskStatus::completed, true).titleColor.alphaF(), 0.55 * 0.65, 0.01);
    // The product above is about 0.358, and the tolerance leaves room for the rounding of a stored
    // alpha. The muted style also has the smaller symbol, 12 against 15.
    EXPECT_EQ(Rules::statusStyle(UserTaskStatus::pending, true).symbolSize, 12);
    EXPECT_EQ(Rules::statusStyle(UserTaskStatus::running, false).symbolSize, 15);

    // The pulse runs only while its row can be seen.
    TaskQueuePanelViewRow* running = panel->rowViews().first();
    // Guards the pointer taken above: it relies on the running item being sorted first.
    ASSERT_EQ(running->item().status, UserTaskStatus::running);
    panel->hide();
    EXPECT_FALSE(running->isPulsing());
    panel->show();
    todoPanelSettle();
    EXPECT_TRUE(running->isPulsing());
}

// Compares the list of statuses from top to bottom before and after a redraw, not the ids or
// texts. Starting from pending, pending, the steps give running, pending, then running, pending,
// pending, then running, pending again: three changes and so three animated redraws. The first
// build of the panel does not count.
TEST_F(TaskQueuePanelViewTest, TheListAnimatesOnlyWhenTheStatusSequenceChanges)
{
    const UserTaskItem a = addWithStatus(QStringLiteral("A"), UserTaskPriority::normal, UserTaskStatus::pending);
    const UserTaskItem b = addWithStatus(QStringLiteral("B"), UserTaskPriority::normal, UserTaskStatus::pending);
    auto panel = makePanel(false);
    EXPECT_EQ(panel->animatedRedraws(), 0);

    // Reordered among equal statuses, or renamed: no animation.
    queue.setPriority(b.id, UserTaskPriority::high);
    // Edits a copy and hands it back, as the queue publishes a change when the list is set. Index
    // 0 is still A here although B is now shown first: the priority changes the display order, not
    // the stored one.
    QList<UserTaskItem> renamed = queue.items();
    renamed[0].title = QStringLiteral("A, renamed");
    queue.setItems(renamed);
    EXPECT_EQ(panel->animatedRedraws(), 0);
    EXPECT_EQ(panel->rowViews().last()->titleLabel()->text(), QStringLiteral("A, renamed"));

    queue.markRunning(a.id);
    EXPECT_EQ(panel->animatedRedraws(), 1);
    queue.add(QStringLiteral("C"), UserTaskPriority::low);
    EXPECT_EQ(panel->animatedRedraws(), 2);
    queue.remove(b.id);
    EXPECT_EQ(panel->animatedRedraws(), 3);
    EXPECT_EQ(todoRowIds(*panel), todoIds(queue.displayItems()));
}

TEST_F(TaskQueuePanelViewTest, TheAddSheetTrimsTheEndsAndRefusesABlankTitle)
{
    auto panel = makePanel(false);
    QTest::mouseClick(panel->addTaskButton(), Qt::LeftButton);
    ASSERT_TRUE(panel->isAddSheetShown());
    // Kept past the closing of the sheet and used again below, so the panel must hide the sheet
    // and not delete it when it closes.
    TaskQueuePanelViewAddSheet* sheet = panel->addSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->titleField()->placeholderText(), QStringLiteral("What should DUZIVE do?"));
    EXPECT_TRUE(sheet->priorityButton(UserTaskPriority::normal)->isChecked());

    // Only white space and line breaks: refused, the sheet stays open as typed.
    sheet->titleField()->setPlainText(QStringLiteral("  \n\t \n"));
    QTest::mouseClick(sheet->addButton(), Qt::LeftButton);
    EXPECT_TRUE(calls.added.isEmpty());
    EXPECT_TRUE(panel->isAddSheetShown());
    EXPECT_TRUE(sheet->isVisible());
    // The text is compared in full, white space included, because a refusal must not trim or clear
    // what the user typed.
    EXPECT_EQ(sheet->titleText(), QStringLiteral("  \n\t \n"));

    sheet->titleField()->setPlainText(QStringLiteral("\n  Buy milk\n  and  eggs \n"));
    QTest::mouseClick(sheet->priorityButton(UserTaskPriority::high), Qt::LeftButton);
    QTest::mouseClick(sheet->addButton(), Qt::LeftButton);
    ASSERT_EQ(calls.added.size(), 1);
    // Trimming stops at both ends: the leading line break and spaces and the trailing space and
    // line break go, while the inner line break, its indent and the double space stay.
    EXPECT_EQ(calls.added.first().first, QStringLiteral("Buy milk\n  and  eggs"));
    EXPECT_EQ(calls.added.first().second, UserTaskPriority::high);
    EXPECT_FALSE(panel->isAddSheetShown());
    EXPECT_FALSE(sheet->isVisible());
    // The owner adds; the panel does not.
    EXPECT_TRUE(queue.items().isEmpty());
}

TEST_F(TaskQueuePanelViewTest, ReturnAddsShiftReturnBreaksTheLineAndReopeningResets)
{
    auto panel = makePanel(false);
    panel->openAddSheet();
    TaskQueuePanelViewAddSheet* sheet = panel->addSheet();
    // Typed keys are meant for the title field, as they would be after a user clicks into it.
    sheet->titleField()->setFocus();
    QTest::keyClicks(sheet->titleField(), QStringLiteral("First"));
    QTest::keyClick(sheet->titleField(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(sheet->titleField(), QStringLiteral("second"));
    QTest::mouseClick(sheet->priorityButton(UserTaskPriority::low), Qt::LeftButton);
    // Read from the panel while the sheet is still open, so typing and the priority choice reach
    // the panel's draft at once, not just when the title is added.
    EXPECT_EQ(panel->newTitle(), QStringLiteral("First\nsecond"));
    EXPECT_EQ(panel->newPriority(), UserTaskPriority::low);

    // Cancel keeps what was typed; "Add Task" clears it.
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(panel->isAddSheetShown());
    EXPECT_TRUE(calls.added.isEmpty());
    EXPECT_EQ(panel->newTitle(), QStringLiteral("First\nsecond"));
    QTest::mouseClick(panel->addTaskButton(), Qt::LeftButton);
    EXPECT_TRUE(panel->isAddSheetShown());
    // The same sheet object is shown again, so its field and its priority buttons have to be reset
    // along with the panel's draft; the old low choice must be unchecked too.
    EXPECT_EQ(sheet->titleText(), QString());
    EXPECT_EQ(panel->newPriority(), UserTaskPriority::normal);
    EXPECT_TRUE(sheet->priorityButton(UserTaskPriority::normal)->isChecked());
    EXPECT_FALSE(sheet->priorityButton(UserTaskPriority::low)->isChecked());

    QTest::keyClicks(sheet->titleField(), QStringLiteral("Third"));
    // Plain Return does the same as the add button and must not leave a line break in the title.
    QTest::keyClick(sheet->titleField(), Qt::Key_Return);
    ASSERT_EQ(calls.added.size(), 1);
    EXPECT_EQ(calls.added.first().first, QStringLiteral("Third"));
    EXPECT_EQ(calls.added.first().second, UserTaskPriority::normal);
    EXPECT_FALSE(panel->isAddSheetShown());

    // Escape is the platform's own dismissal.
    panel->openAddSheet();
    // Sent to the sheet and not to the title field. The panel has to notice this way of closing as
    // well, or it would go on reporting the sheet as shown.
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_FALSE(panel->isAddSheetShown());
}

TEST_F(TaskQueuePanelViewTest, TheStandaloneCardIsDrawnWithItsRoundedOutline)
{
    addWithStatus(QStringLiteral("Running with a longer title that may wrap onto a second line of the row"),
                  UserTaskPriority::high, UserTaskStatus::running);
    addWithStatus(QStringLiteral("Pending"), UserTaskPriority::normal, UserTaskStatus::pending);
    addWithStatus(QStringLiteral("Failed"), UserTaskPriority::low, UserTaskStatus::failed);
    addWithStatus(QStringLiteral("Done"), UserTaskPriority::normal, UserTaskStatus::completed);
    addWithStatus(QStringLiteral("Dropped"), UserTaskPriority::normal, UserTaskStatus::cancelled);
    // Over a magenta host, so that what lies outside the rounded card shows.
    QWidget host;
    host.setAutoFillBackground(true);
    QPalette hostColors = host.palette();
    hostColors.setColor(QPalette::Window, Qt::magenta);
    host.setPalette(hostColors);
    auto panel = makePanel(false);
    panel->setParent(&host);
    panel->move(0, 0);
    // setParent() hides a widget, so it has to be shown again even though makePanel() had already
    // done so.
    panel->show();
    ASSERT_TRUE(panel->hasHeightForWidth());
    // The height follows from the width because titles wrap, so the panel is given exactly the
    // height it asks for at 420. The host then takes the same size and shows magenta only where
    // the card does not paint.
    panel->resize(420, panel->heightForWidth(420));
    host.resize(panel->size());
    host.show();
    todoPanelSettle();
    const QImage image = host.grab().toImage();
    // Optional output for looking at by eye. Without the variable nothing is written, and the
    // checks below do not depend on it.
    if (const QByteArray dir = qgetenv("DUZIVE_SCREENSHOT_DIR"); !dir.isEmpty()) {
        image.save(QString::fromLocal8Bit(dir) + QStringLiteral("/todo-panel.png"));
        auto embedded = makePanel(true);
        embedded->resize(300, embedded->heightForWidth(300));
        embedded->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/todo-panel-embedded.png"));
    }
    // A long title takes the lines it needs (up to three) instead of being cut to one.
    EXPECT_GE(panel->rowViews().first()->titleLabel()->height(),
              2 * QFontMetrics(panel->rowViews().first()->titleLabel()->font()).lineSpacing());
    const qreal ratio = image.devicePixelRatio();
    // Turns widget coordinates into image pixels. On a display with ratio 2 the grabbed image is
    // twice as large, so x = 210 is read at pixel 420.
    const auto at = [&](int x, int y) { return image.pixelColor(int(x * ratio), int(y * ratio)); };
    // The corner lies outside the rounded card; the middle of the top edge is its outline
    // over the card's fill, and just inside it the fill alone.
    EXPECT_EQ(at(0, 0), QColor(Qt::magenta));
    // Three pixels below the top edge, at half the width: past the outline and still above the
    // rows' contents.
    const QColor fill = at(panel->width() / 2, 3);
    EXPECT_NE(at(panel->width() / 2, 0), fill);
    EXPECT_NE(at(panel->width() / 2, 0), QColor(Qt::magenta));
    // Compared channel by channel with a margin of 2 out of 255, as painting and blending can
    // round a colour slightly.
    const QColor expected = StudioTheme::chatToolBg();
    EXPECT_NEAR(fill.red(), expected.red(), 2);
    EXPECT_NEAR(fill.green(), expected.green(), 2);
    EXPECT_NEAR(fill.blue(), expected.blue(), 2);
    EXPECT_EQ(panel->rowViews().first()->x(), 12);
}

// The redraw may replace the row or take away the very button whose click is still being handled,
// so a pressed widget must live until its handler returns. Each step fetches the first row anew,
// because one taken before a callback may no longer be in the panel.
TEST_F(TaskQueuePanelViewTest, AnOwnerThatChangesTheQueueInsideTheClickIsRedrawnSafely)
{
    // The usual owner: each callback changes the queue at once, which redraws the panel
    // while the pressed button is still handling its click.
    queue.add(QStringLiteral("Do it"), UserTaskPriority::normal);
    TaskQueuePanelView panel(
        queue, false, [this](const QUuid& id) { queue.cancel(id); }, [this](const QUuid& id) { queue.remove(id); },
        [this](const QUuid& id, UserTaskPriority priority) { queue.setPriority(id, priority); },
        [this](const QString& title, UserTaskPriority priority) { queue.add(title, priority); },
        [this](const QUuid& id) { queue.requeue(id); });
    panel.resize(420, 400);
    panel.show();
    todoPanelSettle();

    QTest::mouseClick(panel.rowViews().first()->cancelButton(), Qt::LeftButton);
    todoPanelSettle();
    EXPECT_EQ(queue.items().first().status, UserTaskStatus::cancelled);
    // The cancelled item keeps its row because the clock has not moved, so it is redrawn in place
    // without its cancel button.
    ASSERT_EQ(panel.rowViews().size(), 1);
    EXPECT_EQ(panel.rowViews().first()->cancelButton(), nullptr);

    // The first action is High, so this changes the priority from normal while the menu's own
    // trigger is still running.
    panel.rowViews().first()->priorityMenu()->actions().first()->trigger();
    todoPanelSettle();
    EXPECT_EQ(panel.rowViews().first()->priorityBadge()->text(), QStringLiteral("High"));

    QTest::mouseClick(panel.rowViews().first()->deleteButton(), Qt::LeftButton);
    todoPanelSettle();
    EXPECT_TRUE(panel.rowViews().isEmpty());
    EXPECT_TRUE(queue.items().isEmpty());
}
