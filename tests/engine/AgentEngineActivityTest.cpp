/*
 * Checks where the engine's live updates go: to the cloud while a run is on, and into the row of
 * the task they belong to. Trace events, thoughts and activity texts enter through the activity
 * part, and the results are read from the live state, the task manager and the push counter of the
 * host services. The rows are set first and then one is opened as the current task, so that
 * updates have a place to land.
 */
#include "EngineFixture.h"

#include "services/jobs/AgentTaskManager.h"

#include "support/RunPartsSeed.h"

namespace {

using AgentEngineActivityTest = EngineFixture;

TEST_F(AgentEngineActivityTest, TracePushesToTheCloudOnlyWhileRunning)
{
    AgentTraceEvent idle;
    idle.id = QUuid::createUuid();
    idle.title = QStringLiteral("idle");
    engine.activity().emitTrace(idle);
    EXPECT_EQ(hostServices.pushes, 0);
    engine.runStatusLine().setRunning(true);
    AgentTraceEvent busy;
    busy.id = QUuid::createUuid();
    busy.title = QStringLiteral("busy");
    engine.activity().emitTrace(busy);
    // The total is one, so the idle event is not sent late once the run starts.
    EXPECT_EQ(hostServices.pushes, 1);
}

TEST_F(AgentEngineActivityTest, LiveUpdatesReachTheCurrentTaskRow)
{
    // No task row: only the engine's own fields change.
    engine.activity().pushThinking(QStringLiteral("Planning the edit"), AgentThinkingLineKind::planning);
    EXPECT_EQ(engine.live().compactLiveStatus(), QStringLiteral("Planning the edit"));
    // A text of blanks is dropped together with its title.
    engine.activity().touchLiveActivity(QStringLiteral("   "), QStringLiteral("ignored"));
    EXPECT_EQ(engine.live().liveTaskTitle(), QString());

    const QUuid foreground = QUuid::createUuid();
    const QUuid concurrent = QUuid::createUuid();
    AgentTaskManager::ManagedTask row;
    row.id = foreground;
    row.title = QStringLiteral("fg");
    row.status = DerozuTaskRunStatus::running;
    AgentTaskManager::ManagedTask other;
    other.id = concurrent;
    other.title = QStringLiteral("cc");
    other.status = DerozuTaskRunStatus::queued;
    engine.taskManager().setTasks({row, other});
    // Ties the foreground run to its row; the updates below land there and replace the title fg
    // with MyApp.
    RunPartsSeed(engine.runs()).foreground().openTaskRow(foreground);

    // The blanks around the text are trimmed before it is shown and stored.
    engine.activity().touchLiveActivity(QStringLiteral(" Reading main.swift "), QStringLiteral("MyApp"));
    EXPECT_EQ(engine.live().compactLiveStatus(), QStringLiteral("Reading main.swift"));
    EXPECT_EQ(engine.live().liveTaskTitle(), QStringLiteral("MyApp"));
    EXPECT_TRUE(engine.activity().lastLiveActivityAt().has_value());
    EXPECT_EQ(engine.taskManager().task(foreground)->subStatus, QStringLiteral("Reading main.swift"));
    EXPECT_EQ(engine.taskManager().task(foreground)->title, QStringLiteral("MyApp"));
    // The queued row counts as working too, beside the running one.
    ASSERT_EQ(engine.live().workingTasks().size(), 2);
    EXPECT_EQ(engine.live().workingTasks().first().subStatus, QStringLiteral("Reading main.swift"));

    // A concurrent task's pipeline takes the live updates while it runs.
    RunPartsSeed(engine.runs()).foreground().enterTaskContext(concurrent);
    engine.activity().pushThinking(QStringLiteral("a thought"), AgentThinkingLineKind::thought);
    EXPECT_EQ(engine.taskManager().task(concurrent)->thinkingLines.size(), 1);
    EXPECT_TRUE(engine.taskManager().task(foreground)->thinkingLines.isEmpty());
}

} // namespace
