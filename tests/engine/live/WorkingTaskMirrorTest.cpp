#include "engine/live/LiveStateFixture.h"

#include "services/engine/live/WorkingTaskMirror.h"
#include "services/routing/ModelRegistry.h"
#include "support/LiveStateSeed.h"

namespace {

using Status = DerozuTaskRunStatus;

// The rows rebuilt from a registry, the live state and the jobs; the foreground facts
// and the model registry as each test sets them.
class WorkingTaskMirrorTest : public LiveStateFixture {
protected:
    AgentTaskManager& tasks = parts.tasks;
    bool foregroundBusy = false;
    std::optional<QUuid> foregroundTaskID;
    const ModelRegistry* registry = nullptr;

    WorkingTaskMirror::Rows rebuild() const
    {
        return WorkingTaskMirror::rebuild({tasks, live, foregroundBusy, foregroundTaskID, registry});
    }

    static AgentTaskManager::ManagedTask entry(Status status, const QString& subStatus, bool foreground = false)
    {
        AgentTaskManager::ManagedTask row;
        row.id = QUuid::createUuid();
        row.jobID = row.id;
        row.title = QStringLiteral("Entry title");
        row.modelName = QStringLiteral("Entry model");
        row.subStatus = subStatus;
        row.status = status;
        row.isForeground = foreground;
        return row;
    }

    static AgentJob job(JobStatus status, bool background, const QString& tool = QString())
    {
        AgentJob record;
        record.id = QUuid::createUuid();
        record.title = QStringLiteral("Job title");
        record.status = status;
        record.isBackground = background;
        record.currentTool = tool;
        record.profileID = QUuid::createUuid();
        return record;
    }
};

TEST_F(WorkingTaskMirrorTest, TheForegroundRowTakesTheLiveStateOrIsMadeFromItWhenBusy)
{
    const AgentTaskManager::ManagedTask fg = entry(Status::running, QStringLiteral("Reading"), true);
    tasks.setTasks({fg});
    foregroundTaskID = fg.id;
    LiveStateSeed(live).setLiveTaskTitle(QStringLiteral("Live title"));

    EXPECT_EQ(rebuild().working.first().title, QStringLiteral("Entry title")) << "not busy: the entry as it is";

    foregroundBusy = true;
    const WorkingTaskMirror::Rows rows = rebuild();
    ASSERT_EQ(rows.working.size(), 1);
    EXPECT_EQ(rows.working.first().title, QStringLiteral("Live title"));
    EXPECT_EQ(rows.working.first().subStatus, QStringLiteral("Reading")) << "an empty live status leaves it";

    // Busy without a row of its own: one is made first, from the prompt and the preset.
    tasks.setTasks({});
    LiveStateSeed(live).setLiveTaskTitle(QString());
    LiveStateSeed(live).setLastUserPrompt(QStringLiteral("😀").repeated(200));
    const WorkingTaskMirror::Rows made = rebuild();
    ASSERT_EQ(made.working.size(), 1);
    EXPECT_EQ(made.working.first().title, QStringLiteral("😀").repeated(80));
    EXPECT_EQ(made.working.first().subStatus, QStringLiteral("Planning next moves…"));
    EXPECT_EQ(made.working.first().modelName, ModelProfile::composerFast().name);
    EXPECT_TRUE(made.working.first().isForeground);
    EXPECT_TRUE(made.workerTab.isEmpty()) << "the Workers tab is the registry's alone";

    ModelRegistry models;
    ModelProfile active = ModelProfile::composerFast();
    active.id = QUuid::createUuid();
    active.name = QStringLiteral("Active one");
    models.setProfiles({active});
    models.setActiveProfileID(active.id);
    registry = &models;
    LiveStateSeed(live).setCompactLiveStatus(QStringLiteral("Building"));
    EXPECT_EQ(rebuild().working.first().modelName, QStringLiteral("Active one"));
    EXPECT_EQ(rebuild().working.first().subStatus, QStringLiteral("Building"));

    foregroundTaskID.reset();
    EXPECT_TRUE(rebuild().working.isEmpty()) << "busy without a task id adds nothing";
}

TEST_F(WorkingTaskMirrorTest, RunningBackgroundJobsGetARowOrUpdateTheirs)
{
    const AgentJob bare = job(JobStatus::running, true);
    const AgentJob queued = job(JobStatus::queued, true);
    const AgentJob foregroundJob = job(JobStatus::running, false);
    const AgentJob withTool = job(JobStatus::running, true, QStringLiteral("build_project"));
    AgentTaskManager::ManagedTask blank = entry(Status::running, QString());
    blank.jobID = withTool.id;
    blank.id = withTool.id;
    const AgentJob speaking = job(JobStatus::running, true);
    AgentTaskManager::ManagedTask speaks = entry(Status::done, QStringLiteral("Compiling"));
    speaks.id = QUuid::createUuid(); // a row of its own id, tied to the job
    speaks.jobID = speaking.id;
    tasks.setTasks({blank, speaks});
    LiveStateSeed(live).setJobs({bare, queued, foregroundJob, withTool, speaking});

    const QList<DerozuActiveTask> rows = rebuild().working;
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].id, withTool.id);
    EXPECT_FALSE(rows[0].subStatus.isEmpty()) << "a blank entry status gives way to the tool's";
    EXPECT_EQ(rows[0].title, QStringLiteral("Entry title"));
    EXPECT_EQ(rows[1].id, bare.id);
    EXPECT_EQ(rows[1].subStatus, QStringLiteral("Working…"));
    EXPECT_EQ(rows[1].title, QStringLiteral("Job title"));
    EXPECT_TRUE(rows[1].modelName.isEmpty()) << "no registry, no model name";
    EXPECT_FALSE(rows[1].isForeground);
    EXPECT_EQ(rows[2].id, speaking.id);
    EXPECT_EQ(rows[2].subStatus, QStringLiteral("Compiling"));
    EXPECT_EQ(rows[2].status, Status::running);

    EXPECT_EQ(rebuild().working, rows) << "a rebuild with nothing changed is equal";
}

} // namespace
