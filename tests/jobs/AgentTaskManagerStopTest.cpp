/*
 * Checks what stopping does to rows while the clock is moved by hand. Four rows, one for each
 * status used here, go in through setTasks, and the running one gets a heartbeat. One row is then
 * stopped by id, an unknown id is tried, and stopAll ends what is still live. The order matters,
 * because the later checks read the rows as the earlier stops left them.
 */
#include "services/jobs/AgentTaskManager.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

namespace {

AgentTaskManager::ManagedTask taskRow(DerozuTaskRunStatus status, bool foreground = false)
{
    AgentTaskManager::ManagedTask row;
    row.id = QUuid::createUuid();
    row.status = status;
    row.subStatus = QStringLiteral("Still working…");
    row.isForeground = foreground;
    return row;
}

TEST(AgentTaskManagerStopTest, StopOneRowWinsOverItsOutcomeAndStopAllOnlyEndsLiveRows)
{
    TestClock::Scope clock;
    AgentTaskManager manager;
    const auto running = taskRow(DerozuTaskRunStatus::running, true);
    const auto done = taskRow(DerozuTaskRunStatus::done, true);
    const auto queued = taskRow(DerozuTaskRunStatus::queued, true);
    const auto failed = taskRow(DerozuTaskRunStatus::failed);
    manager.setTasks({running, done, queued, failed});
    manager.startHeartbeat(running.id);

    // Stopping by id applies even to a row that is already done: its status becomes cancelled and
    // it leaves the foreground.
    manager.stop(done.id);
    EXPECT_EQ(manager.task(done.id)->status, DerozuTaskRunStatus::cancelled);
    EXPECT_EQ(manager.task(done.id)->subStatus, QStringLiteral("Stopped"));
    EXPECT_FALSE(manager.task(done.id)->isForeground);
    manager.stop(QUuid::createUuid()); // nothing to stop

    manager.stopAll();
    EXPECT_EQ(manager.runningCount(), 0);
    for (const QUuid& id : {running.id, queued.id}) {
        EXPECT_EQ(manager.task(id)->status, DerozuTaskRunStatus::cancelled);
        EXPECT_EQ(manager.task(id)->subStatus, QStringLiteral("Stopped"));
        // stopAll cancels these rows but leaves their foreground flag set, unlike a stop by id.
        EXPECT_TRUE(manager.task(id)->isForeground);
    }
    EXPECT_EQ(manager.task(failed.id)->status, DerozuTaskRunStatus::failed);
    EXPECT_EQ(manager.task(failed.id)->subStatus, QStringLiteral("Still working…"));
    // Finished rows stay in the Workers tab, now that none runs.
    for (const DerozuActiveTask& row : manager.workerTabTasks())
        EXPECT_NE(row.status, DerozuTaskRunStatus::running);

    // No heartbeat is left to move a stopped row's text on.
    clock.clock().advance(std::chrono::seconds(30));
    EXPECT_EQ(manager.task(running.id)->subStatus, QStringLiteral("Stopped"));
}

} // namespace
