/*
 * Ends foreground runs under different circumstances and checks what remains: the progress lines,
 * the owner of the foreground, the to-do's status, the queued prompt and the inference slot. The
 * last test sends its runs through the walk; the others take a run from startedRun, which makes it
 * the foreground's owner, set its state by hand and call closeForegroundRun themselves. Stop and a
 * newer run can both take the foreground away before a run closes, and two tests cover that order.
 */
#include "engine/runs/ForegroundWalkFixture.h"

#include "platform/CancelToken.h"
#include "services/engine/loop/AgentLoop.h"
#include "services/engine/loop/LocalPlanRunner.h"

#include "support/RunPartsSeed.h"

#include <stdexcept>

namespace {

// The end of every foreground run: the answer handling after the agent loop and the one
// closing step, with the inference slot given back after it.
class ForegroundWalkCloseTest : public ForegroundWalkFixture {
protected:
    // A job that waits and never starts here. Its presence in the background list is what the
    // table calls remaining work.
    AgentJob queuedJob() const
    {
        AgentJob job;
        job.id = QUuid::createUuid();
        job.title = "Worker 1";
        job.status = JobStatus::queued;
        job.isBackground = true;
        return job;
    }

    // An id that is not in the queue gives no value, which equals no expected status, so a lost
    // to-do fails the check instead of passing unnoticed.
    std::optional<UserTaskStatus> todoStatus(const QUuid& id) const
    {
        for (const UserTaskItem& item : queue.items()) {
            if (item.id == id)
                return item.status;
        }
        return std::nullopt;
    }
};

TEST_F(ForegroundWalkCloseTest, ClosingStepAsATable)
{
    struct Case {
        const char* label;
        bool failed;
        bool handedOff;
        bool cancelled;
        bool remainingWork;
        QStringList progress; // the lines the step shows
        bool runningAfter;
        UserTaskStatus todo;
    };
    // Three rules can be read from the rows. The to-do follows the failed flag alone, so a
    // cancelled run still completes it. The engine stays running exactly when work remains,
    // whether or not the run handed off. A closing line appears only when no work remains and the
    // run was not cancelled: a failure with a worker still queued shows nothing.
    const QList<Case> cases{
        {"answered", false, false, false, false, {"1 Complete · Ready for next task"}, false, UserTaskStatus::completed},
        {"failed", true, false, false, false, {"1 Incomplete · Check chat for details — retry or switch model"}, false,
         UserTaskStatus::failed},
        {"cancelled: no closing line", false, false, true, false, {}, false, UserTaskStatus::completed},
        {"handed off to workers", false, true, false, true, {}, true, UserTaskStatus::completed},
        {"plans left queued without a hand-off", false, false, false, true, {}, true, UserTaskStatus::completed},
        {"failed while workers still run", true, false, false, true, {}, true, UserTaskStatus::failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The list is set in both cases, since an empty one also removes the job that the previous
        // row may have left.
        RunPartsSeed(engine->runs()).background().setJobs(c.remainingWork ? QList<AgentJob>{queuedJob()} : QList<AgentJob>{});
        const UserTaskItem todo = queue.add("Write the release notes", UserTaskPriority::normal);
        // The run itself carries no to-do id here; the closing step finds the to-do through the
        // active id and has to clear that id afterwards.
        RunPartsSeed(engine->runs()).todos().setActiveTaskID(todo.id);
        const std::shared_ptr<ForegroundRun> run = startedRun("summarise my shopping notes please");
        run->failed = c.failed;
        run->handedOff = c.handedOff;
        run->resultText = "Summary ready.";
        if (c.cancelled)
            run->token->cancel();
        // Starting the run and seeding the jobs may already have moved the bar. Only lines from
        // the closing step are to be compared.
        progress.clear();

        RunPartsSeed(engine->runs()).foregroundWalk().closeForegroundRun(*run);

        const RunController& runs = engine->runs();
        EXPECT_EQ(progress, c.progress);
        EXPECT_FALSE(runs.foreground().busy());
        EXPECT_FALSE(runs.foreground().startedAt().has_value());
        EXPECT_FALSE(runs.foreground().token());
        EXPECT_EQ(engine->live().isRunning(), c.runningAfter);
        EXPECT_FALSE(runs.todos().activeTaskID().has_value());
        EXPECT_EQ(todoStatus(todo.id), c.todo);
        // Once idle, the bar has gone back to the idle snapshot, so the closing line can be found
        // only in the recorded progress, not in the live state.
        if (!c.runningAfter) {
            EXPECT_EQ(engine->live().jobProgress(), engine->runs().idleProgressSnapshot());
        }
    }
}

TEST_F(ForegroundWalkCloseTest, WorkingStatusOfAnIdleRunBecomesDone)
{
    const std::shared_ptr<ForegroundRun> run = startedRun("summarise my shopping notes please");
    QStringList statuses;
    // The connection ends with the body: the stop in TearDown must not reach `statuses`.
    QObject receiver;
    QObject::connect(&engine->live(), &LiveState::statusLineChanged, &receiver,
                     [this, &statuses] { statuses.append(engine->live().statusLine()); });
    // This leaves a status that still speaks of work. Closing the run must replace it, or the idle
    // engine would go on showing it.
    engine->runStatusLine().post(StatusSource::run, "Resumed: the packing list");
    RunPartsSeed(engine->runs()).foregroundWalk().closeForegroundRun(*run);
    EXPECT_TRUE(statuses.contains("Done — press ↩ to send next task"));
}

TEST_F(ForegroundWalkCloseTest, QueuedPromptIsSentBeforeTheNextTodoEvenAfterAStop)
{
    const std::shared_ptr<ForegroundRun> run = startedRun("summarise my shopping notes please");
    queue.add("Write the release notes", UserTaskPriority::normal);
    RunPartsSeed(engine->runs()).queued().queuePrompt("then the packing list");
    // Stop cancels the run's token and lets go of the foreground before the run ends.
    engine->stop();
    // The log is shared by the whole process and already holds entries from earlier work, so a
    // copy taken now marks where this test's entries begin.
    const QList<StudioLogEntry> before = StudioLog::entries();

    RunPartsSeed(engine->runs()).foregroundWalk().closeForegroundRun(*run);

    EXPECT_TRUE(engine->live().queuedPrompt().isEmpty());
    const QList<StudioLogEntry> entries = StudioLog::entries(); // newest first
    qsizetype sent = -1;
    qsizetype started = -1;
    // The loop goes back in time and ends at the first entry known from before. Index -1 means
    // that the message was not logged since.
    for (qsizetype i = 0; i < entries.size() && !before.contains(entries.at(i)); ++i) {
        if (entries.at(i).message == "Auto-sending queued message after job finished")
            sent = i;
        if (entries.at(i).message.startsWith("Task queue — starting "))
            started = i;
    }
    ASSERT_GE(sent, 0);
    // The queued prompt went first; the to-do waits while its run is busy, or follows it.
    EXPECT_TRUE(started < 0 || started < sent);
}

TEST_F(ForegroundWalkCloseTest, RunEndingAfterANewerRunStartedLeavesThatRunAlone)
{
    const std::shared_ptr<ForegroundRun> old = startedRun("summarise my shopping notes please");
    // Stop lets go of the foreground, so the newer run can take it while the old one has not been
    // closed yet.
    engine->stop();
    const std::shared_ptr<ForegroundRun> newer = startedRun("now the packing list");
    const UserTaskItem todo = queue.add("Write the release notes", UserTaskPriority::normal);
    RunPartsSeed(engine->runs()).todos().setActiveTaskID(todo.id);
    RunPartsSeed(engine->runs()).queued().queuePrompt("after that, the budget");
    progress.clear();

    // The old run closes with a token that no longer matches the foreground's. It must then leave
    // everything shared alone: releasing the foreground would make the newer run look finished,
    // and sending the queued prompt or settling the active to-do would happen while that run is
    // still busy.
    RunPartsSeed(engine->runs()).foregroundWalk().closeForegroundRun(*old);

    const RunController& runs = engine->runs();
    EXPECT_TRUE(runs.foreground().busy());
    EXPECT_TRUE(runs.foreground().startedAt().has_value());
    EXPECT_EQ(runs.foreground().token(), newer->token);
    EXPECT_EQ(runs.todos().activeTaskID(), std::optional<QUuid>(todo.id));
    EXPECT_EQ(engine->live().queuedPrompt(), "after that, the budget");
    EXPECT_TRUE(engine->live().isRunning());
    EXPECT_TRUE(progress.isEmpty());
}

TEST_F(ForegroundWalkCloseTest, SlotIsGivenBackOnEveryPathOfTheWalk)
{
    ScriptedTool launcher("run_terminal", [](const ToolExecutor::ToolCall&) { return QString("launched"); });
    plans["run it"] = Plan{{Step{"run_terminal", {{"command", "open Notes.app"}}}}, "Launch Notes"};
    struct Case {
        const char* label;
        QString prompt;
        bool cancelFirst;
        bool throwing;
        bool failed;
    };
    // Only the thrown exception counts as a failure. A run cancelled before the walk ends
    // unfailed, just like an answered one.
    const QList<Case> cases{
        {"answered by a local plan", "run it", false, false, false},
        {"a plain request through the remaining routes", "refactor the parser module to use streams", false, false, false},
        {"cancelled before the walk", "run it", true, false, false},
        {"a route that throws", "run it", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The throwing source replaces the fixture's lookup in its plans and is not put back, so
        // this case has to stay last in the table.
        if (c.throwing) {
            engine->agentLoop().localPlans().setLocalPlanSource([](QString, QString, QList<ChatAttachment>, bool) -> std::optional<Plan> {
                throw std::runtime_error("planner broke");
            });
        }
        const std::shared_ptr<ForegroundRun> run = startedRun(c.prompt);
        if (c.cancelFirst)
            run->token->cancel();
        walk(run);
        // The count is compared after each case, so a slot kept by one path shows up under that
        // path's label. The baseline is the count from SetUp, because the monitor is shared by the
        // process.
        EXPECT_EQ(ResourceThrottleMonitor::shared().inFlightInference(), slotsBefore);
        EXPECT_FALSE(RunPartsSeed(engine->runs()).foreground().busy());
        EXPECT_EQ(run->failed, c.failed);
    }
}

} // namespace
