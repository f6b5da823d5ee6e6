#include "views/agent/LiveAgentActivityView.h"
#include "views/agent/LiveAgentActivityViewModel.h"

#include "services/engine/AgentEngine.h"
#include "services/jobs/AgentTaskManager.h"
#include "services/jobs/UserTaskQueue.h"
#include "support/AgentTaskRows.h"
#include "support/TestClock.h"
#include "support/TestHome.h"
#include "theme/StudioTheme.h"
#include "views/agent/DeepReasoningTimelineView.h"
#include "views/agent/DerozuTaskRowView.h"
#include "views/common/CopyToolbarButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <gtest/gtest.h>
#include <memory>
#include "support/LiveStateSeed.h"

namespace {

namespace ActivityModel = LiveAgentActivityViewModel;

AgentTraceEvent activityTrace(const QString& title)
{
    AgentTraceEvent event;
    event.id = QUuid::createUuid();
    event.kind = AgentTraceEvent::Kind::edit;
    event.title = title;
    event.path = QStringLiteral("/p/Sources/App.swift");
    return event;
}

} // namespace

TEST(LiveAgentActivityViewModelTest, StatusBadgeAndTodoRules)
{
    EXPECT_EQ(ActivityModel::activeAgentsLabel(2), QStringLiteral("Active agents (2)"));

    EXPECT_EQ(ActivityModel::statusText(QString()), QStringLiteral("Waiting for task\u2026"));
    EXPECT_EQ(ActivityModel::statusText(QStringLiteral("Building")), QStringLiteral("Building"));
    // No value for 0 means that there is no badge at all, rather than one that reads "0 Working".
    EXPECT_EQ(ActivityModel::workingBadgeText(0), std::nullopt);
    EXPECT_EQ(ActivityModel::workingBadgeText(1), QStringLiteral("1 Working"));

    // One of the three is enough: a run, an event or a next step. That is how the panel can open
    // before the first event and stay after the run.
    EXPECT_FALSE(ActivityModel::showsReasoningPanel(false, 0, QString()));
    EXPECT_TRUE(ActivityModel::showsReasoningPanel(true, 0, QString()));
    EXPECT_TRUE(ActivityModel::showsReasoningPanel(false, 1, QString()));
    EXPECT_TRUE(ActivityModel::showsReasoningPanel(false, 0, QStringLiteral("next")));

    UserTaskItem item;
    // A fixed id lets the expected text be written out. It goes in as lowercase in braces and has
    // to come out as uppercase without them, with the two enum values as words.
    item.id = QUuid::fromString(QStringLiteral("{6a1f0c3e-8d2b-4c5a-9e7f-0123456789ab}"));
    item.title = QStringLiteral("Ship it");
    item.priority = UserTaskPriority::high;
    item.status = UserTaskStatus::completed;
    EXPECT_EQ(ActivityModel::todoSnapshot(item),
              (AgentTodoSnapshot{QStringLiteral("6A1F0C3E-8D2B-4C5A-9E7F-0123456789AB"), QStringLiteral("Ship it"),
                                 QStringLiteral("completed"), QStringLiteral("high")}));
}

// The order of the members matters. clockScope comes first, so it is in place before the engine is
// built and until the engine is gone. The view comes last, so it is destroyed before the engine
// and the queue it was built on.
class LiveAgentActivityViewTest : public TestHomeFixture {
protected:
    TestClock::Scope clockScope;
    AgentEngine engine;
    UserTaskQueue todos;
    std::unique_ptr<LiveAgentActivityView> view;

    void makeView()
    {
        view = std::make_unique<LiveAgentActivityView>(engine.live(), engine.runs(), engine.chatPanel(),
                                                       engine.taskManager(), todos);
        view->resize(560, 640);
        view->show();
        settle();
    }

    void settle()
    {
        QCoreApplication::processEvents();
        // Widgets given to deleteLater go here, since processEvents outside a running event loop
        // leaves deferred deletes waiting.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // The ids come back in the order of the states, so ids.at(1) is the task with the second
    // state. It needs no view, and Screenshot calls it before there is one.
    QList<QUuid> registerTasks(const QList<DerozuTaskRunStatus>& states)
    {
        const QList<QUuid> ids = registerAgentTasks(engine, states);
        settle();
        return ids;
    }
};

TEST_F(LiveAgentActivityViewTest, HeaderAndReasoningPanelFollowTheRun)
{
    makeView();
    EXPECT_FALSE(view->reasoningPanel()->isVisible());
    EXPECT_TRUE(view->idleSymbol()->isVisible());
    EXPECT_FALSE(view->busyDots()->isVisible());
    EXPECT_FALSE(view->stopAllButton()->isVisible());
    EXPECT_EQ(view->statusLabel()->text(), QStringLiteral("Waiting for task\u2026"));
    EXPECT_TRUE(view->copyButton()->isVisible());

    engine.runStatusLine().setRunning(true);
    settle();
    EXPECT_TRUE(view->reasoningPanel()->isVisible()) << "shown before the first trace event";
    EXPECT_TRUE(view->busyDots()->isVisible());
    EXPECT_FALSE(view->idleSymbol()->isVisible());
    EXPECT_TRUE(view->stopAllButton()->isVisible());
    EXPECT_EQ(view->stopAllButton()->toolTip(), QStringLiteral("Stop all agent work"));

    // The status line stands in for an empty next step.
    engine.activity().setCompactLiveStatus(QStringLiteral("Editing App.swift"));
    engine.activity().setTraceEvents({activityTrace("Edited App.swift")});
    settle();
    EXPECT_EQ(view->statusLabel()->text(), QStringLiteral("Editing App.swift"));
    EXPECT_EQ(view->timeline()->inputs().plannedNextStep, QStringLiteral("Editing App.swift"));
    // A real next step takes over from the status line, which is still set.
    engine.trace().setPlannedNextStep(QStringLiteral("Run the tests"));
    settle();
    EXPECT_EQ(view->timeline()->inputs().plannedNextStep, QStringLiteral("Run the tests"));

    // The run ends with a trace: the panel stays, unfoldable.
    engine.runStatusLine().setRunning(false);
    settle();
    EXPECT_TRUE(view->reasoningPanel()->isVisible());
    EXPECT_TRUE(view->timeline()->isExpanded());
    // With the run over and a trace left, the toggle has to leave the timeline open, so it is
    // checked before and after.
    view->timeline()->toggleExpanded();
    EXPECT_TRUE(view->timeline()->isExpanded());

    // The run is already off, so the events and the next step are the last two reasons to show the
    // panel. Both have to go, as either one would keep it open.
    engine.activity().setTraceEvents({});
    engine.trace().setPlannedNextStep(QString());
    settle();
    EXPECT_FALSE(view->reasoningPanel()->isVisible());
}

// Kept hidden (its panel waits aside in the centre column), the console rebuilds neither
// its timeline nor its strip for the run; shown again, both show where the run is.
TEST_F(LiveAgentActivityViewTest, AHiddenConsoleCatchesUpWhenShown)
{
    makeView();
    engine.runStatusLine().setRunning(true);
    settle();
    // A copy and not a reference, so it cannot change along with the timeline it is compared with
    // later.
    const DeepReasoningTimelineInputs before = view->timeline()->inputs();
    view->hide();
    engine.trace().setPlannedNextStep(QStringLiteral("Run the tests"));
    engine.activity().setTraceEvents({activityTrace("Edited App.swift")});
    // registerTasks settles as well, so the hidden view gets its chance to rebuild. Without that,
    // the checks below would pass simply because the events were still waiting.
    const QList<QUuid> ids = registerTasks({DerozuTaskRunStatus::running});
    settle();
    EXPECT_EQ(view->timeline()->inputs(), before);
    EXPECT_TRUE(view->stripRows().isEmpty());

    view->show();
    settle();
    EXPECT_EQ(view->timeline()->inputs().plannedNextStep, QStringLiteral("Run the tests"));
    EXPECT_EQ(view->timeline()->inputs().events.size(), 1);
    ASSERT_EQ(view->stripRows().size(), 1);
    EXPECT_EQ(view->stripRows().first()->task().id, ids.first());
}

TEST_F(LiveAgentActivityViewTest, TimelineGetsExactlyTheDisplayedTodos)
{
    const UserTaskItem low = todos.add(QStringLiteral("Polish"), UserTaskPriority::low);
    const UserTaskItem high = todos.add(QStringLiteral("Fix crash"), UserTaskPriority::high);
    const UserTaskItem done = todos.add(QStringLiteral("Done one"), UserTaskPriority::normal);
    todos.markCompleted(done.id);
    makeView();

    // The expected order comes from displayItems and is not written out, so the test asks only
    // whether the view passes the queue's list on unchanged. The completed item is part of it.
    QStringList expected;
    for (const UserTaskItem& item : todos.displayItems())
        expected.append(item.title);
    QStringList given;
    for (const AgentTodoSnapshot& todo : view->timeline()->inputs().todos)
        given.append(todo.title);
    EXPECT_EQ(given, expected);
    ASSERT_EQ(given.size(), 3);

    todos.remove(low.id);
    settle();
    ASSERT_EQ(view->timeline()->inputs().todos.size(), 2);
    EXPECT_EQ(view->timeline()->inputs().todos.first().id, high.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(view->timeline()->inputs().todos.last().status, QStringLiteral("completed"));
}

TEST_F(LiveAgentActivityViewTest, BadgeFollowsTheRegistryNotTheRunFlag)
{
    makeView();
    engine.runStatusLine().setRunning(true);
    settle();
    EXPECT_FALSE(view->workingBadge()->isVisible()) << "running, but nothing in the registry";

    engine.runStatusLine().setRunning(false);
    // One running and one queued task give "1 Working" with the run flag off: queued tasks do not
    // count, and neither does the flag.
    registerTasks({DerozuTaskRunStatus::running, DerozuTaskRunStatus::queued});
    EXPECT_TRUE(view->workingBadge()->isVisible());
    EXPECT_EQ(view->workingBadge()->text(), QStringLiteral("1 Working"));

    // The registry changes without the engine republishing its rows.
    QList<AgentTaskManager::ManagedTask> tasks = engine.taskManager().tasks();
    tasks[1].status = DerozuTaskRunStatus::running;
    engine.taskManager().setTasks(tasks);
    settle();
    EXPECT_EQ(view->workingBadge()->text(), QStringLiteral("2 Working"));
}

TEST_F(LiveAgentActivityViewTest, StripListsRunningAndQueuedTasksAndStopsOne)
{
    makeView();
    // Done, failed and cancelled tasks are not active, so the strip stays hidden even though the
    // registry has three tasks.
    registerTasks({DerozuTaskRunStatus::done, DerozuTaskRunStatus::failed, DerozuTaskRunStatus::cancelled});
    EXPECT_FALSE(view->strip()->isVisible());

    const QList<QUuid> ids = registerTasks(
        {DerozuTaskRunStatus::done, DerozuTaskRunStatus::queued, DerozuTaskRunStatus::running});
    EXPECT_TRUE(view->strip()->isVisible());
    EXPECT_EQ(view->stripLabel()->text(), QStringLiteral("Active agents (2)"));
    const QList<DerozuTaskRowView*> rows = view->stripRows();
    ASSERT_EQ(rows.size(), 2);
    // Position 0 of the batch is done and not listed, so the rows start at ids.at(1) and keep the
    // order in which the tasks were registered.
    EXPECT_EQ(rows.at(0)->task().id, ids.at(1));
    EXPECT_EQ(rows.at(1)->task().id, ids.at(2));
    EXPECT_TRUE(rows.at(0)->isCompact());
    EXPECT_EQ(rows.at(0)->stopButton(), nullptr) << "the row has no Stop of its own";

    // The buttons run parallel to the rows, so the first one belongs to the queued task. Stopping
    // it must cancel that task, leave the running one alone and take one row off the strip.
    const QList<QAbstractButton*> stops = view->stripStopButtons();
    ASSERT_EQ(stops.size(), 2);
    EXPECT_EQ(stops.at(0)->toolTip(), QStringLiteral("Stop this task"));
    stops.at(0)->click();
    settle();
    EXPECT_EQ(engine.taskManager().task(ids.at(1))->status, DerozuTaskRunStatus::cancelled);
    EXPECT_EQ(engine.taskManager().task(ids.at(2))->status, DerozuTaskRunStatus::running);
    ASSERT_EQ(view->stripRows().size(), 1);
    EXPECT_EQ(view->stripRows().first()->task().id, ids.at(2));
}

TEST_F(LiveAgentActivityViewTest, StopAllAndCopy)
{
    makeView();
    engine.runStatusLine().setRunning(true);
    engine.activity().appendLiveFeed(LiveActivityFeedKind::tool, QStringLiteral("Build"), QStringLiteral("2 warnings"));
    LiveStateSeed(engine.live()).setTerminalLog(QStringLiteral("$ make\nok\n"));
    settle();

    view->copyButton()->click();
    const QString copied = QApplication::clipboard()->text();
    // Title and detail are joined by an em dash, and the terminal output has a heading line of its
    // own. Only these parts are looked for, so other text around them does not matter.
    EXPECT_TRUE(copied.contains(QStringLiteral("Build \u2014 2 warnings"))) << copied.toStdString();
    EXPECT_TRUE(copied.contains(QStringLiteral("--- terminal ---\n$ make\nok\n"))) << copied.toStdString();

    view->stopAllButton()->click();
    settle();
    bool stopped = false;
    // The whole feed is searched, since the note about the stop need not be the last entry.
    for (const LiveActivityFeedEntry& entry : engine.live().liveActivityFeed())
        stopped = stopped || entry.title == QStringLiteral("\u23F9 Stopped by user");
    EXPECT_TRUE(stopped);
}

TEST_F(LiveAgentActivityViewTest, Screenshot)
{
    engine.runStatusLine().setRunning(true);
    engine.activity().setCompactLiveStatus(QStringLiteral("Editing App.swift"));
    engine.activity().setTraceEvents({activityTrace("Edited App.swift")});
    engine.activity().appendLiveFeed(LiveActivityFeedKind::controller, QStringLiteral("Plan ready"), QStringLiteral("3 steps"));
    engine.activity().appendLiveFeed(LiveActivityFeedKind::worker, QStringLiteral("Worker 1 building"), QString(), 0.42);
    engine.activity().appendLiveFeed(LiveActivityFeedKind::thought, QStringLiteral("Why the build fails"),
                                     QStringLiteral("The target misses a file"));
    engine.activity().appendLiveFeed(LiveActivityFeedKind::failure, QStringLiteral("Test failed"), QStringLiteral("1 of 12"));
    LiveStateSeed(engine.live()).setTerminalLog(QStringLiteral("$ swift build\nCompiling App.swift\nBuild complete!\n"));
    todos.add(QStringLiteral("Add dark mode"), UserTaskPriority::high);
    registerTasks({DerozuTaskRunStatus::running, DerozuTaskRunStatus::queued});
    makeView();

    const QImage shot = view->grab().toImage();
    const QString out = QDir::temp().filePath(QStringLiteral("live-agent-activity.png"));
    // The picture is left in the temporary directory to be looked at. The checks below use the
    // image in memory, so they do not depend on the file being written.
    shot.save(out);
    // The header's stop badge is red; the strip and the console sit below the timeline.
    const QRect stop(view->stopAllButton()->mapTo(view.get(), QPoint()), view->stopAllButton()->size());
    // The button's place in the view is also its place in the image as long as one widget unit is
    // one pixel. In a grey or white pixel red and green are about equal, so a lead of more than 60
    // means the badge is red.
    const QColor centreLeft = shot.pixelColor(stop.left() + 2, stop.center().y());
    EXPECT_GT(centreLeft.red(), centreLeft.green() + 60);
    // The comparison is strict, so each part has to end above the row of pixels where the next one
    // begins.
    EXPECT_LT(view->reasoningPanel()->geometry().bottom(), view->strip()->geometry().top());
    EXPECT_LT(view->strip()->geometry().bottom(), view->feedLog()->geometry().top());
}
