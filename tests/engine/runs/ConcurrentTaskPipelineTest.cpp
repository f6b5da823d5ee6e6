/*
 * Runs agent tasks beside the foreground run, from spawn to the end of their rows, against a fake
 * model server and scripted local plans. A spawn makes a job and a task row under one id; the
 * pipeline then takes that id, picks a route by the kind of request and writes its progress and
 * outcome into the row. Tasks share one live slot, the concurrent task context, which a task takes
 * while it runs and gives up at its end if it still holds it. Interrupted jobs come back through
 * resume, which gives them rows and queues them for the same pipeline.
 */
#include "engine/runs/routes/WorkerRoutesFixture.h"

#include "platform/Clock.h"
#include "services/engine/live/TaskLiveLines.h"
#include "services/foundation/StudioLog.h"
#include "services/jobs/AgentTaskManager.h"
#include "services/tools/XcodeProjectNames.h"
#include "services/understanding/MasterTaskIntent.h"

#include "support/RunPartsSeed.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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
        // A nullopt root is replaced by the fixture's projects folder here, so the case of a task
        // without a root has to call the engine directly.
        engine->runs().spawnConcurrentAgentTask(prompt, QString(), root ? root : std::optional<QString>(projects), mode,
                                                profile, {});
        // A new job goes to the front of the list, so the first one is the job just spawned.
        return engine->live().jobs().first().id;
    }

    // Blocks, with the event loop turning, until the pipeline has ended. A test that must act in
    // the middle of a run has to hold the task itself instead.
    ConcurrentPipelineEnd runPipeline(const QUuid& id)
    {
        return QCoro::waitFor(engine->runs().runConcurrentPipeline(id, QString(), projects));
    }

    // Returns a copy of the row as it is now, or nullopt when the id has none. A kept copy does
    // not follow later changes, which lets a test compare before and after.
    std::optional<AgentTaskManager::ManagedTask> rowOf(const QUuid& id) const
    {
        return engine->taskManager().task(id);
    }

    // Matches the whole text of a line, not a part of it; a missing row counts as not having the
    // line.
    bool rowHadLine(const QUuid& id, const QString& text) const
    {
        const auto row = rowOf(id);
        return row && std::any_of(row->thinkingLines.cbegin(), row->thinkingLines.cend(),
                                  [&](const AgentThinkingLine& line) { return line.text == text; });
    }
};

TEST_F(ConcurrentTaskPipelineTest, SpawningMakesTheJobTheRowAndTheMessageAndCapsTheSteps)
{
    const QUuid id = spawn(QStringLiteral("count the lines in notes.txt"), AgentMode::max);
    const AgentJob& job = engine->live().jobs().first();
    EXPECT_TRUE(job.isBackground);
    EXPECT_EQ(job.status, JobStatus::queued) << "the queue, not the spawn, starts it";
    EXPECT_EQ(job.maxSteps, 64) << "max mode without the super-max preference";
    const auto row = rowOf(id);
    ASSERT_TRUE(row);
    // The row reads running from the spawn on, while its job is still queued, so before the
    // pipeline starts the two statuses differ.
    EXPECT_EQ(row->status, DerozuTaskRunStatus::running);
    EXPECT_EQ(row->projectRoot, projects);
    EXPECT_EQ(engine->taskManager().tasks().first().id, id);
    EXPECT_EQ(engine->live().messages().last().text,
              QStringLiteral("🔄 **") + job.title + QStringLiteral("** · ") + row->parsedJob->workerActionSummary()
                  + QStringLiteral(" — running in parallel"));
    EXPECT_TRUE(std::any_of(engine->live().workingTasks().cbegin(), engine->live().workingTasks().cend(),
                            [&](const DerozuActiveTask& task) { return task.id == id; }));

    // The preference stays on for the rest of this test. It lifts max mode from 64 steps to 128,
    // but leaves fast mode at 12 and the edit request at 16.
    StudioPreferences::shared().setSuperMaxEnabled(true);
    spawn(QStringLiteral("count the lines in notes.txt"), AgentMode::max);
    EXPECT_EQ(engine->live().jobs().first().maxSteps, 128);
    spawn(QStringLiteral("count the lines in notes.txt"), AgentMode::fast);
    EXPECT_EQ(engine->live().jobs().first().maxSteps, 12);
    spawn(QStringLiteral("tidy the changelog"), AgentMode::max);
    EXPECT_EQ(engine->live().jobs().first().maxSteps, 16) << "an edit needs few steps whatever the mode";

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
        std::optional<ToolResult> localAnswer; // none: no local plan
        const char* modelText;
        const char* liveLine;    // a sub-status the route set on the way
        const char* result;
        bool failed;
    };
    // Scaffold and image requests without a local plan fail with a fixed text and do not fall back
    // to the model. A question without one goes to the model, and the poem is answered by it
    // directly. Where the model's text is "unused", the expected result differs from it, so a
    // model reply taken by mistake would show up.
    const Case cases[] = {
        {"build a business calculator", RequestKind::directScaffold, ToolResult::success("✅ Scaffolded."), "unused",
         nullptr, "✅ Scaffolded.", false},
        {"build a business calculator", RequestKind::directScaffold, std::nullopt, "unused", nullptr, "❌ Scaffold failed",
         true},
        {"generate an image of a red fox in the snow", RequestKind::imageCreate, ToolResult::failure("❌ No image server"),
         "unused", "Generating image…", "❌ No image server", true},
        {"generate an image of a red fox in the snow", RequestKind::imageCreate, std::nullopt, "unused",
         "Generating image…", "❌ Image generation failed", true},
        {"write a short poem about the sea", RequestKind::creativeWriting, std::nullopt, "Waves fold on sand.", nullptr,
         "Waves fold on sand.", false},
        {"count the lines in notes.txt", RequestKind::question, ToolResult::success("✅ Counted."), "unused",
         "Running tools…", "✅ Counted.", false},
        {"count the lines in notes.txt", RequestKind::question, ToolResult::failure("❌ Count incomplete"), "unused",
         "Running tools…", "❌ Count incomplete", true},
        {"count the words in notes.txt", RequestKind::question, std::nullopt, "Indexed 3 files.", "Running tools…",
         "Indexed 3 files.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt);
        // Stops if the prompt no longer resolves to the kind named in the row, since the checks
        // below would then be testing another route.
        ASSERT_EQ(int(MasterTaskIntent::resolve(c.prompt, projects).kind.tag), int(c.kind));
        // Neighbouring rows share a prompt. Without the clear, the scaffold answer of the first
        // row would also serve the second, which expects to find no local plan.
        localAnswers.clear();
        if (c.localAnswer)
            localAnswers[c.prompt] = *c.localAnswer;
        model.alwaysText(c.modelText);
        const QUuid id = spawn(c.prompt);
        QStringList subStatuses;
        // The sub-status is overwritten as the run goes on, so it is collected at each change
        // rather than read at the end. The lambda refers to locals of this round and must be
        // disconnected before they go out of scope.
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
        // Rows with a null live line make no claim about the sub-statuses they pass through.
        if (c.liveLine) {
            EXPECT_TRUE(subStatuses.contains(QString::fromUtf8(c.liveLine)));
        }
        EXPECT_FALSE(RunPartsSeed(engine->runs()).foreground().concurrentTaskContext()) << "its own slot is let go";
    }
}

TEST_F(ConcurrentTaskPipelineTest, AWritingRequestWithoutAReplyGoesOnAsAToolsRequest)
{
    const QString prompt = QStringLiteral("write a short poem about the sea");
    // The empty reply leaves the writing route with nothing to return. The model stays empty for
    // the whole test, so the expected text can come from the local plan alone.
    model.alwaysText(QString());
    localAnswers[prompt] = ToolResult::success("✅ Saved poem.md.");
    const QUuid id = spawn(prompt);
    const ConcurrentPipelineEnd end = runPipeline(id);
    EXPECT_EQ(end.text, QStringLiteral("✅ Saved poem.md."));
    EXPECT_FALSE(end.failed);
    EXPECT_TRUE(planAsked.contains(prompt));
}

TEST_F(ConcurrentTaskPipelineTest, AMissingJobOrProfileFailsAtOnceWithoutRunningTheTask)
{
    const QUuid id = spawn(QStringLiteral("tidy the readme"));
    // A copy taken before either call, used below to show that the row gained no line, not even
    // the "Starting: " one.
    const AgentTaskManager::ManagedTask before = *rowOf(id);
    const ConcurrentPipelineEnd unknown = runPipeline(QUuid::createUuid());
    EXPECT_EQ(unknown.text, QStringLiteral("Error: job not found"));
    EXPECT_TRUE(unknown.failed);

    // Replaces the whole profile list, so the profile id stored in the job no longer finds a match
    // although the job itself exists.
    registry.setProfiles({model.profile(QStringLiteral("Another"))});
    const ConcurrentPipelineEnd missing = runPipeline(id);
    EXPECT_EQ(missing.text, QStringLiteral("Error: model profile missing"));
    EXPECT_TRUE(missing.failed);
    EXPECT_EQ(rowOf(id)->thinkingLines, before.thinkingLines);
    EXPECT_EQ(rowOf(id)->status, DerozuTaskRunStatus::failed) << "its job ends failed, so does its row";
    EXPECT_FALSE(RunPartsSeed(engine->runs()).foreground().concurrentTaskContext());
}

TEST_F(ConcurrentTaskPipelineTest, AFailingLoopEndsTheTaskFailedWhateverTheQuietHandlingShows)
{
    // No local answer is scripted for this prompt, so the request reaches the model loop and meets
    // the 500 reply.
    model.http().setReply("POST", model.chatPath(), FakeHttpServer::Reply{500, {}, "{\"error\":\"boom\"}"});
    const QUuid id = spawn(QStringLiteral("count the words in notes.txt"));
    const ConcurrentPipelineEnd end = runPipeline(id);
    EXPECT_TRUE(end.failed);
    EXPECT_FALSE(end.cancelled);
    EXPECT_EQ(rowOf(id)->status, DerozuTaskRunStatus::failed);
    EXPECT_EQ(rowOf(id)->subStatus, QStringLiteral("Task failed"));
    // The text may be empty, because errors can be handled quietly. The outcome must be read from
    // the failed flag and the row; a text, if there is one, has to start with "Error: ".
    if (!end.text.isEmpty()) {
        EXPECT_TRUE(end.text.startsWith(QStringLiteral("Error: "))) << end.text.toStdString();
    }
}

TEST_F(ConcurrentTaskPipelineTest, ATaskThatLostTheSlotKeepsItsLinesInItsOwnRowAndLeavesTheSlotToTheOther)
{
    const QUuid first = spawn(QStringLiteral("count the lines in notes.txt"));
    const QUuid second = spawn(QStringLiteral("count the words in notes.txt"));
    // The first's model step waits; meanwhile the second takes the live slot. Released,
    // the first calls a tool and takes another step before it answers.
    const QJsonObject call{{"function", QJsonObject{{"name", "read_file"}, {"arguments", QJsonObject{{"path", projects + "/notes.txt"}}}}}};
    const QJsonObject message{{"role", "assistant"}, {"content", ""}, {"tool_calls", QJsonArray{call}}};
    FakeHttpServer::Reply held =
        FakeHttpServer::json(QJsonDocument(QJsonObject{{"message", message}, {"done", true}}).toJson(QJsonDocument::Compact));
    // The server keeps this reply back until releaseHeld(), which leaves the first task suspended
    // inside its model step.
    held.held = true;
    // The queued reply serves the first request; the one after the tool call gets the standing
    // text "First done.".
    model.http().enqueue("POST", model.chatPath(), held);
    model.alwaysText(QStringLiteral("First done."));

    // Held as a task and not waited for, because the slot has to change hands while the first run
    // is suspended.
    QCoro::Task<ConcurrentPipelineEnd> firstRun = engine->runs().runConcurrentPipeline(first, QString(), projects);
    // Once the request has arrived, the first task is known to be in its model step and to have
    // taken the slot, which the next check confirms.
    ASSERT_TRUE(processEventsUntil([&] { return !model.http().requests("POST", model.chatPath()).isEmpty(); }));
    EXPECT_EQ(RunPartsSeed(engine->runs()).foreground().concurrentTaskContext(), first);
    // Moves the slot to the second task without running its pipeline, so whatever reaches the
    // second row from here on would come from the first.
    RunPartsSeed(engine->runs()).foreground().enterTaskContext(second);
    // Both baselines are taken after the switch and before the release, so they cover just the
    // part of the run in which the first task no longer holds the slot.
    const QList<AgentThinkingLine> secondBefore = rowOf(second)->thinkingLines;
    const qsizetype firstBefore = rowOf(first)->thinkingLines.size();

    model.http().releaseHeld();
    const ConcurrentPipelineEnd firstEnd = QCoro::waitFor(std::move(firstRun));
    EXPECT_EQ(firstEnd.text, QStringLiteral("First done."));
    // This line is written after the slot was lost, so it shows that the first task still reaches
    // its own row. The 12 is the step limit of fast mode.
    EXPECT_TRUE(rowHadLine(first, QStringLiteral("Step 2/12 — calling model")));
    EXPECT_GT(rowOf(first)->thinkingLines.size(), firstBefore);
    // Gathered for the failure message below, so that a stray line can be read there.
    QStringList landed;
    const std::optional<AgentTaskManager::ManagedTask> secondRow = rowOf(second);
    for (const AgentThinkingLine& line : secondRow->thinkingLines)
        landed.append(line.text);
    EXPECT_EQ(rowOf(second)->thinkingLines, secondBefore)
        << "nothing of the first lands in the second's row: " << landed.join(" | ").toStdString();
    EXPECT_EQ(rowOf(first)->status, DerozuTaskRunStatus::done);
    EXPECT_EQ(rowOf(second)->status, DerozuTaskRunStatus::running) << "the other task's end leaves this one";
    EXPECT_EQ(RunPartsSeed(engine->runs()).foreground().concurrentTaskContext(), second) << "only the task holding the slot lets it go";
    // The second task's pipeline never ran, so no end of a run would empty the slot; the test does
    // it by hand.
    RunPartsSeed(engine->runs()).foreground().enterTaskContext(std::nullopt);
}

TEST_F(ConcurrentTaskPipelineTest, ResumeGivesInterruptedJobsRowsQueuesThemAndSkipsJobsWithARowOrARunner)
{
    // The profile id has to be that of a registered profile, or the resumed job would end with
    // "model profile missing" instead of running.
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
    RunPartsSeed(engine->runs()).background().setJobs({done});
    // A marker text: if it is still there after the call, resume has posted nothing. A list with
    // just a done job has nothing to resume.
    engine->runStatusLine().post(StatusSource::run, QStringLiteral("Idle"));
    RunPartsSeed(engine->runs()).background().resumeInterruptedJobsIfNeeded(std::nullopt);
    EXPECT_TRUE(engine->taskManager().tasks().isEmpty());
    EXPECT_EQ(engine->live().statusLine(), QStringLiteral("Idle"));
    EXPECT_FALSE(engine->missions().queueDrainContext());

    // These four are unfinished, but two are to be left alone: owned gets a task row and live gets
    // a cancel token. Running and queued have neither, so they count as interrupted.
    const AgentJob running = makeJob("count the lines in notes.txt", JobStatus::running);
    const AgentJob queued = makeJob("count the words in notes.txt", JobStatus::queued);
    const AgentJob owned = makeJob("tidy the notes", JobStatus::running);
    const AgentJob live = makeJob("tidy the docs", JobStatus::running);
    AgentTaskManager::ManagedTask ownRow;
    ownRow.id = owned.id;
    ownRow.jobID = owned.id;
    ownRow.status = DerozuTaskRunStatus::running;
    engine->taskManager().setTasks({ownRow});
    // The kept token is what marks this job as still having a runner. It must be in place before
    // resume, or the job would be taken for interrupted.
    RunPartsSeed(engine->runs()).background().keepToken(live.id, std::make_shared<CancelToken>());
    RunPartsSeed(engine->runs()).background().setJobs({running, queued, owned, live, done});
    localAnswers["count the lines in notes.txt"] = ToolResult::success("✅ Counted lines.");
    localAnswers["count the words in notes.txt"] = ToolResult::success("✅ Counted words.");

    RunPartsSeed(engine->runs()).background().resumeInterruptedJobs(QStringLiteral("ACTIVE CHAT PROJECT: none"), projects);
    // Five jobs less the done one, the one with a row and the one with a runner leaves 2.
    EXPECT_EQ(engine->live().statusLine(), QStringLiteral("Resumed 2 interrupted task(s)"));
    const QList<StudioLogEntry> log = StudioLog::entries();
    EXPECT_TRUE(std::any_of(log.cbegin(), log.cend(), [](const StudioLogEntry& entry) {
        return entry.message == QStringLiteral("Resumed 2 interrupted agent tasks");
    }));
    // Resume stores the context text and the folder as a pair for the later drain of the queue.
    // The assert comes first because the next lines dereference it.
    ASSERT_TRUE(engine->missions().queueDrainContext());
    EXPECT_EQ(engine->missions().queueDrainContext()->first, QStringLiteral("ACTIVE CHAT PROJECT: none"));
    EXPECT_EQ(engine->missions().queueDrainContext()->second, projects);
    EXPECT_TRUE(rowOf(running.id));
    EXPECT_TRUE(rowOf(queued.id));
    EXPECT_FALSE(rowOf(live.id)) << "a job a runner still works on is not interrupted";
    // The row set up for owned plus one for each of the two resumed jobs.
    EXPECT_EQ(engine->taskManager().tasks().size(), 3);

    // In "after current" mode the queue waits; the drain of a free slot runs them
    // through the pipeline.
    const auto statusOf = [this](const QUuid& id) {
        for (const AgentJob& job : engine->live().jobs()) {
            if (job.id == id)
                return job.status;
        }
        // Returned for an id that is not in the list. No check here expects cancelled, so a lost
        // job fails the comparison.
        return JobStatus::cancelled;
    };
    // This job was running when it was interrupted; resume puts it back to queued so that the
    // queue can start it again.
    EXPECT_EQ(statusOf(running.id), JobStatus::queued);
    EXPECT_EQ(statusOf(owned.id), JobStatus::running) << "a job with a row is not queued again";
    EXPECT_EQ(statusOf(live.id), JobStatus::running);
    RunPartsSeed(engine->runs()).background().cancelToken(live.id);
    // The jobs are changed in a copy and written back with setJobs. With owned and live done, the
    // two resumed jobs are the only unfinished ones left for the queue.
    QList<AgentJob> jobs = engine->live().jobs();
    for (AgentJob& job : jobs) {
        if (job.id == owned.id || job.id == live.id)
            job.status = JobStatus::done;
    }
    RunPartsSeed(engine->runs()).background().setJobs(jobs);
    RunPartsSeed(engine->runs()).background().processQueue(QString(), projects, true);
    // The queue's work is not finished when processQueue returns, so the event loop is turned
    // until both jobs are done.
    ASSERT_TRUE(processEventsUntil([&] {
        return statusOf(running.id) == JobStatus::done && statusOf(queued.id) == JobStatus::done;
    }));
    EXPECT_EQ(rowOf(running.id)->status, DerozuTaskRunStatus::done);
    EXPECT_TRUE(rowOf(running.id)->thinkingLines.first().text.startsWith(QStringLiteral("Starting: ")))
        << "resumed jobs run through the concurrent pipeline";

    // Everything resumed already: nothing more happens.
    engine->runStatusLine().post(StatusSource::run, QString());
    // The status line was emptied just before, so a "Resumed" message of a second resume would be
    // seen. All five jobs are done by now.
    RunPartsSeed(engine->runs()).background().resumeInterruptedJobs(QString(), projects);
    EXPECT_TRUE(engine->live().statusLine().isEmpty());
}

TEST_F(ConcurrentTaskPipelineTest, WithNoFolderResumeWorksInTheProjectsFolder)
{
    // A queued job with neither a row nor a runner, so this call does resume it, unlike the call
    // with the finished job in the test above.
    AgentJob job;
    job.id = QUuid::createUuid();
    job.prompt = QStringLiteral("tidy the readme");
    job.profileID = profile.id;
    job.status = JobStatus::queued;
    job.isBackground = true;
    RunPartsSeed(engine->runs()).background().setJobs({job});
    RunPartsSeed(engine->runs()).background().resumeInterruptedJobsIfNeeded(std::nullopt);
    ASSERT_TRUE(engine->missions().queueDrainContext());
    // With nullopt as the folder, the stored drain context must name the default projects root, so
    // the queue still has a folder to work in.
    EXPECT_EQ(engine->missions().queueDrainContext()->second, ToolExecutor::defaultProjectsRoot());
}

} // namespace
