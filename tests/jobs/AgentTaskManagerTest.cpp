/*
 * Checks the list of task rows: how rows enter, are trimmed, change status and are picked for
 * display. Most tests put rows in with registerTask or setTasks, change them by id and read them
 * back with task(). Heartbeats run on the scoped test clock, so they move only when a test calls
 * tick(). A status change does not end a heartbeat on the spot; the tests let the next tick find
 * the new status. Several expected values depend on how many ticks came before, so adding or
 * removing a tick shifts the results after it.
 */
#include "services/jobs/AgentTaskManager.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

namespace {

using Status = DerozuTaskRunStatus;

AgentTaskManager::ManagedTask registryTask(Status status = Status::running, const QString& subStatus = QString(),
                                       bool foreground = false)
{
    AgentTaskManager::ManagedTask row;
    row.id = QUuid::createUuid();
    // Row and job share one id by default; the ingest test sets another jobID to prove which of
    // the two is matched.
    row.jobID = row.id;
    row.title = QStringLiteral("Task");
    row.status = status;
    row.subStatus = subStatus;
    row.isForeground = foreground;
    return row;
}

AgentJob registryJob(JobStatus status, bool background = true)
{
    AgentJob job;
    job.id = QUuid::createUuid();
    job.title = QStringLiteral("Job");
    job.prompt = QStringLiteral("fix the build");
    job.status = status;
    job.isBackground = background;
    job.profileID = QUuid::createUuid();
    job.mode = AgentMode::max;
    return job;
}

class AgentTaskManagerTest : public ::testing::Test {
protected:
    TestClock::Scope clockScope;
    AgentTaskManager manager;

    QString subStatusOf(const QUuid& id) const { return manager.task(id)->subStatus; }
    // One heartbeat period is three seconds, so a call wakes a live heartbeat once.
    void tick() { clockScope.clock().advance(std::chrono::seconds(3)); }
};

TEST_F(AgentTaskManagerTest, RegisterPutsTheRowFirstKeepsTheNewest48AndTheDroppedRowsHeartbeatEnds)
{
    const AgentTaskManager::ManagedTask oldest = registryTask(Status::running, QStringLiteral("Planning next moves…"));
    manager.registerTask(oldest);
    QList<QUuid> ids{oldest.id};
    // Adds 47 rows above the first one, which fills the list to exactly 48 with nothing dropped
    // yet. The next registration is the one that goes over the limit.
    for (int i = 1; i < 48; ++i) {
        const AgentTaskManager::ManagedTask row = registryTask(Status::done, QStringLiteral("Complete"));
        manager.registerTask(row);
        ids.prepend(row.id);
    }
    EXPECT_EQ(manager.tasks().size(), 48);
    EXPECT_EQ(manager.tasks().last().id, oldest.id);

    const AgentTaskManager::ManagedTask newest = registryTask();
    manager.registerTask(newest);
    EXPECT_EQ(manager.tasks().size(), 48);
    EXPECT_EQ(manager.tasks().first().id, newest.id);
    EXPECT_FALSE(manager.task(oldest.id)) << "the oldest drops off the end";
    tick(); // its heartbeat wakes, finds no row and ends without touching anything
    EXPECT_EQ(manager.tasks().size(), 48);
}

TEST_F(AgentTaskManagerTest, ARowKeepsItsNewest24LinesAnd200ThoughtsAndIgnoresBlankThoughts)
{
    const AgentTaskManager::ManagedTask row = registryTask();
    manager.setTasks({row});
    for (int i = 0; i < 25; ++i)
        manager.appendThinkingLine(row.id, QString::number(i), AgentThinkingLineKind::thought);
    ASSERT_EQ(manager.task(row.id)->thinkingLines.size(), 24);
    EXPECT_EQ(manager.task(row.id)->thinkingLines.first().text, QStringLiteral("1"));

    manager.appendThought(row.id, QStringLiteral(" \n "), AgentThoughtPhase::plan);
    EXPECT_TRUE(manager.task(row.id)->thoughtLog.isEmpty());
    // Steps 0 to 200 are 201 entries, one over the limit, so step 0 goes. The padding around each
    // text checks that it is trimmed before it is stored, and the step index and total are kept as
    // passed.
    for (int i = 0; i < 201; ++i)
        manager.appendThought(row.id, QStringLiteral("  step %1 \n").arg(i), AgentThoughtPhase::plan, i, 201);
    const QList<AgentThoughtEntry> log = manager.task(row.id)->thoughtLog;
    ASSERT_EQ(log.size(), 200);
    EXPECT_EQ(log.first().text, QStringLiteral("step 1"));
    EXPECT_EQ(log.last().stepIndex, 200);
    EXPECT_EQ(log.last().stepTotal, 201);
}

TEST_F(AgentTaskManagerTest, SubStatusIgnoresBlankTextEntirelyAndLinesSetItOnlyForActionAndPlanning)
{
    AgentTaskManager::ManagedTask row = registryTask(Status::running, QStringLiteral("Reading main.cpp"));
    row.modelName = QStringLiteral("Coder");
    manager.setTasks({row});

    // A blank sub-status rejects the whole update, so the title and model name passed along with
    // it are dropped too.
    manager.updateSubStatus(row.id, QStringLiteral("  \n"), QStringLiteral("New title"), QStringLiteral("Other"));
    EXPECT_EQ(manager.task(row.id)->title, QStringLiteral("Task"));
    EXPECT_EQ(manager.task(row.id)->modelName, QStringLiteral("Coder"));
    EXPECT_EQ(subStatusOf(row.id), QStringLiteral("Reading main.cpp"));

    manager.updateSubStatus(row.id, QStringLiteral("  Building  "), QString(), QStringLiteral("Other"));
    EXPECT_EQ(subStatusOf(row.id), QStringLiteral("Building"));
    EXPECT_EQ(manager.task(row.id)->title, QStringLiteral("Task")) << "an empty title changes nothing";
    EXPECT_EQ(manager.task(row.id)->modelName, QStringLiteral("Other"));

    const struct {
        AgentThinkingLineKind kind;
        bool setsStatus;
    } kinds[] = {{AgentThinkingLineKind::action, true},
                 {AgentThinkingLineKind::planning, true},
                 {AgentThinkingLineKind::thought, false},
                 {AgentThinkingLineKind::done, false}};
    for (const auto& c : kinds) {
        // Resets the text before each kind, so that a "line" left by an earlier case cannot pass
        // for the result of this one.
        manager.updateSubStatus(row.id, QStringLiteral("before"));
        manager.appendThinkingLine(row.id, QStringLiteral(" line \n"), c.kind);
        EXPECT_EQ(subStatusOf(row.id), c.setsStatus ? QStringLiteral("line") : QStringLiteral("before"))
            << toRaw(c.kind).toStdString();
    }
}

// The expected phrases fit a cycle of four, picked by the tick number modulo 4: Planning,
// Exploring, Coordinating, Still working. Tick 7 gives 7 % 4 = 3, so "Still working…"; tick 10
// gives 2, so "Coordinating next step…". On odd ticks only the Planning phrase moves on. On even
// ticks an empty text, "Queued…" and texts that begin with "Still working" move as well, while a
// specific text such as "Reading main.cpp" stays.
TEST_F(AgentTaskManagerTest, HeartbeatRotatesOnlyGenericStatusesByItsTicks)
{
    // Each case: the sub-status set before a tick, the tick it is read at, and what the
    // heartbeat leaves.
    const struct {
        const char* before;
        int tick;
        const char* after;
    } cases[] = {
        {"Planning next moves…", 1, "Exploring codebase…"},
        {"Exploring codebase…", 2, "Coordinating next step…"},
        {"Coordinating next step…", 3, "Coordinating next step…"},
        {"Coordinating next step…", 4, "Planning next moves…"},
        {"Planning next moves…", 7, "Still working…"},
        {"", 9, ""},
        {"", 10, "Coordinating next step…"},
        {"Queued…", 12, "Planning next moves…"},
        {"Reading main.cpp", 14, "Reading main.cpp"},
        {"Still working on it", 16, "Planning next moves…"},
    };
    const AgentTaskManager::ManagedTask row = registryTask();
    manager.registerTask(row);
    int ticks = 0;
    for (const auto& c : cases) {
        // Uses up the ticks between two cases with a specific text that the heartbeat leaves
        // alone. After the case at tick 4 this loop runs twice, for ticks 5 and 6, and the tick
        // below is number 7.
        while (ticks + 1 < c.tick) {
            manager.updateSubStatus(row.id, QStringLiteral("Reading a file"));
            tick();
            ++ticks;
        }
        // Writes the text through a copy of the row and setTasks, because updateSubStatus ignores
        // blank text and could not set the empty cases.
        AgentTaskManager::ManagedTask current = *manager.task(row.id);
        current.subStatus = QString::fromUtf8(c.before);
        QList<AgentTaskManager::ManagedTask> rows{current};
        manager.setTasks(rows); // the heartbeat handle stays
        tick();
        ++ticks;
        EXPECT_EQ(subStatusOf(row.id), QString::fromUtf8(c.after)) << "tick " << c.tick << " from " << c.before;
    }
}

TEST_F(AgentTaskManagerTest, AQueuedOrFinishedRowEndsItsHeartbeatAndMarkRunningStartsItAgain)
{
    const AgentTaskManager::ManagedTask row = registryTask(Status::running, QStringLiteral("Planning next moves…"));
    manager.registerTask(row);
    manager.markQueued(row.id);
    // The heartbeat wakes, finds the row queued and ends, leaving the text as it was.
    tick();
    EXPECT_EQ(manager.task(row.id)->status, Status::queued);
    EXPECT_EQ(subStatusOf(row.id), QStringLiteral("Queued…"));

    // The tick count starts again from zero here. Had it gone on from the tick above, the next
    // tick would be even and would already replace "Queued…".
    manager.markRunning(row.id);
    EXPECT_EQ(subStatusOf(row.id), QStringLiteral("Queued…")) << "running again keeps its text";
    const QDateTime started = *manager.task(row.id)->thinkingStartedAt;
    tick();
    EXPECT_EQ(subStatusOf(row.id), QStringLiteral("Queued…")) << "an odd tick moves only the first phrase";
    tick();
    EXPECT_EQ(subStatusOf(row.id), QStringLiteral("Coordinating next step…"));
    manager.markRunning(row.id);
    EXPECT_EQ(*manager.task(row.id)->thinkingStartedAt, started) << "the start time is set once";

    // With true as the second argument the row ends as failed, and the tick that follows must not
    // rotate that text.
    manager.markDone(row.id, true);
    EXPECT_EQ(subStatusOf(row.id), QStringLiteral("Task failed"));
    tick();
    EXPECT_EQ(subStatusOf(row.id), QStringLiteral("Task failed"));
}

TEST_F(AgentTaskManagerTest, IngestGivesOnlyUnfinishedJobsWithoutARowARowOfTheirOwn)
{
    const AgentJob done = registryJob(JobStatus::done);
    const AgentJob failed = registryJob(JobStatus::failed);
    const AgentJob cancelled = registryJob(JobStatus::cancelled);
    const AgentJob queued = registryJob(JobStatus::queued);
    const AgentJob background = registryJob(JobStatus::running);
    const AgentJob foreground = registryJob(JobStatus::running, false);
    AgentJob owned = registryJob(JobStatus::running);
    AgentTaskManager::ManagedTask ownRow = registryTask();
    // The row's own id differs from the job's, so the job is passed over only if rows are matched
    // by jobID.
    ownRow.jobID = owned.id;
    manager.setTasks({ownRow});

    // Three of the seven jobs are finished and one has a row, which leaves three. They come back
    // in the order given, but each new row goes to the front, so the list reads foreground,
    // background, queued, then the row that was there.
    const QList<AgentJob> ingested =
        manager.ingestInterruptedJobs({done, queued, failed, background, owned, cancelled, foreground});
    ASSERT_EQ(ingested.size(), 3);
    EXPECT_EQ(ingested[0].id, queued.id);
    EXPECT_EQ(ingested[1].id, background.id);
    EXPECT_EQ(ingested[2].id, foreground.id);
    EXPECT_EQ(manager.tasks().size(), 4);
    EXPECT_EQ(manager.tasks().first().id, foreground.id) << "each new row goes first";

    const auto queuedRow = manager.task(queued.id);
    EXPECT_EQ(queuedRow->status, Status::queued);
    EXPECT_EQ(queuedRow->subStatus, QStringLiteral("Queued…"));
    const auto backgroundRow = manager.task(background.id);
    EXPECT_EQ(backgroundRow->status, Status::running);
    EXPECT_EQ(backgroundRow->subStatus, QStringLiteral("Planning next moves…"));
    EXPECT_FALSE(backgroundRow->isForeground);
    EXPECT_EQ(backgroundRow->jobID, background.id);
    EXPECT_EQ(backgroundRow->prompt, background.prompt);
    EXPECT_EQ(backgroundRow->profileID, background.profileID);
    EXPECT_EQ(backgroundRow->mode, AgentMode::max);
    EXPECT_FALSE(backgroundRow->messageID);
    EXPECT_TRUE(manager.task(foreground.id)->isForeground);

    // Both jobs got rows from the first call, so a repeated call adds nothing.
    EXPECT_TRUE(manager.ingestInterruptedJobs({queued, background}).isEmpty()) << "each job once";
}

TEST_F(AgentTaskManagerTest, TheStripAndTheWorkersTabPickTheirRows)
{
    QList<AgentTaskManager::ManagedTask> rows;
    // Running, done and failed take turns, ten rows each, and every row carries its list position
    // as its sub-status, so the checks below can tell which row landed where.
    for (int i = 0; i < 30; ++i) {
        const Status status = i % 3 == 0 ? Status::running : (i % 3 == 1 ? Status::done : Status::failed);
        rows.append(registryTask(status, QString::number(i)));
    }
    rows[4].status = Status::queued;
    rows[5].isForeground = true; // failed, but foreground
    manager.setTasks(rows);

    const QList<DerozuActiveTask> tab = manager.workerTabTasks();
    ASSERT_EQ(tab.size(), 24);
    // 10 running and 1 queued first, in list order, then the finished ones in order.
    for (int i = 0; i < 11; ++i)
        EXPECT_TRUE(tab[i].status == Status::running || tab[i].status == Status::queued) << i;
    // The live rows are 0, 3, 4, 6, 9 and so on, which puts "9" at index 4. The 11 live rows leave
    // 13 places of the 24, and the finished rows 1, 2, 5, 7, 8, 10, 11, 13, 14, 16, 17, 19, 20
    // fill them, so "20" is last.
    EXPECT_EQ(tab[0].subStatus, QStringLiteral("0"));
    EXPECT_EQ(tab[4].subStatus, QStringLiteral("9"));
    EXPECT_EQ(tab[11].subStatus, QStringLiteral("1"));
    EXPECT_EQ(tab[23].subStatus, QStringLiteral("20"));

    // The strip takes the ten running rows, the queued one and the failed foreground one, 12 in
    // all. They keep list order, so row 5 stands between rows 4 and 6 and not at the end.
    const QList<DerozuActiveTask> strip = manager.workingTasks();
    ASSERT_EQ(strip.size(), 12);
    EXPECT_EQ(strip[1].subStatus, QStringLiteral("3"));
    EXPECT_EQ(strip[2].subStatus, QStringLiteral("4"));
    EXPECT_EQ(strip[3].subStatus, QStringLiteral("5"));
    EXPECT_TRUE(strip[3].isForeground);
}

} // namespace
