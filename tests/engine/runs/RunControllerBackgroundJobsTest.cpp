/*
 * Starts, ends and times out background jobs on a real engine with a scripted model, and checks
 * what each leaves in the job list, the chat, the log, the bar and the mission state. Tests either
 * start a job and process events until it has ended, or plan a mission, set its jobs' statuses by
 * hand and call the one step under test. The job list is the shared state: helpers copy it, change
 * the copy and put it back whole, so a status set this way runs none of the code that ends a job.
 */
#include "engine/runs/routes/WorkerRoutesFixture.h"

#include "platform/Clock.h"
#include "platform/PlatformPaths.h"
#include "services/engine/missions/ManifestLightJob.h"
#include "services/jobs/MissionManifestStore.h"
#include "services/jobs/MissionScheduler.h"
#include "services/resources/ResourceThrottleMonitor.h"
#include "support/MissionSamples.h"
#include "support/RunPartsSeed.h"

#include <QDir>

namespace {

// Background jobs from the start to the end: the route each takes, how it ends, the
// card it leaves, the counters of a worker mission and the mission's release.
class RunControllerBackgroundJobsTest : public WorkerRoutesFixture {
protected:
    // A queued job with a fresh id, so two jobs with the same prompt stay apart. The title falls
    // back to the prompt, which is why the cards below show the prompt's words.
    AgentJob makeJob(const QString& prompt, const QString& title = QString())
    {
        AgentJob job;
        job.id = QUuid::createUuid();
        job.title = title.isEmpty() ? prompt : title;
        job.prompt = prompt;
        job.profileID = profile.id;
        job.status = JobStatus::queued;
        job.maxSteps = 4;
        job.isBackground = true;
        job.createdAt = Clock::shared().now();
        return job;
    }

    // Puts the job at the front of the list and starts it, as the drain does.
    QUuid start(const AgentJob& job, const QString& context = QString())
    {
        QList<AgentJob> jobs = engine->live().jobs();
        jobs.prepend(job);
        // The list must hold the job before it starts, because its status and result are later
        // read from there by id.
        RunPartsSeed(engine->runs()).background().setJobs(jobs);
        RunPartsSeed(engine->runs()).background().startBackgroundJob(job, context, projects);
        return job.id;
    }

    // Null when the job has left the list. The pointer leads into the live list and holds only
    // until that list changes, so look the job up again after events or copy it.
    const AgentJob* jobOf(const QUuid& id) const
    {
        for (const AgentJob& job : engine->live().jobs()) {
            if (job.id == id)
                return &job;
        }
        return nullptr;
    }

    // An ended status alone is not enough: a job can be marked as failed while its task still
    // waits for the model. Waiting for both keeps a late task from touching the checks that
    // follow. An unknown id never counts as ended.
    bool ended(const QUuid& id) const
    {
        const AgentJob* job = jobOf(id);
        return job && !job->isActive() && engine->runs().runningTasks().isEmpty();
    }

    QStringList cards() const
    {
        QStringList texts;
        for (const ChatMessage& row : rowsOf(ChatMessageRole::jobComplete))
            texts.append(row.text);
        return texts;
    }

    // A planned worker mission of `workers` slices whose jobs are queued (not started).
    QList<QUuid> planMission(int workers, const QString& root = QString(), const QString& role = "Models")
    {
        // The role stands in the mission's prompts and not in the jobs' own, which read only
        // "slice 0", "slice 1" and so on.
        QStringList prompts;
        for (int i = 0; i < workers; ++i)
            prompts.append("YOUR ROLE: " + role + "\nslice " + QString::number(i));
        engine->missions().startWorkerMission("mission goal", prompts, "ctx",
                                              root.isEmpty() ? std::nullopt : std::optional<QString>(root));
        if (!root.isEmpty())
            engine->missions().setHyperProjectRoot(root);
        QList<QUuid> ids;
        QList<AgentJob> jobs;
        for (int i = 0; i < workers; ++i) {
            AgentJob job = makeJob("slice " + QString::number(i));
            // Prepending turns the list round, so use `ids` for a worker: `ids[i]` is worker index
            // i, shown in the log as W(i+1).
            jobs.prepend(job);
            engine->missions().registerWorkerJob(job.id, i);
            ids.append(job.id);
        }
        // Replaces the whole list; jobs of an earlier mission are gone from it.
        RunPartsSeed(engine->runs()).background().setJobs(jobs);
        return ids;
    }

    // Pairs the two lists by position, so `statuses` needs at least as many entries as `ids`. Jobs
    // not named in `ids` keep their status.
    void setStatuses(const QList<QUuid>& ids, const QList<JobStatus>& statuses)
    {
        QList<AgentJob> jobs = engine->live().jobs();
        for (AgentJob& job : jobs) {
            const qsizetype at = ids.indexOf(job.id);
            if (at >= 0)
                job.status = statuses.at(at);
        }
        RunPartsSeed(engine->runs()).background().setJobs(jobs);
    }
};

TEST_F(RunControllerBackgroundJobsTest, WorkerLimitTakesThePreferenceUpToSevenAndTheRequestsOwnRuleForAPrompt)
{
    struct Case {
        int preference;
        const char* prompt;
        int limit;
    };
    const Case cases[] = {{1, "", 1}, {7, "", 7}, {12, "", 7}, {1, "build a todo app", 2}};
    for (const Case& c : cases) {
        StudioPreferences::shared().setWorkerCount(c.preference);
        EXPECT_EQ(RunPartsSeed(engine->runs()).background().workerLimit(AgentMode::fast, c.prompt), c.limit) << c.preference << c.prompt;
    }
    StudioPreferences::shared().setWorkerCount(12);
    // A lower bound only, since the request's own rule sets the number.
    EXPECT_GE(RunPartsSeed(engine->runs()).background().workerLimit(AgentMode::fast, "build a chess engine with tests"), 2);
}

TEST_F(RunControllerBackgroundJobsTest, AJobOutsideAMissionTriesAToolPlanFirstAndAFailedPlanEndsItFailed)
{
    bindModel();
    model.alwaysText("Indexed 3 files.");
    // The prompts are the keys: a job whose prompt has an entry here gets that result as its plan,
    // while "index the assets folder" has none.
    localAnswers["tidy the readme"] = ToolResult::success("✅ Readme tidied.");
    localAnswers["index the docs"] = ToolResult::failure("❌ Index incomplete");

    const QUuid tidy = start(makeJob("tidy the readme"));
    ASSERT_TRUE(processEventsUntil([&] { return ended(tidy); }));
    EXPECT_EQ(jobOf(tidy)->status, JobStatus::done);
    EXPECT_EQ(jobOf(tidy)->result, "✅ Readme tidied.");

    const QUuid index = start(makeJob("index the docs"));
    ASSERT_TRUE(processEventsUntil([&] { return ended(index); }));
    EXPECT_EQ(jobOf(index)->status, JobStatus::failed);
    // Checked before the third job starts: neither the plan that worked nor the one that failed
    // led to a model request.
    EXPECT_TRUE(model.conversations().isEmpty());

    // Without a plan the job goes on to the model.
    const QUuid other = start(makeJob("index the assets folder"));
    ASSERT_TRUE(processEventsUntil([&] { return ended(other); }));
    EXPECT_EQ(jobOf(other)->result, "Indexed 3 files.");
    // All three were asked, so the third reached the model only after the plan had its turn.
    EXPECT_EQ(planAsked, (QStringList{"tidy the readme", "index the docs", "index the assets folder"}));
    EXPECT_EQ(cards(),
        (QStringList { "✅ BACKGROUND JOB COMPLETE: tidy the readme\n─────────────────\n✅ Readme tidied.",
            "❌ BACKGROUND JOB FAILED: index the docs\n─────────────────\n❌ Index incomplete",
            "✅ BACKGROUND JOB COMPLETE: index the assets folder\n─────────────────\nIndexed 3 files." }));
    // The clean-up's status line follows the job's own once nothing runs any more.
    EXPECT_EQ(engine->live().statusLine(), "Done — press ↩ to send next task");
    EXPECT_FALSE(engine->live().isRunning());
}

// A model that answers in prose however often the plan check reminds it: the job ends
// failed with the check's reason after three reminders, long before its step cap, and no
// local answer or plan is tried in its place (the plan had its turn before the model).
TEST_F(RunControllerBackgroundJobsTest, AJobWhosePlanCheckCannotPassEndsFailedWithItsReason)
{
    bindModel();
    model.alwaysText("Sure, just flip the switch.");
    const QString prompt = QStringLiteral("add a dark mode toggle to the settings screen");
    engine->chatPanel().rememberUserPrompt(prompt);
    AgentJob job = makeJob(prompt);
    // Far above what the job uses, so its end cannot come from the step cap.
    job.maxSteps = 64;

    const QUuid id = start(job);
    ASSERT_TRUE(processEventsUntil([&] { return ended(id); }));
    EXPECT_EQ(jobOf(id)->status, JobStatus::failed);
    EXPECT_EQ(jobOf(id)->result, "❌ Plan not complete — planned edit_file/write_file was not executed successfully "
                                 "(still so after 3 reminders)");
    // One first answer and one after each of the three reminders.
    EXPECT_EQ(model.conversations().size(), 4);
    EXPECT_EQ(planAsked, QStringList{prompt});
}

// Two ways lead to a plan before the model: a worker index divisible by eight, or a scaffold role.
// The role given by `planMission` is Models, so the first half tests the index alone.
TEST_F(RunControllerBackgroundJobsTest, OnlyEveryEighthHyperWorkerAndAScaffoldRoleTryAPlanBeforeTheModel)
{
    bindModel();
    model.alwaysText("Slice done.");
    const QList<QUuid> ids = planMission(10);
    localAnswers["mission goal"] = ToolResult::success("✅ Planned locally.");
    // The others are out of the way: an ended job's refill starts nothing else.
    setStatuses(ids.mid(0, 8), QList<JobStatus>(8, JobStatus::cancelled));
    // Worker 8 (index 8) plans with the mission's own prompt; worker 9 goes to its model.
    AgentJob eighth = *jobOf(ids[8]);
    // Both jobs are copied out before either starts, because starting one may change the list the
    // pointers lead into.
    AgentJob ninth = *jobOf(ids[9]);
    RunPartsSeed(engine->runs()).background().startBackgroundJob(eighth, QString(), projects);
    RunPartsSeed(engine->runs()).background().startBackgroundJob(ninth, QString(), projects);
    ASSERT_TRUE(processEventsUntil([&] { return !jobOf(ids[8])->isActive() && !jobOf(ids[9])->isActive(); }));
    EXPECT_EQ(jobOf(ids[8])->result, "✅ Planned locally.");
    EXPECT_EQ(jobOf(ids[9])->result, "Slice done.");
    // Index 8 leaves no remainder by eight and asks for a plan; index 9 leaves 1 and does not. The
    // key asked for is the mission's goal, not the job's "slice 8".
    EXPECT_EQ(planAsked, QStringList{"mission goal"});
    // The log counts workers from one, so indexes 8 and 9 appear as W9 and W10.
    EXPECT_EQ(engine->live().hyperMissionLog().filter("Started W"), (QStringList{"Started W9", "Started W10"}));
    EXPECT_TRUE(engine->live().hyperMissionLog().contains("Done W9"));
    EXPECT_TRUE(engine->live().hyperMissionLog().contains("Done W10"));

    // A scaffolding worker plans first whatever its number.
    const QList<QUuid> next = planMission(3);
    // Index 1 would not plan by its number, so a plan here can come only from the role.
    setStatuses({next[0], next[2]}, {JobStatus::cancelled, JobStatus::cancelled});
    QList<AgentJob> jobs = engine->live().jobs();
    for (AgentJob& job : jobs) {
        // The role is put into the job's own prompt; the mission's prompt for this slice still
        // says Models.
        if (job.id == next[1])
            job.prompt = "YOUR ROLE: Scaffold\nlay out the folders";
    }
    RunPartsSeed(engine->runs()).background().setJobs(jobs);
    RunPartsSeed(engine->runs()).background().startBackgroundJob(*jobOf(next[1]), QString(), projects);
    ASSERT_TRUE(processEventsUntil([&] { return !jobOf(next[1])->isActive(); }));
    EXPECT_EQ(jobOf(next[1])->result, "✅ Planned locally.");
    // The second entry is the scaffold worker's, again asked with the mission's goal.
    EXPECT_EQ(planAsked, (QStringList{"mission goal", "mission goal"}));
}

// Ties two worker jobs to the jobs of a saved manifest, whose roles then decide that no model is
// needed. The end of each must travel back through that tie into the manifest's file.
TEST_F(RunControllerBackgroundJobsTest, ExploreAndArchitectJobsOfASavedMissionEndWithoutAModel)
{
    bindModel();
    MissionManifest manifest = MissionSamples::manifest({}, "running");
    manifest.blueprintSummary = "Three screens and a store.";
    manifest.jobs = {{"explore-1", MissionRole::explore}, {"arch-1", MissionRole::architect}};
    engine->missions().resumeManifest(std::make_shared<MissionScheduler>(manifest, projects + "/Shop"));
    QDir().mkpath(projects + "/Shop");

    const QList<QUuid> ids = planMission(2, projects + "/Shop");
    // The map has to stand before the jobs start; it is what links a worker's random id to a
    // manifest job's name.
    engine->missions().mapAgentJobToManifestJob(ids[0], "explore-1");
    engine->missions().mapAgentJobToManifestJob(ids[1], "arch-1");
    for (const QUuid& id : ids) {
        // A copy, since starting the job may change the list that `jobOf` points into.
        const AgentJob job = *jobOf(id);
        RunPartsSeed(engine->runs()).background().startBackgroundJob(job, QString(), projects + "/Shop");
    }
    ASSERT_TRUE(processEventsUntil([&] { return !jobOf(ids[0])->isActive() && !jobOf(ids[1])->isActive(); }));
    // Only the heading is fixed; what follows it is left open.
    EXPECT_TRUE(jobOf(ids[0])->result->startsWith("✅ **explore-1** — Discovery complete (read-only)\n\n"));
    EXPECT_EQ(jobOf(ids[1])->result,
              "✅ **arch-1** — Architecture & plan (from approved blueprint)\n\nThree screens and a store.");
    EXPECT_TRUE(model.conversations().isEmpty());
    // Each ended job is recorded in the mission file, and the last one closes the mission.
    ASSERT_TRUE(processEventsUntil([&] { return engine->missions().manifestScheduler() == nullptr; }));
    // Read from disk, because the scheduler has been let go by now and the file is what remains.
    const std::optional<MissionManifest> saved = MissionManifestStore::load(projects + "/Shop");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->status, "complete");
    EXPECT_EQ(saved->jobs[0].status, MissionJobStatus::done);
    EXPECT_EQ(saved->jobs[1].status, MissionJobStatus::done);
    const QList<ChatMessage>& messages = engine->live().messages();
    EXPECT_TRUE(std::any_of(messages.cbegin(), messages.cend(), [](const ChatMessage& message) {
        return message.text == "✅ **Mission manifest complete** — 2/2 jobs done";
    }));
}

TEST(ManifestLightJobTest, ArchitectConfirmsThePromptOrCutsTheBlueprint)
{
    MissionJob architect{"arch-1", MissionRole::architect};
    // Longer than the cut, so the text below shows that 200 of the 500 characters are kept when
    // there is no blueprint summary.
    architect.prompt = QString(500, QLatin1Char('p'));
    MissionManifest manifest;
    EXPECT_EQ(ManifestLightJob::architectureResult(architect, manifest),
              "✅ **arch-1** — Architecture & plan (from approved blueprint)\n\nArchitecture confirmed for: "
                  + QString(200, QLatin1Char('p')));
    // The cut counts characters as the user sees them: a flag is one.
    manifest.blueprintSummary = QString(5999, QLatin1Char('b')) + "🇩🇪" + "tail";
    // 5999 letters and the flag make 6000 characters, so "tail" is dropped. The flag takes four
    // UTF-16 units; a cut at 6000 units would fall inside it and leave a broken half.
    EXPECT_TRUE(ManifestLightJob::architectureResult(architect, manifest).endsWith(QString("b") + "🇩🇪"));
    EXPECT_EQ(ManifestLightJob::plainResult("impl-2"), "Job impl-2 complete.");
    EXPECT_TRUE(ManifestLightJob::runsWithoutModel(MissionRole::explore));
    EXPECT_FALSE(ManifestLightJob::runsWithoutModel(MissionRole::implement));
}

TEST_F(RunControllerBackgroundJobsTest, AJobWhoseProfileWasDeletedStartsWithTheFastPreset)
{
    bindModel();
    model.alwaysText("Ran anyway.");
    AgentJob job = makeJob("index the assets folder");
    // A new random id matches no stored profile, just as after a deletion.
    job.profileID = QUuid::createUuid();
    const QUuid id = start(job);
    // No events have been processed since the start, so the job is marked as running within the
    // call itself.
    EXPECT_EQ(jobOf(id)->status, JobStatus::running);
    ASSERT_TRUE(processEventsUntil([&] { return ended(id); }));
    EXPECT_EQ(jobOf(id)->status, JobStatus::done);
}

// The stall check ends the job while its request is still open, and the answer arrives afterwards.
// The late answer must neither add a second card nor leave the inference slot taken.
TEST_F(RunControllerBackgroundJobsTest, AJobTimedOutByTheStallCheckEndsOnceAndGivesItsSlotBack)
{
    bindModel();
    model.replyTextHeld("Too late.");
    // The monitor is shared by the whole process, so the count is compared with its value before
    // and not with zero.
    const int inFlightBefore = ResourceThrottleMonitor::shared().inFlightInference();
    const QUuid id = start(makeJob("index the assets folder"));
    // Waits until the request is really out; timing the job out earlier would not test a slot in
    // use.
    ASSERT_TRUE(processEventsUntil([this] { return !model.conversations().isEmpty(); }));

    // Started long ago: past any worker limit.
    QList<AgentJob> jobs = engine->live().jobs();
    // `start` puts the job at the front, so the first entry is this one. An hour back is enough to
    // count as stuck without any waiting.
    jobs.first().startedAt = Clock::shared().now().addSecs(-3600);
    RunPartsSeed(engine->runs()).background().setJobs(jobs);
    RunPartsSeed(engine->runs()).watchdogs().failStuckBackgroundJobs();
    EXPECT_EQ(jobOf(id)->status, JobStatus::failed);

    // Order matters: the answer is let through only after the job has failed.
    model.http().releaseHeld();
    ASSERT_TRUE(processEventsUntil([&] { return engine->runs().runningTasks().isEmpty(); }));
    EXPECT_EQ(cards().size(), 1);
    EXPECT_TRUE(cards().first().startsWith("❌ BACKGROUND JOB FAILED: index the assets folder"));
    EXPECT_EQ(ResourceThrottleMonitor::shared().inFlightInference(), inFlightBefore);
    EXPECT_FALSE(engine->live().isRunning());
}

TEST_F(RunControllerBackgroundJobsTest, FinishingWritesTheCardStatisticsAndStatusAndNeverEndsAJobTwice)
{
    struct Case {
        const char* result;
        bool failed;
        const char* card;
        const char* status;
    };
    const Case cases[] = {
        {"", false, "✅ BACKGROUND JOB COMPLETE: Job\n─────────────────\nFinished with no text output.",
         "✅ Job done: Job — ↩ for next task"},
        {"", true, "❌ BACKGROUND JOB FAILED: Job\n─────────────────\nSee terminal log.", "❌ Job failed: Job"},
    };
    for (const Case& c : cases) {
        // Each case counts its own cards, so those of the one before must go.
        engine->chatRows().setMessages({});
        AgentJob job = makeJob("p", "Job");
        job.status = JobStatus::running;
        // The job has to be in the list and active, or ending it would change nothing.
        RunPartsSeed(engine->runs()).background().setJobs({job});
        RunPartsSeed(engine->runs()).background().finishJob(job.id, c.result, c.failed);
        EXPECT_EQ(cards(), QStringList{c.card});
        EXPECT_EQ(engine->live().statusLine(), c.status);
        // Ended already: a late second end changes nothing.
        RunPartsSeed(engine->runs()).background().finishJob(job.id, "again", !c.failed);
        EXPECT_EQ(cards().size(), 1);
        EXPECT_EQ(jobOf(job.id)->result, c.result);
    }

    // The run's statistics stand before the result; the log keeps 500 characters.
    AgentSessionStats stats;
    stats.filesWritten = 2;
    stats.terminalRuns = 1;
    // Recorded before the job ends, since the summary is put together at that moment.
    RunPartsSeed(engine->runs()).build().recordStats(stats);
    AgentJob job = makeJob("p", "Stats");
    job.status = JobStatus::running;
    RunPartsSeed(engine->runs()).background().setJobs({job});
    const QString longResult = QString(600, QLatin1Char('r'));
    RunPartsSeed(engine->runs()).background().finishJob(job.id, longResult, false);
    EXPECT_EQ(jobOf(job.id)->result, stats.summaryLine() + "\n\n" + longResult);
    EXPECT_TRUE(engine->live().terminalLog().contains("📊 " + stats.summaryLine()));
    // The 500 characters include the statistics line and the blank line after it, so fewer than
    // 500 of the 600 letters reach the log. The job's result keeps them all.
    EXPECT_TRUE(engine->live().terminalLog().contains(
        "✅ BACKGROUND JOB COMPLETE: Stats\n" + (stats.summaryLine() + "\n\n" + longResult).left(500)));
}

TEST_F(RunControllerBackgroundJobsTest, AFailedPolishWorkerWhoseBuildSucceededIsAPartialSuccess)
{
    const QString root = projects + "/Shop";
    // The built app in the DerivedData folder is the sign of a good build here; its folder begins
    // with the project's name, Shop. Nothing is recorded in the build statistics.
    QDir().mkpath(
        PlatformPaths::home() + "/Library/Developer/Xcode/DerivedData/Shop-abc/Build/Products/Debug/Shop.app");
    const QList<QUuid> ids = planMission(1, root, "Polish");
    setStatuses(ids, {JobStatus::running});

    RunPartsSeed(engine->runs()).background().finishJob(ids[0], "503 busy", true);

    // The job was ended as failed and is stored as done, with the original error kept below the
    // explanation. That needs the Polish role, the project root and the built app together.
    EXPECT_EQ(jobOf(ids[0])->status, JobStatus::done);
    EXPECT_EQ(jobOf(ids[0])->result,
              "⚠️ **Partial success** — build succeeded; AI polish skipped (Ollama busy).\n\n503 busy");
    EXPECT_TRUE(cards().first().startsWith("✅ BACKGROUND JOB COMPLETE: "));
    // The worker's own end is logged as it came in.
    EXPECT_TRUE(engine->live().hyperMissionLog().contains("Failed W1"));
}

TEST_F(RunControllerBackgroundJobsTest, PlannedMissionCountersFollowTheJobsAndInstantSlicesStayCapped)
{
    const QList<QUuid> ids = planMission(10);
    using S = JobStatus;
    // Three done and one failed make 4 completed, then 2 running and 4 queued, which adds up to
    // the 10 planned.
    setStatuses(ids, {S::done, S::done, S::done, S::failed, S::running, S::running, S::queued, S::queued, S::queued,
                      S::queued});
    engine->runs().syncWorkerProgress();
    const JobProgressSnapshot& progress = engine->live().jobProgress();
    EXPECT_EQ(progress.completedWorkers, 4);
    EXPECT_EQ(progress.activeWorkers, 2);
    EXPECT_EQ(progress.queuedWorkers, 4);
    EXPECT_EQ(progress.maxWorkers, 10);
    // The bar starts at 0.12 and the jobs share 0.86: 4 of 10 ended gives 0.12 + 0.344 = 0.464.
    EXPECT_DOUBLE_EQ(progress.fraction, 0.12 + 0.86 * 0.4);
    EXPECT_EQ(progress.phase, "Ruvev Odiz");
    // The failed worker is part of "4/10 workers done": the words follow the count of ended jobs.
    EXPECT_EQ(progress.detail, "4/10 workers done · 2 running · 4 queued · 2 AI at once");
    EXPECT_EQ(progress.activeNodeIndex, 1);
    EXPECT_EQ(progress.nodeCount, 12);

    // A file written counts at once; a read does not; the total is never passed.
    engine->runs().bumpInstantMicroSlices("read_file", ids[4]);
    EXPECT_EQ(engine->missions().hyperMission()->instantMicroCompleted, 0);
    for (int i = 0; i < 9; ++i)
        engine->runs().bumpInstantMicroSlices("write_file", ids[4]);
    // Ten slices less the 4 already completed leave room for 6, so the last three of the nine
    // writes count for nothing, and 4 + 6 gives the 10 checked next.
    EXPECT_EQ(engine->missions().hyperMission()->instantMicroCompleted, 6);
    EXPECT_EQ(engine->live().jobProgress().logicalSlicesDone, 10);
    EXPECT_TRUE(engine->live().hyperMissionLog().contains("W5 instant write_file"));

    // Every job cancelled: the counts change, the bar's words stay.
    setStatuses(ids, QList<JobStatus>(10, S::cancelled));
    engine->runs().syncWorkerProgress();
    // Cancelled jobs do not count as completed, unlike failed ones.
    EXPECT_EQ(engine->live().jobProgress().completedWorkers, 0);
    EXPECT_EQ(engine->live().jobProgress().detail, "4/10 workers done · 2 running · 4 queued · 2 AI at once");
}

TEST_F(RunControllerBackgroundJobsTest, WithoutAMissionTheBarCountsRunningTasksAndTheForeground)
{
    // The current token and start time are handed back unchanged, so only the busy state is new.
    RunPartsSeed(engine->runs()).foreground().markBusy(RunPartsSeed(engine->runs()).foreground().token(), RunPartsSeed(engine->runs()).foreground().startedAt());
    JobProgressSnapshot before = engine->live().jobProgress();
    // Values that the call would hardly produce by itself, so finding them again shows that it
    // left them alone.
    before.fraction = 0.3;
    before.detail = "kept";
    engine->progress().setJobProgress(before);
    engine->runs().syncWorkerProgress();
    // No background task exists, so the one active worker is the foreground run.
    EXPECT_EQ(engine->live().jobProgress().activeWorkers, 1);
    EXPECT_EQ(engine->live().jobProgress().maxWorkers, RunPartsSeed(engine->runs()).background().workerLimit(AgentMode::fast, QString()));
    EXPECT_DOUBLE_EQ(engine->live().jobProgress().fraction, 0.3);
    EXPECT_EQ(engine->live().jobProgress().detail, "kept");
    // Leaves the engine idle again, as the test marked it busy without a run that would end.
    RunPartsSeed(engine->runs()).foreground().leaveBusy();
}

TEST_F(RunControllerBackgroundJobsTest, AWorkerMissionEndsOnlyOnceEveryJobHasEndedAndClaimsOnlyWhatWasDone)
{
    using S = JobStatus;
    struct Case {
        const char* name;
        QList<S> statuses;
        bool army;
        bool released;
        QString phase;  // empty: the bar is left alone
        QString detail;
        QString standDown; // empty: no army to stand down
    };
    // One job still running holds everything back, even with another done. Once all have ended,
    // one finished worker is enough for "Complete"; with none the mission is "Incomplete", whether
    // the rest failed or were cancelled. Cancelled jobs are not mentioned in the counts.
    const Case cases[] = {
        {"one job running", {S::done, S::running, S::queued}, true, false, "", "", ""},
        {"three done", {S::done, S::done, S::done}, false, true, "Complete", "3 workers done", ""},
        {"one failed, with an army", {S::done, S::failed, S::done}, true, true, "Complete", "2 workers done, 1 failed",
         "🛡 Army stood down — 2 done, 1 failed"},
        {"all cancelled, with an army", {S::cancelled, S::cancelled}, true, true, "Incomplete", "0 workers done",
         "🛡 Army stood down — 0 done"},
        {"all failed", {S::failed, S::failed}, false, true, "Incomplete", "0 workers done, 2 failed", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one engine, so its log, chat and bar are put back first; otherwise a
        // line from an earlier case could satisfy a later one.
        engine->activity().setHyperMissionLog({});
        engine->chatRows().setMessages({});
        JobProgressSnapshot before;
        // This phase must survive the case that is not released, and be replaced in the others.
        before.phase = "Ruvev Odiz";
        before.hyperModeActive = true;
        engine->progress().setJobProgress(before);
        const QList<QUuid> ids = planMission(int(c.statuses.size()));
        if (c.army)
            engine->missions().deployArmy(DedeDaZezuzavCoordinator::planMission("army goal", 3, std::nullopt));
        setStatuses(ids, c.statuses);
        RunPartsSeed(engine->runs()).missionEnd().checkMissionComplete();

        // Mission, drain context and hyper mode have to go together, or all stay together while a
        // job is active.
        EXPECT_EQ(engine->missions().holdsWorkerMission(), !c.released);
        EXPECT_EQ(engine->missions().queueDrainContext().has_value(), !c.released);
        EXPECT_EQ(engine->live().jobProgress().hyperModeActive, !c.released);
        EXPECT_EQ(engine->live().jobProgress().phase, c.phase.isEmpty() ? "Ruvev Odiz" : c.phase);
        if (!c.detail.isEmpty()) {
            EXPECT_EQ(engine->live().jobProgress().detail, c.detail);
        }
        // An army outlives the check only in the first case, where its mission goes on.
        EXPECT_EQ(engine->missions().armyMission().has_value(), c.army && c.standDown.isEmpty());
        // The list compares whole entries, so an empty `standDown` is simply not found, which is
        // what those cases expect.
        EXPECT_EQ(engine->live().hyperMissionLog().contains(c.standDown), !c.standDown.isEmpty());
        // Nothing is claimed complete when no worker finished its slice.
        EXPECT_EQ(assistantTexts().contains("⚠️ **Ruvev Odiz incomplete** — " + c.detail), c.phase == "Incomplete");
        // The first case leaves its mission and army in place; both are dropped here so that the
        // next case starts without them.
        engine->missions().endArmyMission();
        engine->missions().dropMissionBookkeeping();
    }
}

TEST_F(RunControllerBackgroundJobsTest, AMissionWithoutJobsOrWhoseJobsLeftTheListChangesLittle)
{
    // No mission: nothing at all.
    JobProgressSnapshot before;
    before.phase = "kept";
    engine->progress().setJobProgress(before);
    RunPartsSeed(engine->runs()).missionEnd().checkMissionComplete();
    EXPECT_EQ(engine->live().jobProgress().phase, "kept");

    // The jobs already left the list: only the jobs and the plan are forgotten.
    planMission(2, projects + "/Shop");
    engine->missions().deployArmy(DedeDaZezuzavCoordinator::planMission("army goal", 3, std::nullopt));
    // The mission still knows its job ids, but none of them leads to a job any more, so there is
    // nothing to count.
    RunPartsSeed(engine->runs()).background().setJobs({});
    RunPartsSeed(engine->runs()).missionEnd().checkMissionComplete();
    EXPECT_FALSE(engine->missions().holdsWorkerMission());
    // Unlike a normal end, the drain context, the project root and the army stay, and no outcome
    // is claimed in the bar or the log.
    EXPECT_TRUE(engine->missions().queueDrainContext().has_value());
    EXPECT_EQ(engine->missions().hyperProjectRoot(), projects + "/Shop");
    EXPECT_TRUE(engine->missions().armyMission().has_value());
    EXPECT_EQ(engine->live().jobProgress().phase, "kept");
    EXPECT_TRUE(engine->live().hyperMissionLog().isEmpty());
}

TEST_F(RunControllerBackgroundJobsTest, AHyperArmyInAFolderIsVerifiedWithItsOwnPromptOnceReleased)
{
    using S = JobStatus;
    const QString root = projects + "/Tuner";
    QDir().mkpath(root);
    engine->chatPanel().rememberUserPrompt("thanks");
    // The army's own prompt names Swift; the user's last words do not.
    const QList<QUuid> ids = planMission(2, root);
    // The mission is copied, changed and handed back, as with the job list.
    HyperMission mission = *engine->missions().hyperMission();
    mission.prompt = "build a swift tuner";
    engine->missions().updateHyperMission(mission);
    engine->missions().deployArmy(DedeDaZezuzavCoordinator::planMission("army goal", 3, std::nullopt));
    setStatuses(ids, {S::done, S::done});
    RunPartsSeed(engine->runs()).missionEnd().checkMissionComplete();

    // Released at once, before the verification runs: a new army may start meanwhile.
    EXPECT_FALSE(engine->missions().holdsWorkerMission());
    EXPECT_FALSE(engine->missions().hyperProjectRoot().has_value());
    EXPECT_FALSE(engine->missions().queueDrainContext().has_value());
    // The verification runs as a task of its own after the check has returned, so its log lines
    // can be read only once no task is left.
    ASSERT_TRUE(processEventsUntil([this] { return engine->runs().runningTasks().isEmpty(); }));
    const QStringList log = engine->live().hyperMissionLog();
    const qsizetype stoodDown = log.indexOf("🛡 Army stood down — 2 done");
    const qsizetype verifying = log.indexOf("Mission complete — verifying build…");
    // `indexOf` gives -1 for a missing line, and any found line would then be greater; this has to
    // stop the test before the order is compared.
    ASSERT_GE(stoodDown, 0);
    EXPECT_GT(verifying, stoodDown);
    // The folder is empty and the last chat prompt is "thanks", so this line can come only from
    // the army's own prompt.
    EXPECT_TRUE(log.contains("Swift/Xcode project detected — xcodebuild verify"));
    EXPECT_EQ(engine->terminalStream().depth(), 0);
}

TEST_F(RunControllerBackgroundJobsTest, AHyperArmyForAManifestJobHandsItsEndToTheManifest)
{
    using S = JobStatus;
    const QList<QUuid> ids = planMission(2, projects + "/Shop");
    // The link is what turns the end of this army over to the manifest instead of to the
    // verification.
    engine->missions().linkManifestJobToHyper("job-2", true);
    // The handover takes place even with a failed worker.
    setStatuses(ids, {S::done, S::failed});
    RunPartsSeed(engine->runs()).missionEnd().checkMissionComplete();
    ASSERT_TRUE(processEventsUntil([this] { return engine->runs().runningTasks().isEmpty(); }));
    // The manifest's completion took the link; no verification ran.
    EXPECT_TRUE(engine->missions().manifestHyperJobLink().isEmpty());
    EXPECT_FALSE(engine->live().hyperMissionLog().contains("Mission complete — verifying build…"));
    EXPECT_FALSE(engine->missions().holdsWorkerMission());
}

// Both worker jobs are done and would normally release the mission. With a manifest scheduler
// present the check turns to the manifest instead, which is not complete while job-1 runs.
TEST_F(RunControllerBackgroundJobsTest, WhileAManifestRunsOnlyItsOwnCompletionIsAsked)
{
    using S = JobStatus;
    const QString folder = projects + "/Shop";
    const QList<QUuid> ids = planMission(2, folder);
    setStatuses(ids, {S::done, S::done});
    auto scheduler = std::make_shared<MissionScheduler>(
        MissionSamples::manifest({MissionSamples::job("job-1", MissionJobStatus::running)}, "running"), folder);
    engine->missions().resumeManifest(scheduler);
    RunPartsSeed(engine->runs()).missionEnd().checkMissionComplete();
    // The worker mission stays as it is; the manifest still has a job running.
    EXPECT_TRUE(engine->missions().hyperMission().has_value());
    EXPECT_EQ(engine->missions().hyperProjectRoot(), folder);
    EXPECT_NE(engine->missions().manifestScheduler(), nullptr);
    // Lets go of the manifest that the test itself left running.
    engine->missions().releaseManifest();
}

TEST_F(RunControllerBackgroundJobsTest, TheArmysSlotsFollowTheirWorkersAndEachMarkIsPushed)
{
    const QList<QUuid> ids = planMission(3);
    engine->missions().deployArmy(DedeDaZezuzavCoordinator::planMission("army goal", 3, std::nullopt));
    // Earlier steps may have pushed already, so only the difference counts.
    const int pushes = hostServices.pushes;
    QList<AgentJob> jobs = engine->live().jobs();
    for (AgentJob& job : jobs)
        job.status = JobStatus::running;
    // Written straight into the list, which marks no slot; the only mark after this comes from
    // ending the job.
    RunPartsSeed(engine->runs()).background().setJobs(jobs);
    RunPartsSeed(engine->runs()).background().finishJob(ids[1], "done", false);
    const DedeDaZezuzavCoordinator::Mission& army = *engine->missions().armyMission();
    // The army's slots are indexed like the workers, so `ids[1]` belongs to slot 1, while the
    // matching node is named from one: "w-2".
    EXPECT_EQ(army.slots[1].status, "done");
    EXPECT_EQ(army.completedCount, 1);
    // Exactly one push: the slot's change is sent, and not sent twice.
    EXPECT_EQ(hostServices.pushes, pushes + 1);
    const QList<HyperNode>& nodes = engine->missions().hyperMission()->nodes;
    const auto second
        = std::find_if(nodes.cbegin(), nodes.cend(), [](const HyperNode& node) { return node.id == "w-2"; });
    // Stops the test before the end iterator would be read.
    ASSERT_NE(second, nodes.cend());
    EXPECT_EQ(second->status, "done");
    // The last node is untouched, so ending one worker did not mark the others.
    EXPECT_EQ(nodes.last().status, "queued");
}

} // namespace
