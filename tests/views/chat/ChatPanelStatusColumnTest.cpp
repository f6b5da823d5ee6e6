/*
 * Checks which cards the chat panel's status column shows and what they hold, first through the
 * plain rule functions and then through real widgets over the fixture's engine. A widget test
 * pushes state into the engine's parts (activity, live state, progress, terminal stream, run
 * status line) and reads it back from the column. Rows follow a little later, so the tests that
 * count rows or measure cards run the event loop first, while idle flags are read straight after
 * the change. The tools log is refreshed by hand or waited for.
 */
#include "views/ChatPanelTestFixture.h"

#include "services/jobs/HyperMission.h"
#include "services/jobs/JobProgressSnapshot.h"
#include "services/jobs/UserTaskQueue.h"
#include "support/EventLoopWait.h"
#include "views/agent/AgentSectionCard.h"
#include "views/agent/DerozuTaskRowView.h"
#include "views/agent/HyperNodeProgressView.h"
#include "views/agent/JobProgressBarView.h"
#include "views/agent/PlansThoughtsView.h"
#include "views/agent/TaskQueuePanelView.h"
#include "views/agent/WorkerCountPicker.h"
#include "views/chat/ChatStatusActivityRows.h"
#include "views/chat/ChatStatusCardBody.h"
#include "views/chat/ChatStatusColumn.h"
#include "views/chat/ChatStatusRules.h"
#include "views/chat/ChatStatusToolLog.h"
#include "views/chat/ChatStatusWorkerRows.h"
#include "views/chat/ChatTodoPanel.h"
#include "views/common/LogTailView.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include "support/EventLoopWait.h"
#include "support/LiveStateSeed.h"
#include "support/RunPartsSeed.h"

namespace {

// Gives each task a fresh id, which the stop test reuses as the id of the background job behind
// it. Tasks made here differ in id, title and status alone.
DerozuActiveTask statusWorker(const QString& title, DerozuTaskRunStatus status)
{
    return {QUuid::createUuid(), title, QStringLiteral("qwen3:8b"), QStringLiteral("writing"), status, false};
}

TEST(ChatStatusRulesTest, WhenCardsShowTheirContent)
{
    using S = DerozuTaskRunStatus;
    EXPECT_TRUE(ChatStatusRules::workerStoppable(S::running));
    EXPECT_TRUE(ChatStatusRules::workerStoppable(S::queued));
    for (const S status : {S::done, S::failed, S::cancelled})
        EXPECT_FALSE(ChatStatusRules::workerStoppable(status));

    // A snapshot left at its defaults earns no bar by itself: with the run flag off nothing shows,
    // with it on the bar is there before a fraction has been reported.
    JobProgressSnapshot progress;
    EXPECT_FALSE(ChatStatusRules::showsProgress(false, progress));
    EXPECT_TRUE(ChatStatusRules::showsProgress(true, progress));
    progress.fraction = 0.3;
    EXPECT_TRUE(ChatStatusRules::showsProgress(false, progress)); // a finished run keeps its bar
    progress.fraction = -0.1;
    EXPECT_FALSE(ChatStatusRules::showsProgress(false, progress));

    // Either sign is enough for the army card: a mission with a calm snapshot, or the hyper flag
    // without a mission.
    JobProgressSnapshot calm;
    const HyperMission mission{.prompt = QStringLiteral("Build")};
    EXPECT_FALSE(ChatStatusRules::showsArmy(calm, std::nullopt));
    EXPECT_TRUE(ChatStatusRules::showsArmy(calm, mission));
    JobProgressSnapshot hyper;
    hyper.hyperModeActive = true;
    EXPECT_TRUE(ChatStatusRules::showsArmy(hyper, std::nullopt));

    EXPECT_EQ(ChatStatusRules::toolLogText(QString()),
              QStringLiteral("Tool output appears here when agent runs commands\u2026"));
    EXPECT_EQ(ChatStatusRules::toolLogText(QStringLiteral("$ ls")), QStringLiteral("$ ls"));
}

TEST_F(ChatPanelTest, FreshEngineShowsEveryCardInOrderWithItsIdleText)
{
    // The panel has to be on screen first: isVisible() is false for a child of a window that is
    // not shown, and the checks below would fail for that alone.
    ChatStatusColumn* column = showPanel().statusColumn();
    EXPECT_EQ(column->headerLabel()->text(), QStringLiteral("STATUS"));
    QStringList titles;
    for (const AgentSectionCard* card : column->cards())
        titles.append(card->titleLabel()->text());
    // One Workers card: a second one repeated the first row for row.
    EXPECT_EQ(titles, (QStringList{"Workers", "Plans & Thoughts", "To-dos", "Activity", "Progress", "Jobs", "Army",
                                   "Tools log"}));

    // Pairs a card's body with the text it shows while empty. Five of the eight cards are checked
    // this way; Plans & Thoughts, To-dos and the tools log have their own checks further down.
    struct Idle {
        ChatStatusCardBody* body;
        const char* text;
    };
    for (const Idle& idle : {Idle{column->workersBody(), "Idle"}, Idle{column->activityBody(), "Idle"},
                             Idle{column->progressBody(), "Ready"},
                             Idle{column->jobsBody(), "None"}, Idle{column->armyBody(), "Idle"}}) {
        // Flag, label and content are checked apart, so a body that calls itself idle but still
        // shows its content fails here.
        EXPECT_TRUE(idle.body->isIdle()) << idle.text;
        EXPECT_TRUE(idle.body->idleLabel()->isVisible()) << idle.text;
        EXPECT_FALSE(idle.body->content()->isVisible()) << idle.text;
        EXPECT_EQ(idle.body->idleLabel()->text(), QString::fromUtf8(idle.text));
    }
    EXPECT_TRUE(column->plansThoughts()->isVisible());
    EXPECT_TRUE(column->plansThoughts()->isExpanded());
    EXPECT_TRUE(column->todos()->isVisible());
    EXPECT_TRUE(column->todos()->isEmbedded());
    EXPECT_TRUE(column->todos()->isExpanded());
    EXPECT_FALSE(column->todos()->isAddSheetShown());
    EXPECT_EQ(column->toolLog()->textView()->toPlainText(),
              QStringLiteral("Tool output appears here when agent runs commands…"));
}

TEST_F(ChatPanelTest, ActivityCardShowsTheTwelveNewest)
{
    ChatStatusColumn* column = showPanel().statusColumn();
    for (int i = 0; i < 30; ++i)
        engine.activity().logActivity(QStringLiteral("hammer.fill"), QStringLiteral("activity %1").arg(i),
                                      i % 2 ? std::optional<QString>(QStringLiteral("detail %1").arg(i)) : std::nullopt);
    QCoreApplication::processEvents(); // the rows follow at most once a frame
    ASSERT_FALSE(column->activityBody()->isIdle());
    // static_cast checks nothing at run time: this holds as long as the activity card's content is
    // a ChatStatusActivityRows, and has to change along with it.
    auto* rows = static_cast<ChatStatusActivityRows*>(column->activityBody()->content());
    ASSERT_EQ(rows->rows().size(), 12);
    for (int i = 0; i < 12; ++i) {
        // Row 0 is activity 29 and row 11 is activity 18; activities 0 to 17 have no row.
        const int n = 29 - i; // newest first
        QWidget* row = rows->rows()[i];
        EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("activityTitle"))->text(),
                  QStringLiteral("activity %1").arg(n));
        // findChild gives null when there is no such label, so an activity without a detail must
        // have no detail label at all, not an empty one: row 0 (activity 29) has one, row 1
        // (activity 28) has none.
        QLabel* detail = row->findChild<QLabel*>(QStringLiteral("activityDetail"));
        EXPECT_EQ(detail != nullptr, n % 2 == 1) << n;
    }

    // One more activity comes in at the top: the rows already shown move down a place
    // as they are, and the oldest one leaves.
    const QList<QWidget*> before = rows->rows();
    // The widgets kept in `before` are compared by address later and not read through, since the
    // one that leaves may be gone by then.
    engine.activity().logActivity(QStringLiteral("hammer.fill"), QStringLiteral("activity 30"));
    const auto newestTitle = [rows] {
        return rows->rows().first()->findChild<QLabel*>(QStringLiteral("activityTitle"))->text();
    };
    // Waits for the title and not for a single pass of the loop, as the update may be held back
    // until the next frame.
    ASSERT_TRUE(processEventsUntil([&] { return newestTitle() == QStringLiteral("activity 30"); }));
    ASSERT_EQ(rows->rows().size(), 12);
    // Compares pointers: the widget of activity 29 moves from place 0 to 1 and that of activity 19
    // from 10 to 11, while the one of activity 18 drops out. Rebuilt rows with the same texts
    // would fail.
    EXPECT_EQ(rows->rows().mid(1), before.mid(0, 11));
    // The list could be right while the layout holds the widgets in another order, so the places
    // in the layout are checked too.
    auto* stack = qobject_cast<QBoxLayout*>(rows->layout());
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(stack->itemAt(i)->widget(), rows->rows()[i]) << i;
}

TEST_F(ChatPanelTest, WorkerStopActsOnlyOnRunningOrQueuedTasksInBothCards)
{
    ChatStatusColumn* column = showPanel().statusColumn();
    using S = DerozuTaskRunStatus;
    const QList<DerozuActiveTask> tasks{statusWorker("running", S::running), statusWorker("queued", S::queued),
                                        statusWorker("done", S::done), statusWorker("failed", S::failed),
                                        statusWorker("cancelled", S::cancelled)};
    // Each task stands for a background job of the same id that is still running, so
    // a stop shows as that job cancelled.
    QList<AgentJob> jobs;
    for (const DerozuActiveTask& task : tasks) {
        AgentJob job;
        job.id = task.id;
        job.title = task.title;
        // Each job runs whatever its task says. If the jobs of finished tasks were finished as
        // well, a stop wrongly passed on to them could go unnoticed.
        job.status = JobStatus::running;
        job.isBackground = true;
        jobs.append(job);
    }
    RunPartsSeed(engine.runs()).background().setJobs(jobs);
    LiveStateSeed(engine.live()).setWorkerTabTasks(tasks);
    QCoreApplication::processEvents(); // the rows follow once per pass of the event loop

    auto* workers = static_cast<ChatStatusWorkerRows*>(column->workersBody()->content());
    ASSERT_EQ(workers->rows().size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(workers->rows()[i]->task(), tasks[i]);
        EXPECT_TRUE(workers->rows()[i]->isCompact());
    }

    // The stop is called directly for all five tasks, finished ones included, so the refusal has
    // to come from stopWorker() and not from a button that cannot be clicked.
    for (const DerozuActiveTask& task : tasks)
        workers->stopWorker(task);
    QStringList cancelled;
    for (const AgentJob& job : engine.live().jobs()) {
        if (job.status == JobStatus::cancelled)
            cancelled.append(job.title);
    }
    EXPECT_EQ(cancelled, (QStringList{"running", "queued"}));
}

TEST_F(ChatPanelTest, ProgressAndArmyCardsFollowTheSnapshot)
{
    ChatStatusColumn* column = showPanel().statusColumn();
    engine.runStatusLine().setRunning(true);
    EXPECT_FALSE(column->progressBody()->isIdle());
    JobProgressSnapshot progress;
    progress.fraction = 0.5;
    engine.progress().setJobProgress(progress);
    engine.runStatusLine().setRunning(false);
    EXPECT_FALSE(column->progressBody()->isIdle()); // the finished run keeps its bar
    // A default snapshot is what clears the progress; without it the 0.5 would keep the card open
    // after the run.
    engine.progress().setJobProgress(JobProgressSnapshot());
    EXPECT_TRUE(column->progressBody()->isIdle());

    progress.hyperModeActive = true;
    engine.progress().setJobProgress(progress);
    EXPECT_FALSE(column->armyBody()->isIdle());
    engine.progress().setJobProgress(JobProgressSnapshot());
    EXPECT_TRUE(column->armyBody()->isIdle());
}

// A busy run makes some rows want more than the narrowest column: they are cut inside
// their card, and every card still ends inside the column.
TEST_F(ChatPanelTest, CardsStayInsideTheNarrowestColumnDuringARun)
{
    // Width, task and progress are set before showPanel(), so the column comes up at its narrowest
    // with the busy rows already there.
    prefs.setAgentStatusColumnWidth(AgentCenterView::statusColumnMinWidth);
    LiveStateSeed(engine.live()).setWorkerTabTasks({{QUuid::createUuid(), QStringLiteral("DUZIVE-Source · Write the readme"),
                                      QStringLiteral("Dirodovo 2.5 Zuvo"), QStringLiteral("Planning next moves…"),
                                      DerozuTaskRunStatus::running, true}});
    JobProgressSnapshot progress;
    progress.fraction = 0.03;
    progress.phase = QStringLiteral("Starting");
    progress.activeWorkers = 12;
    progress.maxWorkers = 16;
    progress.queuedWorkers = 30;
    engine.progress().setJobProgress(progress);
    engine.runStatusLine().setRunning(true);
    ChatStatusColumn* column = showPanel().statusColumn();
    QCoreApplication::processEvents();

    const int viewport = column->scrollArea()->viewport()->width();
    for (const AgentSectionCard* card : column->cards()) {
        SCOPED_TRACE(card->titleLabel()->text().toStdString());
        // QRect::right() is left + width - 1: in a viewport of 200, a card that starts at 0 and is
        // 200 wide ends at 199, the last place allowed.
        EXPECT_LE(card->geometry().right(), viewport - 1);
    }
}

TEST_F(ChatPanelTest, WorkerCountPickedInTheProgressCardGoesToThePreferences)
{
    ChatStatusColumn* column = showPanel().statusColumn();
    engine.runStatusLine().setRunning(true);
    JobProgressBarView* bar = column->progressView();
    bar->setWorkerPickerShown(true);
    ASSERT_NE(bar->workerPicker(), nullptr);
    const QList<QAbstractButton*>& presets = bar->workerPicker()->presetButtons();
    ASSERT_GE(presets.size(), 3);
    presets[0]->click(); // "6"
    EXPECT_EQ(prefs.workerCount(), 6);
    bar->setWorkerPickerShown(true);
    bar->workerPicker()->presetButtons()[2]->click(); // "128"
    // The preferences keep the pick in memory and store a count the next launch can use.
    EXPECT_EQ(prefs.workerCount(), 128);
    // One click gives two numbers, 128 in memory and 64 in the stored defaults. Reading the
    // preferences alone would not notice the larger count being saved.
    EXPECT_EQ(storedDefaults()->integerValue(QStringLiteral("ws.workerCount")), 64);
    engine.runStatusLine().setRunning(false);
}

TEST_F(ChatPanelTest, RetryRequeuesOnlyFailedOrCancelledToDos)
{
    showPanel();
    UserTaskQueue& queue = RunPartsSeed(engine.runs()).todos().queue();
    UserTaskItem done{QUuid::createUuid(), QStringLiteral("done one"), UserTaskPriority::normal,
                      UserTaskStatus::completed, QDateTime::currentDateTimeUtc()};
    queue.setItems({done});
    engine.runs().retryUserTask(done.id);
    // Still one item, so the retry neither removed it nor added a copy; the status then shows that
    // it was not put back in the queue.
    ASSERT_EQ(queue.items().size(), 1);
    EXPECT_EQ(queue.items().first().status, UserTaskStatus::completed);
}

TEST_F(ChatPanelTest, ToolsLogShowsTheWholeOutputOnceItSettles)
{
    ChatStatusColumn* column = showPanel().statusColumn();
    engine.terminalStream().appendTerminalStream(QStringLiteral("$ swift build\n"));
    engine.terminalStream().appendTerminalStream(QStringLiteral("Compiling <App> 1/3\n"));
    column->toolLog()->refresh();
    EXPECT_EQ(column->toolLog()->textView()->toPlainText(), engine.live().terminalLog());
    // Text read as HTML would lose the bracketed word as an unknown tag, so this also shows that
    // the log goes in as plain text.
    EXPECT_TRUE(column->toolLog()->textView()->toPlainText().contains(QStringLiteral("Compiling <App> 1/3")));

    // More output only adds its tail: the log already shown is not put in again.
    const int resets = column->toolLog()->textView()->fullResets();
    engine.terminalStream().appendTerminalStream(QStringLiteral("Compiling <App> 2/3\n"));
    column->toolLog()->refresh();
    EXPECT_EQ(column->toolLog()->textView()->toPlainText(), engine.live().terminalLog());
    // Equal texts cannot tell an appended tail from a full reload; the unchanged counter can.
    EXPECT_EQ(column->toolLog()->textView()->fullResets(), resets);
}

// A command that floods the log while the status column is hidden: once shown again, the
// card holds the engine's whole log, in order.
TEST_F(ChatPanelTest, ToolsLogHiddenDuringAFloodShowsTheWholeLogWhenShownAgain)
{
    ChatStatusColumn* column = showPanel().statusColumn();
    LogTailView* text = column->toolLog()->textView();
    engine.terminalStream().appendTerminalStream(QStringLiteral("$ base64 big.bin\n"));
    column->toolLog()->refresh();

    column->hide();
    // 76 letters and a line feed make 77 characters; 13 lines in a piece and 400 pieces come to
    // 400,400, which the check below compares with what the engine kept.
    const QString line = QString(76, u'Q') + QLatin1Char('\n');
    for (int piece = 0; piece < 400; ++piece)
        engine.terminalStream().appendTerminalStream(line.repeated(13));
    // Taken after the flood, with no output following, so it is a fixed target for the wait below.
    const QString log = engine.live().terminalLog();
    // Longer than the engine keeps, so its front was cut meanwhile.
    ASSERT_GT(400 * 13 * line.size(), log.size());

    column->show();
    ASSERT_TRUE(processEventsUntil([&] { return text->shownLog() == log && text->showsWholeLog(); }));
    EXPECT_EQ(text->toPlainText(), log);
}

} // namespace
