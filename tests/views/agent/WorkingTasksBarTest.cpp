/*
 * Checks the strip of working tasks at three levels: the WorkingTasksBarModel functions that
 * derive count and rows, the WorkingTasksBar widget over a real AgentEngine, and the pixels of the
 * chat column hosting it. Widget tests change state through the engine or LiveStateSeed, then run
 * the event loop, because the bar follows the engine on that pass and not at the call. Stops
 * travel the other way, from a button or stopRow to the engine's tasks. A pass can replace the row
 * views, so they are fetched again after the rows change.
 */
#include "views/agent/WorkingTasksBar.h"
#include "views/agent/WorkingTasksBarModel.h"

#include "app/EngineViewParts.h"
#include "views/ChatPanelTestFixture.h"
#include "services/engine/AgentEngine.h"
#include "services/jobs/AgentTaskManager.h"
#include "services/resources/WorkerPlatformLimits.h"
#include "support/AgentTaskRows.h"
#include "support/TestHome.h"
#include "theme/StudioTheme.h"
#include "views/agent/DerozuTaskRowView.h"
#include "views/chat/ChatTranscriptView.h"
#include "views/common/LineClampedLabel.h"
#include "views/workspace/AgentCenterView.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QSet>
#include <QTest>
#include <memory>
#include "support/LiveStateSeed.h"

namespace {

// A fresh id comes with each call, so tasks stay distinct even when their titles match.
DerozuActiveTask workingTask(const QString& title, DerozuTaskRunStatus status)
{
    return {QUuid::createUuid(), title, QStringLiteral("qwen3:8b"), QString(), status, false};
}

// maxWorkers is fixed at 16, the number the expected army labels below repeat.
JobProgressSnapshot hyperProgress(int active, int queued, QList<CoordinatorBar> bars = {})
{
    JobProgressSnapshot progress;
    progress.hyperModeActive = true;
    progress.activeWorkers = active;
    progress.queuedWorkers = queued;
    progress.maxWorkers = 16;
    progress.modelName = QStringLiteral("army-model");
    progress.coordinatorBars = std::move(bars);
    return progress;
}

QStringList titles(const QList<DerozuActiveTask>& rows)
{
    QStringList list;
    for (const DerozuActiveTask& row : rows)
        list.append(row.title);
    return list;
}

TEST(WorkingTasksBarModelTest, CountsTasksAndInHyperModeTheArmy)
{
    namespace Model = WorkingTasksBarModel;
    const QList<DerozuActiveTask> ended{workingTask("a", DerozuTaskRunStatus::done),
                                        workingTask("b", DerozuTaskRunStatus::failed),
                                        workingTask("c", DerozuTaskRunStatus::cancelled)};
    EXPECT_TRUE(Model::agentTasks(ended).isEmpty());
    EXPECT_EQ(Model::workingCount(Model::agentTasks(ended), JobProgressSnapshot()), 0);

    QList<DerozuActiveTask> mixed = ended;
    mixed.insert(1, workingTask("queued", DerozuTaskRunStatus::queued));
    mixed.append(workingTask("running", DerozuTaskRunStatus::running));
    EXPECT_EQ(titles(Model::agentTasks(mixed)), (QStringList{"queued", "running"}));

    QList<DerozuActiveTask> two, ten;
    // The first two tasks go to one list and the other eight to the second, which reaches ten once
    // the first is appended to it.
    for (int i = 0; i < 10; ++i)
        (i < 2 ? two : ten).append(workingTask(QString::number(i), DerozuTaskRunStatus::running));
    ten.append(two);
    // The count is the larger of the tasks and the army's active plus queued workers, not their
    // sum: 2 tasks against 5 + 3 give 8, and 10 tasks against the same 8 give 10.
    EXPECT_EQ(Model::workingCount(two, hyperProgress(5, 3)), 8);
    EXPECT_EQ(Model::workingCount(ten, hyperProgress(5, 3)), 10);
    EXPECT_EQ(Model::workingCount({}, hyperProgress(0, 1)), 1);
    // Off hyper mode the army's counts do not matter.
    JobProgressSnapshot off = hyperProgress(5, 3);
    off.hyperModeActive = false;
    EXPECT_EQ(Model::workingCount(two, off), 2);
    EXPECT_EQ(Model::countText(8), QStringLiteral("8 Working"));
}

TEST(WorkingTasksBarModelTest, CoordinatorRowsSkipFinishedBarsAndListedLabels)
{
    namespace Model = WorkingTasksBarModel;
    // This title equals the label of coord-2 below, so that bar adds no second row.
    const QList<DerozuActiveTask> tasks{workingTask("Node 2 · 8 workers", DerozuTaskRunStatus::running)};
    const JobProgressSnapshot progress = hyperProgress(
        4, 2,
        {{"root", "Root · 16 agents", 0.4, "3 merged · 4 live"},
         {"coord-1", "Node 1 · 8 workers", 1.0, "done"},     // finished
         {"coord-2", "Node 2 · 8 workers", 0.2, "a task"},    // a task's title
         {"coord-3", "Node 3 · 8 workers", 0.5, ""},          // no detail
         {"coord-4", "Root · 16 agents", 0.1, "again"},       // an earlier bar's label
         {"coord-5", "node 3 · 8 workers", 0.3, "case"},      // differs in case only
         {"coord-6", "Node 6 · 8 workers", 1.5, "past one"}, // finished
         {"coord-7", "Node 7 · 8 workers", std::nan(""), "unknown"}});

    // Tasks come first, then the bars in their own order. Root, coord-3 and coord-5 survive. A
    // fraction of 1 or more drops a bar, and so does NaN, for which every ordering comparison with
    // 1 is false.
    const QList<DerozuActiveTask> rows = Model::displayRows(tasks, progress);
    EXPECT_EQ(titles(rows), (QStringList{"Node 2 · 8 workers", "Root · 16 agents", "Node 3 · 8 workers",
                                         "node 3 · 8 workers"}));
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], tasks[0]);
    const DerozuActiveTask& root = rows[1];
    EXPECT_EQ(root.subStatus, QStringLiteral("3 merged · 4 live"));
    EXPECT_EQ(root.modelName, QStringLiteral("army-model"));
    EXPECT_EQ(root.status, DerozuTaskRunStatus::running);
    EXPECT_FALSE(root.isForeground);
    // An empty detail falls back to the army label, built from 4 active, 0 done, 16 at most and 2
    // queued.
    EXPECT_EQ(rows[2].subStatus, WorkerPlatformLimits::liveArmyLabel(4, 0, 16, 2, false));

    // Synthetic rows are new on each derivation; task rows keep their ids.
    const QList<DerozuActiveTask> again = Model::displayRows(tasks, progress);
    EXPECT_EQ(again[0].id, rows[0].id);
    QSet<QUuid> ids;
    for (const DerozuActiveTask& row : rows + again)
        ids.insert(row.id);
    // One task id shared by both derivations plus three new ids in each makes 7. A group row
    // therefore can't be followed from one derivation to the next by its id.
    EXPECT_EQ(ids.size(), 1 + 3 + 3);

    // No hyper mode: the bars are not rows.
    JobProgressSnapshot off = progress;
    off.hyperModeActive = false;
    EXPECT_EQ(Model::displayRows(tasks, off), tasks);
}

TEST(WorkingTasksBarModelTest, CoordinatorSubStatusFallsBackToTheArmyLabel)
{
    const CoordinatorBar bar{"coord-1", "Node 1", 0.0, ""};
    // Nothing active, completed or done yet: the arming form.
    JobProgressSnapshot progress = hyperProgress(0, 5);
    // Five queued workers do not end arming; the 16 is maxWorkers.
    EXPECT_EQ(WorkingTasksBarModel::coordinatorSubStatus(bar, progress), QStringLiteral("Arming · 0/16"));

    // Slices done count before completed workers; a completed worker ends arming.
    progress.activeWorkers = 0;
    progress.completedWorkers = 2;
    // The 9 slices win over the 2 completed workers while this optional holds a value. Once it is
    // reset below, the 2 is used.
    progress.logicalSlicesDone = 9;
    EXPECT_EQ(WorkingTasksBarModel::coordinatorSubStatus(bar, progress),
              WorkerPlatformLimits::liveArmyLabel(0, 9, 16, 5, false));
    progress.logicalSlicesDone.reset();
    EXPECT_EQ(WorkingTasksBarModel::coordinatorSubStatus(bar, progress),
              WorkerPlatformLimits::liveArmyLabel(0, 2, 16, 5, false));
}

// The strip over a host, driven by the real engine.
class WorkingTasksBarTest : public TestHomeFixture {
protected:
    // Declared first and so destroyed last: the host goes before it and takes the bar, its child,
    // along while the engine still exists.
    AgentEngine engine;
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
    WorkingTasksBar* bar = new WorkingTasksBar(engine.live(), engine.runs(), host.get());

    void SetUp() override
    {
        // A child widget counts as visible only while its parent is shown, so the isVisible checks
        // on the bar need the host up first.
        host->resize(640, 480);
        host->show();
    }

    // Registers tasks with the engine's registry and has the engine publish them.
    QList<QUuid> registerTasks(const QList<DerozuTaskRunStatus>& states)
    {
        // The ids come back in the order of the states; the tests pair ids[1] with the title Task
        // 2.
        const QList<QUuid> ids = registerAgentTasks(engine, states);
        engine.runStatusLine().setRunning(true);
        // The bar follows the engine's tasks once per pass of the event loop.
        QCoreApplication::processEvents();
        return ids;
    }

    // Searches the views of the moment and gives the first with this title, or null. The pointer
    // is good until the rows are rebuilt, so look it up again after that.
    DerozuTaskRowView* rowTitled(const QString& title) const
    {
        for (DerozuTaskRowView* row : bar->rowViews()) {
            if (row->task().title == title)
                return row;
        }
        return nullptr;
    }
};

TEST_F(WorkingTasksBarTest, DrawnOnlyWhileSomethingWorks)
{
    EXPECT_FALSE(bar->isVisible());
    // A task that has ended is in the list but counts for nothing, so the strip stays hidden.
    LiveStateSeed(engine.live()).setWorkingTasks({workingTask("done", DerozuTaskRunStatus::done)});
    QCoreApplication::processEvents();
    EXPECT_FALSE(bar->isVisible());

    registerTasks({DerozuTaskRunStatus::running, DerozuTaskRunStatus::queued, DerozuTaskRunStatus::done});
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->isExpanded());
    EXPECT_EQ(bar->headerCountLabel()->text(), QStringLiteral("2 Working"));
    ASSERT_EQ(bar->rowViews().size(), 2);
    for (DerozuTaskRowView* row : bar->rowViews())
        EXPECT_TRUE(row->isCompact());

    // Hyper mode with no task: the army's rows; every bar finished leaves an empty card.
    LiveStateSeed(engine.live()).setWorkingTasks({});
    QCoreApplication::processEvents();
    // Count and rows come from different numbers: 3 active workers make the header, one unfinished
    // bar makes the single row. When that bar reaches 1.0 the row goes, but the 3 workers keep the
    // strip up.
    engine.progress().setJobProgress(hyperProgress(3, 0, {{"coord-1", "Node 1", 0.5, "live"}}));
    QCoreApplication::processEvents();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->headerCountLabel()->text(), QStringLiteral("3 Working"));
    ASSERT_EQ(bar->rowViews().size(), 1);
    engine.progress().setJobProgress(hyperProgress(3, 0, {{"coord-1", "Node 1", 1.0, "done"}}));
    QCoreApplication::processEvents();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->rowViews().isEmpty());
    engine.progress().setJobProgress(JobProgressSnapshot());
    QCoreApplication::processEvents();
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(WorkingTasksBarTest, StepsThatChangeOnlyTextsKeepTheRowsAndShowTheNewTexts)
{
    DerozuActiveTask first = workingTask("Task 1", DerozuTaskRunStatus::running);
    DerozuActiveTask second = workingTask("Task 2", DerozuTaskRunStatus::running);
    first.subStatus = QStringLiteral("Step 1/128");
    second.subStatus = QStringLiteral("Reading a.txt");
    LiveStateSeed(engine.live()).setWorkingTasks({first, second});
    QCoreApplication::processEvents();
    // Kept to compare pointers: a rebuilt row would fail the loop below even if it showed the same
    // texts.
    const QList<DerozuTaskRowView*> rows = bar->rowViews();
    ASSERT_EQ(rows.size(), 2);

    for (int step = 2; step <= 5; ++step) {
        first.subStatus = QStringLiteral("Step %1/128").arg(step);
        LiveStateSeed(engine.live()).setWorkingTasks({first, second});
        QCoreApplication::processEvents();
        // An assertion, since the loop goes on to dereference the old pointers, which could be
        // dangling had the rows been replaced.
        ASSERT_EQ(bar->rowViews(), rows) << "step " << step;
        ASSERT_NE(rows[0]->inlineSubStatusLabel(), nullptr);
        EXPECT_EQ(rows[0]->inlineSubStatusLabel()->text(), first.subStatus);
        EXPECT_EQ(rows[1]->inlineSubStatusLabel()->text(), second.subStatus);
    }

    // Another order, or a row that needs other parts, is drawn anew, in the new order.
    LiveStateSeed(engine.live()).setWorkingTasks({second, first});
    QCoreApplication::processEvents();
    ASSERT_EQ(bar->rowViews().size(), 2);
    EXPECT_EQ(bar->rowViews()[0]->task(), second);
    EXPECT_EQ(bar->rowViews()[1]->task(), first);
    // An empty subStatus means no label at all instead of a blank one, so the row needs different
    // parts and is rebuilt.
    second.subStatus.clear();
    LiveStateSeed(engine.live()).setWorkingTasks({second, first});
    QCoreApplication::processEvents();
    ASSERT_EQ(bar->rowViews().size(), 2);
    EXPECT_EQ(bar->rowViews()[0]->inlineSubStatusLabel(), nullptr);
    EXPECT_EQ(bar->rowViews()[1]->inlineSubStatusLabel()->text(), first.subStatus);
}

TEST_F(WorkingTasksBarTest, StopsReachTheEngine)
{
    const QList<QUuid> ids = registerTasks({DerozuTaskRunStatus::running, DerozuTaskRunStatus::queued});
    // Adds a group row, Node 1, beside the two task rows; no registered task stands behind it.
    engine.progress().setJobProgress(hyperProgress(1, 0, {{"coord-1", "Node 1", 0.5, "live"}}));
    QCoreApplication::processEvents();
    // A marker text: it must survive the group's Stop, and Stop all replaces it.
    engine.runStatusLine().post(StatusSource::run, QStringLiteral("Working"));

    // A worker-group row's Stop does nothing.
    DerozuTaskRowView* group = rowTitled(QStringLiteral("Node 1"));
    ASSERT_NE(group, nullptr);
    ASSERT_NE(group->stopButton(), nullptr);
    QTest::mouseClick(group->stopButton(), Qt::LeftButton);
    EXPECT_EQ(engine.live().statusLine(), QStringLiteral("Working"));
    EXPECT_EQ(engine.taskManager().task(ids[0])->status, DerozuTaskRunStatus::running);
    EXPECT_EQ(engine.taskManager().task(ids[1])->status, DerozuTaskRunStatus::queued);

    // A queued task's Stop stops that task alone; its row goes with the engine's change.
    DerozuTaskRowView* queued = rowTitled(QStringLiteral("Task 2"));
    ASSERT_NE(queued, nullptr);
    QTest::mouseClick(queued->stopButton(), Qt::LeftButton);
    EXPECT_EQ(engine.taskManager().task(ids[1])->status, DerozuTaskRunStatus::cancelled);
    EXPECT_EQ(engine.taskManager().task(ids[0])->status, DerozuTaskRunStatus::running);
    QCoreApplication::processEvents(); // the rows follow the engine's change, the pressed one is deleted later
    EXPECT_EQ(rowTitled(QStringLiteral("Task 2")), nullptr);

    // A row whose task ended meanwhile is ignored.
    bar->stopRow(ids[1]);
    // The cancelled task has no row left to click, so stopRow was called directly with its id; the
    // other task must run on.
    EXPECT_EQ(engine.taskManager().task(ids[0])->status, DerozuTaskRunStatus::running);

    QTest::mouseClick(bar->stopAllButton(), Qt::LeftButton);
    EXPECT_EQ(engine.live().statusLine(), QStringLiteral("Stopped — press ↩ to send"));
    EXPECT_EQ(engine.taskManager().task(ids[0])->status, DerozuTaskRunStatus::cancelled);
}

TEST_F(WorkingTasksBarTest, FoldedStateOutlivesACountOfZero)
{
    registerTasks({DerozuTaskRunStatus::running});
    EXPECT_TRUE(bar->card()->isVisible());
    EXPECT_FALSE(bar->pillButton()->isVisible());

    QTest::mouseClick(bar->collapseButton(), Qt::LeftButton);
    EXPECT_FALSE(bar->isExpanded());
    EXPECT_TRUE(bar->pillButton()->isVisible());
    EXPECT_FALSE(bar->card()->isVisible());

    // A count of zero hides the whole strip. The folded state is held apart from that, so the pill
    // and not the card returns with the next tasks.
    LiveStateSeed(engine.live()).setWorkingTasks({});

    QCoreApplication::processEvents();
    EXPECT_FALSE(bar->isVisible());
    registerTasks({DerozuTaskRunStatus::running, DerozuTaskRunStatus::running, DerozuTaskRunStatus::queued});
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(bar->isExpanded());
    EXPECT_TRUE(bar->pillButton()->isVisible());
    // The pill counts queued tasks too: two running and one queued make 3.
    EXPECT_TRUE(bar->pillButton()->findChild<QLabel*>()->text() == QStringLiteral("3 Working"));

    QTest::mouseClick(bar->pillButton(), Qt::LeftButton);
    EXPECT_TRUE(bar->isExpanded());
    EXPECT_TRUE(bar->card()->isVisible());
}

// The strip as the agent column shows it, checked on the grabbed pixels of the chat
// column that hosts it.
class WorkingTasksBarScreenshotTest : public ChatPanelTest {
protected:
    std::unique_ptr<AgentCenterView> column =
        std::make_unique<AgentCenterView>(EngineViewParts::of(engine), workspace, registry, prefs);

    QImage grab()
    {
        // The same size for each picture lets pixels be compared by position. The event pass lets
        // the bar take up a state seeded just before the call.
        column->resize(900, 640);
        column->show();
        QCoreApplication::processEvents();
        return column->chatColumn()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    }
};

TEST_F(WorkingTasksBarScreenshotTest, CardSitsInTheBottomTrailingCornerAndVanishesAtZero)
{
    // Taken before any task is seeded; the background colour, the untouched pixel and the final
    // comparison all refer to it.
    const QImage empty = grab();
    const QRgb background = empty.pixel(empty.width() / 2, empty.height() - 40);

    LiveStateSeed(engine.live()).setWorkingTasks({workingTask("Build the login screen", DerozuTaskRunStatus::running),
                                   workingTask("Write the tests", DerozuTaskRunStatus::queued)});
    const QImage shot = grab();
    // The card's geometry is in its parent's coordinates, so this must hold before it can be used
    // on a picture of the chat column.
    ASSERT_EQ(column->workingTasksBar()->parentWidget(), column->chatColumn());
    const QRect card = column->workingTasksBar()->geometry();
    // QRect::right() is the last pixel inside, hence the + 1: in a column 600 wide the card's
    // right() is 585. The picture's width counts device pixels, so this presumes a pixel ratio of
    // 1.
    EXPECT_EQ(card.right() + 1, shot.width() - 14);
    // Over the transcript, 12 points above the composer's deck, which it leaves free.
    const QWidget* transcript = column->transcript();
    // Maps the transcript's lower edge into the column's coordinates. A deckTop of 500 would put
    // the card's bottom() at 487.
    const int deckTop = transcript->mapTo(column->chatColumn(), QPoint(0, transcript->height())).y();
    EXPECT_EQ(card.bottom() + 1, deckTop - 12);
    EXPECT_GE(card.width(), 280);
    EXPECT_LE(card.width(), 360);

    // Inside the card's edges: the panel colour over the column, not the column (the
    // card is 96 % opaque).
    const QColor inside = shot.pixelColor(card.right() - 2, card.center().y());
    const QColor panel = StudioTheme::panel();
    // At 96 % opacity the column behind can shift a channel by at most 0.04 × 255, about 10, which
    // is the tolerance.
    EXPECT_NEAR(inside.red(), panel.red(), 10);
    EXPECT_NEAR(inside.green(), panel.green(), 10);
    EXPECT_NEAR(inside.blue(), panel.blue(), 10);
    EXPECT_NE(shot.pixel(card.right() - 2, card.center().y()), background);
    // Left of the card the column shows untouched, well clear of the shadow.
    const QPoint clear(card.left() - 20, card.center().y());
    EXPECT_EQ(shot.pixel(clear), empty.pixel(clear));

    LiveStateSeed(engine.live()).setWorkingTasks({});
    const QImage gone = grab();
    // The whole picture is compared, so a leftover of the card or its shadow anywhere in the
    // column fails.
    EXPECT_EQ(gone, empty);
}

} // namespace
