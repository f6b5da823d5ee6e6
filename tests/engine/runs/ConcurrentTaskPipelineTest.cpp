#include "engine/runs/routes/WorkerRoutesFixture.h"

#include "platform/Clock.h"
#include "services/engine/live/TaskLiveLines.h"
#include "services/foundation/StudioLog.h"
#include "services/jobs/AgentTaskManager.h"
#include "services/tools/XcodeProjectNames.h"
#include "services/understanding/MasterTaskIntent.h"

#include <QCoroTask>
#include <algorithm>

namespace {

using RequestKind = MasterTaskIntent::KindTag;

// Agent tasks beside the foreground run, from their spawn through the concurrent
// pipeline to their row's end, against the scripted model and scripted local plans; and
// the resume of interrupted jobs into that pipeline.
class ConcurrentTaskPipelineTest : public WorkerRoutesFixture {
protected:
    void SetUp() override
    {
        WorkerRoutesFixture::SetUp();
        bindModel();
    }

    // Spawns the request as an agent task; in "after current" mode its job stays queued
    // for the test to run.
    QUuid spawn(const QString& prompt, AgentMode mode = AgentMode::fast, std::optional<QString> root = std::nullopt)
    {
        engine->runs().spawnConcurrentAgentTask(prompt, QString(), root ? root : std::optional<QString>(projects), mode,
                                                profile, {});
        return engine->live().jobs().first().id;
    }

    ConcurrentPipelineEnd runPipeline(const QUuid& id)
    {
        return QCoro::waitFor(engine->runs().runConcurrentPipeline(id, QString(), projects));
    }

    std::optional<AgentTaskManager::ManagedTask> rowOf(const QUuid& id) const
    {
        return engine->taskManager().task(id);
    }

    bool rowHadLine(const QUuid& id, const QString& text) const
    {
        const auto row = rowOf(id);
        return row && std::any_of(row->thinkingLines.cbegin(), row->thinkingLines.cend(),
                                  [&](const AgentThinkingLine& line) { return line.text == text; });
    }
};

TEST_F(ConcurrentTaskPipelineTest, SpawningMakesTheJobTheRowAndTheMessageAndCapsTheSteps)
{
    const QUuid id = spawn(QStringLiteral("tidy the readme"), AgentMode::max);
    const AgentJob& job = engine->live().jobs().first();
    EXPECT_TRUE(job.isBackground);
    EXPECT_EQ(job.status, JobStatus::queued) << "the queue, not the spawn, starts it";
    EXPECT_EQ(job.maxSteps, 64) << "max mode without the super-max preference";
    const auto row = rowOf(id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->status, DerozuTaskRunStatus::running);
    EXPECT_EQ(row->projectRoot, projects);
    EXPECT_EQ(engine->taskManager().tasks().first().id, id);
    EXPECT_EQ(engine->live().messages().last().text,
              QStringLiteral("🔄 **") + job.title + QStringLiteral("** · ") + row->parsedJob->workerActionSummary()
                  + QStringLiteral(" — running in parallel"));
    EXPECT_TRUE(std::any_of(engine->live().workingTasks().cbegin(), engine->live().workingTasks().cend(),
                            [&](const DerozuActiveTask& task) { return task.id == id; }));

    StudioPreferences::shared().setSuperMaxEnabled(true);
    spawn(QStringLiteral("tidy the changelog"), AgentMode::max);
    EXPECT_EQ(engine->live().jobs().first().maxSteps, 128);
    spawn(QStringLiteral("tidy the changelog"), AgentMode::fast);
    EXPECT_EQ(engine->live().jobs().first().maxSteps, 12);

    // Without a root the task works in the install's projects folder.
    engine->runs().spawnConcurrentAgentTask(QStringLiteral("tidy the notes"), QString(), std::nullopt,
                                            AgentMode::fast, profile, {});
    EXPECT_EQ(rowOf(engine->live().jobs().first().id)->projectRoot, ToolExecutor::defaultProjectsRoot());
}

TEST_F(ConcurrentTaskPipelineTest, EachKindOfRequestTakesItsRouteAndEndsItsRowWithTheOutcome)
{
    struct Case {
        const char* prompt;
        RequestKind kind;
        const char* localAnswer; // none: no local plan
        const char* modelText;
        const char* liveLine;    // a sub-status the route set on the way
        const char* result;
        bool failed;
    };
    const Case cases[] = {
        {"create a calculator app", RequestKind::directScaffold, "✅ Scaffolded.", "unused", nullptr, "✅ Scaffolded.", false},
        {"create a calculator app", RequestKind::directScaffold, nullptr, "unused", nullptr, "❌ Scaffold failed", true},
        {"generate an image of a red fox in the snow", RequestKind::imageCreate, "❌ No image server", "unused",
         "Generating image…", "❌ No image server", true},
        {"generate an image of a red fox in the snow", RequestKind::imageCreate, nullptr, "unused", "Generating image…",
         "❌ Image generation failed", true},
        {"write a short poem about the sea", RequestKind::creativeWriting, nullptr, "Waves fold on sand.", nullptr,
         "Waves fold on sand.", false},
        {"tidy the readme", RequestKind::genericAction, "✅ Readme tidied.", "unused", "Running tools…", "✅ Readme tidied.",
         false},
        {"tidy the readme", RequestKind::genericAction, "❌ Tidy incomplete", "unused", "Running tools…",
         "❌ Tidy incomplete", true},
        {"index the assets folder", RequestKind::genericAction, nullptr, "Indexed 3 files.", "Running tools…",
         "Indexed 3 files.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt);
        ASSERT_EQ(MasterTaskIntent::resolve(c.prompt, projects).kind.tag, c.kind);
        localAnswers.clear();
        if (c.localAnswer)
            localAnswers[c.prompt] = c.localAnswer;
        model.alwaysText(c.modelText);
        const QUuid id = spawn(c.prompt);
        QStringList subStatuses;
        const auto watch = QObject::connect(&engine->taskManager(), &AgentTaskManager::tasksChanged, [&] {
            if (const auto row = rowOf(id))
                subStatuses.append(row->subStatus);
        });
        const ConcurrentPipelineEnd end = runPipeline(id);
        QObject::disconnect(watch);
        EXPECT_EQ(end.text, QString::fromUtf8(c.result));
        EXPECT_EQ(end.failed, c.failed);
        EXPECT_EQ(rowOf(id)->status, c.failed ? DerozuTaskRunStatus::failed : DerozuTaskRunStatus::done);
        EXPECT_TRUE(rowOf(id)->thinkingLines.first().text.startsWith(QStringLiteral("Starting: ")));
        if (c.liveLine) {
            EXPECT_TRUE(subStatuses.contains(QString::fromUtf8(c.liveLine)));
        }
        EXPECT_FALSE(engine->runs().concurrentTaskContext()) << "its own slot is let go";
    }
}

TEST_F(ConcurrentTaskPipelineTest, AWritingRequestWithoutAReplyGoesOnAsAToolsRequest)
{
    const QString prompt = QStringLiteral("write a short poem about the sea");
    model.alwaysText(QString());
    localAnswers[prompt] = "✅ Saved poem.md.";
    const QUuid id = spawn(prompt);
    const ConcurrentPipelineEnd end = runPipeline(id);
    EXPECT_EQ(end.text, QStringLiteral("✅ Saved poem.md."));
    EXPECT_FALSE(end.failed);
    EXPECT_TRUE(planAsked.contains(prompt));
}

TEST_F(ConcurrentTaskPipelineTest, AMissingJobOrProfileFailsAtOnceWithoutRunningTheTask)
{
    const QUuid id = spawn(QStringLiteral("tidy the readme"));
    const AgentTaskManager::ManagedTask before = *rowOf(id);
    const ConcurrentPipelineEnd unknown = runPipeline(QUuid::createUuid());
    EXPECT_EQ(unknown.text, QStringLiteral("Error: job not found"));
    EXPECT_TRUE(unknown.failed);

    registry.setProfiles({model.profile(QStringLiteral("Another"))});
    const ConcurrentPipelineEnd missing = runPipeline(id);
    EXPECT_EQ(missing.text, QStringLiteral("Error: model profile missing"));
    EXPECT_TRUE(missing.failed);
    EXPECT_EQ(rowOf(id)->thinkingLines, before.thinkingLines);
    EXPECT_EQ(rowOf(id)->status, DerozuTaskRunStatus::failed) << "its job ends failed, so does its row";
    EXPECT_FALSE(engine->runs().concurrentTaskContext());
}

TEST_F(ConcurrentTaskPipelineTest, AFailingLoopEndsTheTaskFailedWhateverTheQuietHandlingShows)
{
    model.http().setReply("POST", model.chatPath(), FakeHttpServer::Reply{500, {}, "{\"error\":\"boom\"}"});
    const QUuid id = spawn(QStringLiteral("index the assets folder"));
    const ConcurrentPipelineEnd end = runPipeline(id);
    EXPECT_TRUE(end.failed);
    EXPECT_FALSE(end.cancelled);
    EXPECT_EQ(rowOf(id)->status, DerozuTaskRunStatus::failed);
    EXPECT_EQ(rowOf(id)->subStatus, QStringLiteral("Task failed"));
    if (!end.text.isEmpty()) {
        EXPECT_TRUE(end.text.startsWith(QStringLiteral("Error: "))) << end.text.toStdString();
    }
}

TEST_F(ConcurrentTaskPipelineTest, TwoOverlappingTasksKeepTheirLinesApartAndTheFirstToEndLeavesTheOthersSlot)
{
    // Both reach the model; the first reply is held, so the second task starts and
    // ends while the first still waits.
    const QUuid first = spawn(QStringLiteral("index the assets folder"));
    const QUuid second = spawn(QStringLiteral("index the sounds folder"));
    model.replyTextHeld(QStringLiteral("First done."));
    model.alwaysText(QStringLiteral("Second done."));

    QCoro::Task<ConcurrentPipelineEnd> firstRun = engine->runs().runConcurrentPipeline(first, QString(), projects);
    ASSERT_TRUE(model.http().waitForRequests(1));
    ASSERT_TRUE(processEventsUntil([&] { return rowHadLine(first, QStringLiteral("Step 1/12 — calling model")); }));

    // The second takes the live slot and ends before the first.
    const ConcurrentPipelineEnd secondEnd = runPipeline(second);
    EXPECT_EQ(secondEnd.text, QStringLiteral("Second done."));

    // Each row got only its own lines.
    const QString secondLine = QStringLiteral("Starting: ") + rowOf(second)->parsedJob->activityDetail();
    EXPECT_FALSE(rowHadLine(first, secondLine));
    const auto countSteps = [&](const QUuid& id) {
        const auto row = rowOf(id);
        return std::count_if(row->thinkingLines.cbegin(), row->thinkingLines.cend(), [](const AgentThinkingLine& line) {
            return line.text.startsWith(QStringLiteral("Step "));
        });
    };
    EXPECT_EQ(countSteps(first), 1);
    EXPECT_EQ(countSteps(second), 1);
    EXPECT_EQ(rowOf(first)->status, DerozuTaskRunStatus::running) << "the other task's end leaves this one";

    EXPECT_FALSE(engine->runs().concurrentTaskContext()) << "the second held the slot last and let it go";

    // Another task holds the slot when the first ends: it keeps it.
    const QUuid other = QUuid::createUuid();
    engine->runs().setConcurrentTaskContext(other);
    model.http().releaseHeld();
    const ConcurrentPipelineEnd firstEnd = QCoro::waitFor(std::move(firstRun));
    EXPECT_EQ(firstEnd.text, QStringLiteral("First done."));
    EXPECT_EQ(rowOf(first)->status, DerozuTaskRunStatus::done);
    EXPECT_EQ(engine->runs().concurrentTaskContext(), other);
    engine->runs().setConcurrentTaskContext(std::nullopt);
}

TEST_F(ConcurrentTaskPipelineTest, ResumeGivesInterruptedJobsRowsQueuesThemAndSkipsJobsWithARowOrARunner)
{
    auto makeJob = [this](const QString& prompt, JobStatus status) {
        AgentJob job;
        job.id = QUuid::createUuid();
        job.title = prompt;
        job.prompt = prompt;
        job.profileID = profile.id;
        job.status = status;
        job.isBackground = true;
        job.createdAt = Clock::shared().now();
        return job;
    };
    const AgentJob done = makeJob("a finished job", JobStatus::done);
    engine->live().setJobs({done});
    engine->live().setStatusLine(QStringLiteral("Idle"));
    engine->runs().resumeInterruptedJobsIfNeeded(std::nullopt);
    EXPECT_TRUE(engine->taskManager().tasks().isEmpty());
    EXPECT_EQ(engine->live().statusLine(), QStringLiteral("Idle"));
    EXPECT_FALSE(engine->missions().queueDrainContext());

    const AgentJob running = makeJob("tidy the readme", JobStatus::running);
    const AgentJob queued = makeJob("tidy the changelog", JobStatus::queued);
    const AgentJob owned = makeJob("tidy the notes", JobStatus::running);
    const AgentJob live = makeJob("tidy the docs", JobStatus::running);
    AgentTaskManager::ManagedTask ownRow;
    ownRow.id = owned.id;
    ownRow.jobID = owned.id;
    ownRow.status = DerozuTaskRunStatus::running;
    engine->taskManager().setTasks({ownRow});
    engine->runs().setBackgroundToken(live.id, std::make_shared<CancelToken>());
    engine->live().setJobs({running, queued, owned, live, done});
    localAnswers["tidy the readme"] = "✅ Readme tidied.";
    localAnswers["tidy the changelog"] = "✅ Changelog tidied.";

    engine->runs().resumeInterruptedJobs(QStringLiteral("ACTIVE CHAT PROJECT: none"), projects);
    EXPECT_EQ(engine->live().statusLine(), QStringLiteral("Resumed 2 interrupted task(s)"));
    const QList<StudioLogEntry> log = StudioLog::entries();
    EXPECT_TRUE(std::any_of(log.cbegin(), log.cend(), [](const StudioLogEntry& entry) {
        return entry.message == QStringLiteral("Resumed 2 interrupted agent tasks");
    }));
    ASSERT_TRUE(engine->missions().queueDrainContext());
    EXPECT_EQ(engine->missions().queueDrainContext()->first, QStringLiteral("ACTIVE CHAT PROJECT: none"));
    EXPECT_EQ(engine->missions().queueDrainContext()->second, projects);
    EXPECT_TRUE(rowOf(running.id));
    EXPECT_TRUE(rowOf(queued.id));
    EXPECT_FALSE(rowOf(live.id)) << "a job a runner still works on is not interrupted";
    EXPECT_EQ(engine->taskManager().tasks().size(), 3);

    // In "after current" mode the queue waits; the drain of a free slot runs them
    // through the pipeline.
    const auto statusOf = [this](const QUuid& id) {
        for (const AgentJob& job : engine->live().jobs()) {
            if (job.id == id)
                return job.status;
        }
        return JobStatus::cancelled;
    };
    EXPECT_EQ(statusOf(running.id), JobStatus::queued);
    EXPECT_EQ(statusOf(owned.id), JobStatus::running) << "a job with a row is not queued again";
    EXPECT_EQ(statusOf(live.id), JobStatus::running);
    engine->runs().clearBackgroundTokensForTest();
    QList<AgentJob> jobs = engine->live().jobs();
    for (AgentJob& job : jobs) {
        if (job.id == owned.id || job.id == live.id)
            job.status = JobStatus::done;
    }
    engine->live().setJobs(jobs);
    engine->runs().processQueue(QString(), projects, true);
    ASSERT_TRUE(processEventsUntil([&] {
        return statusOf(running.id) == JobStatus::done && statusOf(queued.id) == JobStatus::done;
    }));
    EXPECT_EQ(rowOf(running.id)->status, DerozuTaskRunStatus::done);
    EXPECT_TRUE(rowOf(running.id)->thinkingLines.first().text.startsWith(QStringLiteral("Starting: ")))
        << "resumed jobs run through the concurrent pipeline";

    // Everything resumed already: nothing more happens.
    engine->live().setStatusLine(QString());
    engine->runs().resumeInterruptedJobs(QString(), projects);
    EXPECT_TRUE(engine->live().statusLine().isEmpty());
}

TEST_F(ConcurrentTaskPipelineTest, WithNoFolderResumeWorksInTheProjectsFolder)
{
    AgentJob job;
    job.id = QUuid::createUuid();
    job.prompt = QStringLiteral("tidy the readme");
    job.profileID = profile.id;
    job.status = JobStatus::queued;
    job.isBackground = true;
    engine->live().setJobs({job});
    engine->runs().resumeInterruptedJobsIfNeeded(std::nullopt);
    ASSERT_TRUE(engine->missions().queueDrainContext());
    EXPECT_EQ(engine->missions().queueDrainContext()->second, ToolExecutor::defaultProjectsRoot());
}

} // namespace
