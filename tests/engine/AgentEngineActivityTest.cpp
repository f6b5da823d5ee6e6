#include "EngineFixture.h"

#include "services/jobs/AgentTaskManager.h"

namespace {

using AgentEngineActivityTest = EngineFixture;

TEST_F(AgentEngineActivityTest, TracePushesToTheCloudOnlyWhileRunning)
{
    engine.activity().emitTrace(AgentTraceEvent{QUuid::createUuid(), {}, QStringLiteral("idle")});
    EXPECT_EQ(hostServices.pushes, 0);
    engine.live().setIsRunning(true);
    engine.activity().emitTrace(AgentTraceEvent{QUuid::createUuid(), {}, QStringLiteral("busy")});
    EXPECT_EQ(hostServices.pushes, 1);
}

TEST_F(AgentEngineActivityTest, LiveUpdatesReachTheCurrentTaskRow)
{
    // No task row: only the engine's own fields change.
    engine.activity().pushThinking(QStringLiteral("Planning the edit"), AgentThinkingLineKind::planning);
    EXPECT_EQ(engine.live().compactLiveStatus(), QStringLiteral("Planning the edit"));
    engine.activity().touchLiveActivity(QStringLiteral("   "), QStringLiteral("ignored"));
    EXPECT_EQ(engine.live().liveTaskTitle(), QString());

    const QUuid foreground = QUuid::createUuid();
    const QUuid concurrent = QUuid::createUuid();
    AgentTaskManager::ManagedTask row{foreground, QStringLiteral("fg"), DerozuTaskRunStatus::running};
    AgentTaskManager::ManagedTask other{concurrent, QStringLiteral("cc"), DerozuTaskRunStatus::queued};
    engine.taskManager().setTasks({row, other});
    engine.runs().setForegroundTaskID(foreground);

    engine.activity().touchLiveActivity(QStringLiteral(" Reading main.swift "), QStringLiteral("MyApp"));
    EXPECT_EQ(engine.live().compactLiveStatus(), QStringLiteral("Reading main.swift"));
    EXPECT_EQ(engine.live().liveTaskTitle(), QStringLiteral("MyApp"));
    EXPECT_TRUE(engine.activity().lastLiveActivityAt().has_value());
    EXPECT_EQ(engine.taskManager().task(foreground)->subStatus, QStringLiteral("Reading main.swift"));
    EXPECT_EQ(engine.taskManager().task(foreground)->title, QStringLiteral("MyApp"));
    ASSERT_EQ(engine.live().workingTasks().size(), 2);
    EXPECT_EQ(engine.live().workingTasks().first().subStatus, QStringLiteral("Reading main.swift"));

    // A concurrent task's pipeline takes the live updates while it runs.
    engine.runs().setConcurrentTaskContext(concurrent);
    engine.activity().pushThinking(QStringLiteral("a thought"), AgentThinkingLineKind::thought);
    EXPECT_EQ(engine.taskManager().task(concurrent)->thinkingLines.size(), 1);
    EXPECT_TRUE(engine.taskManager().task(foreground)->thinkingLines.isEmpty());
}

TEST_F(AgentEngineActivityTest, StatusLineFollowsRunAndJobs)
{
    const auto job = [](JobStatus status, bool background) {
        AgentJob j;
        j.id = QUuid::createUuid();
        j.status = status;
        j.isBackground = background;
        return j;
    };
    struct Case {
        const char* name;
        bool busy;
        bool running;
        QList<AgentJob> jobs;
        const char* status;
    };
    const Case cases[] = {
        {"idle", false, false, {}, "Done — press ↩ to send next task"},
        {"still running keeps the line", false, true, {}, "unchanged"},
        {"queued only", false, false, {job(JobStatus::queued, false), job(JobStatus::queued, true)},
         "2 job(s) queued"},
        {"background", false, false, {job(JobStatus::running, true), job(JobStatus::queued, false)},
         "1 background job(s) running — ↩ to send more"},
        {"busy", true, true, {job(JobStatus::queued, false)}, "Working… (queue next task with ↩ in multitask mode)"},
        {"busy with background", true, true, {job(JobStatus::running, true), job(JobStatus::running, true)},
         "Working + 2 background job(s) — new tasks OK in multitask"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AgentEngine fresh;
        fresh.live().setStatusLine(QStringLiteral("unchanged"));
        fresh.runs().setForegroundBusyForTest(c.busy);
        fresh.live().setIsRunning(c.running);
        fresh.live().setJobs(c.jobs);
        fresh.updateStatusLine();
        EXPECT_EQ(fresh.live().statusLine(), QString::fromUtf8(c.status));
    }
}

} // namespace
