/*
 * Follows background work from the launch to the model. A launcher declines and queues nothing, or
 * it plans slices, puts one job per slice at the front of the list and lets the queue start them.
 * The coordinator maps each job to its slice, and while it holds a worker mission the queue runs
 * one job at a time instead of two. Finished jobs free their slot for the next, with the context
 * stored by an earlier drain. Some tests leave out the model registry on purpose: Ollama then
 * counts as offline and queued jobs stay queued, which makes the launchers' decisions visible on
 * their own.
 */
#include "engine/runs/routes/WorkerRoutesFixture.h"

#include "services/engine/common/WorkerSlicePlan.h"
#include "services/engine/missions/WorkerArmyAnnouncement.h"
#include "services/jobs/HyperNodeOrchestrator.h"
#include "services/ai/FrontierModelStore.h"
#include "services/jobs/MissionManifestStore.h"
#include "services/projects/ProjectNameSanitizer.h"
#include "services/jobs/MissionScheduler.h"
#include "services/understanding/LocalIntentRouter.h"
#include "support/MissionSamples.h"
#include "support/RunPartsSeed.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// ---- worker slices -----------------------------------------------------------------

TEST(WorkerSlicePlanTest, RoleIsTheTrimmedTextAfterTheFirstRoleLine)
{
    // The first role line counts, so the second row gives Models and not UI. The role ends at the
    // line break or, as in the third row, at the end of the text. The search is case-sensitive,
    // and without a match the role is "Worker".
    const std::pair<QString, QString> cases[] = {
        {"YOUR ROLE: Models\nwrite the store", "Models"},
        {"intro\nYOUR ROLE: \t Models  \nYOUR ROLE: UI", "Models"},
        {"YOUR ROLE: Polish", "Polish"},
        {"no role line at all", "Worker"},
        {"your role: lower case is no role line", "Worker"},
    };
    for (const auto& [prompt, role] : cases)
        EXPECT_EQ(WorkerSlicePlan::role(prompt), role) << prompt.toStdString();
}

TEST(WorkerSlicePlanTest, StepCapShrinksWithTheNumberOfWorkers)
{
    struct Case {
        qsizetype workers;
        AgentMode mode;
        bool superMax;
        int cap;
    };
    // The number of workers is looked at first: from 32 on the cap is 4, from 16 on it is 6 and
    // from 8 on it is 8, whatever the mode. So 31 workers in max mode get 6. Below 8 the mode
    // decides: fast gives 12 even with super max on, while max gives 64, or 128 with super max.
    const Case cases[] = {{40, AgentMode::max, true, 4}, {32, AgentMode::fast, false, 4},
                          {31, AgentMode::max, false, 6}, {16, AgentMode::fast, false, 6},
                          {12, AgentMode::max, true, 8},  {8, AgentMode::fast, false, 8},
                          {7, AgentMode::fast, true, 12}, {5, AgentMode::max, true, 128},
                          {2, AgentMode::max, false, 64}};
    for (const Case& c : cases)
        EXPECT_EQ(WorkerSlicePlan::stepCap(c.workers, c.mode, c.superMax), c.cap) << c.workers;
}

TEST(WorkerSlicePlanTest, AJobNamesItsSliceForTheModelChoiceOnlyUnderUseAllModels)
{
    EXPECT_EQ(WorkerSlicePlan::jobPrompt("UI", "p", false), "p");
    // The header is a placeholder. It names the slice while the job waits and gives way to the
    // header of the chosen model once the job has started.
    EXPECT_EQ(WorkerSlicePlan::jobPrompt("UI", "p", true), "ASSIGNED MODEL: (resolved at run) — slice «UI»\n\np");
    ModelProfile coder;
    coder.name = "Coder";
    coder.modelID = "qwen:7b";
    // The slice name is the trimmed role, «Views», while the prompt below the header keeps its own
    // spaces.
    EXPECT_EQ(WorkerSlicePlan::assignedModelHeader(coder, "YOUR ROLE:  Views \nbuild"),
              "ASSIGNED MODEL: Coder (qwen:7b)\nUse this model's strengths for slice «Views» only.\n\nYOUR ROLE:  "
              "Views \nbuild");
}

// ---- the background queue ----------------------------------------------------------

class MissionLaunchTest : public WorkerRoutesFixture {
protected:
    // A queued background job at the front of the list, as every launcher puts it.
    QUuid queueJob(const QString& prompt, bool background = true)
    {
        AgentJob job;
        job.id = QUuid::createUuid();
        job.title = prompt;
        job.prompt = prompt;
        job.profileID = profile.id;
        job.status = JobStatus::queued;
        job.maxSteps = 4;
        job.isBackground = background;
        // This is a copy of the list; the queue sees the new job only when the whole list is set
        // again below.
        QList<AgentJob> jobs = engine->live().jobs();
        jobs.prepend(job);
        RunPartsSeed(engine->runs()).background().setJobs(jobs);
        return job.id;
    }

    JobStatus statusOf(const QUuid& id) const
    {
        for (const AgentJob& job : engine->live().jobs()) {
            if (job.id == id)
                return job.status;
        }
        // A job missing from the list counts as cancelled, so a wait for it to be done cannot
        // succeed by mistake.
        return JobStatus::cancelled;
    }

    // The request texts the model has been sent, in order.
    QStringList userTurns() const
    {
        QStringList turns;
        for (const auto& conversation : model.conversations()) {
            // The request stands at index 1, so a conversation with fewer than two entries has
            // none yet and is left out. Each conversation adds one text at most, and its later
            // turns are not listed.
            if (conversation.size() >= 2)
                turns.append(conversation[1].value("content"));
        }
        return turns;
    }

    // A long build request that no predicate keeps from a team of workers.
    const QString teamPrompt = "build a REST API server for a bookshop with user accounts, an inventory database, "
                               "order history, search over titles and authors, and an admin dashboard for the staff";
};

TEST_F(MissionLaunchTest, QueuedJobsReachTheModelNewestFirstAndTheQueueRefillsAsTheyEnd)
{
    bindModel();
    model.alwaysText("Done.");
    const QUuid first = queueJob("index the docs folder");
    const QUuid second = queueJob("summarise the changelog");
    const QUuid third = queueJob("list the open issues");

    // The last argument asks for all slots, so the number of jobs started does not hang on the
    // queue mode in the preferences.
    RunPartsSeed(engine->runs()).background().processQueue("CTX", projects, true);

    // Two slots: the two newest start at once, the oldest waits for a slot.
    EXPECT_EQ(statusOf(third), JobStatus::running);
    EXPECT_EQ(statusOf(second), JobStatus::running);
    EXPECT_EQ(statusOf(first), JobStatus::queued);
    // The test drains the queue by hand only once. The refill after a finished job has to find its
    // context here, and the oldest job's request is later expected to begin with it.
    ASSERT_TRUE(engine->missions().queueDrainContext().has_value());
    EXPECT_EQ(engine->missions().queueDrainContext()->first, "CTX");

    ASSERT_TRUE(processEventsUntil([&] {
        return statusOf(first) == JobStatus::done && statusOf(second) == JobStatus::done
            && statusOf(third) == JobStatus::done;
    }));
    // The oldest job reached the model only after a slot came free.
    const QStringList turns = userTurns();
    // A request begins with the context and ends with the task, so both ends are matched and the
    // text between them is left open.
    const auto firstTurn = [&turns](const QString& prompt) {
        for (qsizetype i = 0; i < turns.size(); ++i) {
            if (turns[i].startsWith("CTX") && turns[i].endsWith("User task:\n" + prompt))
                return i;
        }
        // The cast keeps both return statements of the lambda at one type, as the deduced return
        // type requires. A result of -1 means that the model was never sent the prompt.
        return qsizetype(-1);
    };
    const qsizetype oldest = firstTurn("index the docs folder");
    ASSERT_GE(firstTurn("summarise the changelog"), 0);
    ASSERT_GE(firstTurn("list the open issues"), 0);
    // Only the oldest job has a fixed place in the order. The other two start together, so their
    // order is not checked.
    EXPECT_GT(oldest, firstTurn("summarise the changelog"));
    EXPECT_GT(oldest, firstTurn("list the open issues"));
    ASSERT_TRUE(processEventsUntil([this] { return !engine->live().isRunning(); }));
}

TEST_F(MissionLaunchTest, DrainCountsSlotsByModeForegroundAndMission)
{
    struct Case {
        const char* name;
        QueueSendMode queueMode;
        bool useAllSlots;
        bool foregroundBusy;
        bool mission;
        int started;
        bool contextStored;
    };
    // The queue has two slots. A busy foreground takes one of them, unless all slots are asked
    // for, and a worker mission allows one job at a time; together they leave none in the last
    // row. That row still stores the context, though it starts nothing. In the first row the queue
    // mode declines the drain before a context is stored.
    const Case cases[] = {
        {"after current, own drain", QueueSendMode::afterCurrent, false, false, false, 0, false},
        {"multitask, idle", QueueSendMode::multitask, false, false, false, 2, true},
        {"multitask, foreground busy", QueueSendMode::multitask, false, true, false, 1, true},
        {"all slots, foreground busy", QueueSendMode::afterCurrent, true, true, false, 2, true},
        {"all slots, worker mission", QueueSendMode::afterCurrent, true, false, true, 1, true},
        {"multitask, mission and foreground", QueueSendMode::multitask, false, true, true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunPartsSeed(engine->runs()).background().setJobs({});
        engine->missions().dropMissionBookkeeping();
        // One registered job is enough to hold a worker mission, even without a plan and though
        // its id is not in the job list.
        if (c.mission)
            engine->missions().registerWorkerJob(QUuid::createUuid(), 0);
        if (c.foregroundBusy)
            RunPartsSeed(engine->runs()).foreground().markBusy(RunPartsSeed(engine->runs()).foreground().token(), RunPartsSeed(engine->runs()).foreground().startedAt());
        else
            RunPartsSeed(engine->runs()).foreground().leaveBusy();
        StudioPreferences::shared().setQueueMode(c.queueMode);
        bindModel();
        model.alwaysText("Done.");
        // Three jobs wait for two slots, so the count shows the limit of the queue and not a
        // shortage of jobs.
        for (int i = 0; i < 3; ++i)
            queueJob("job " + QString::number(i));

        RunPartsSeed(engine->runs()).background().processQueue("ctx", std::nullopt, c.useAllSlots);

        const auto running = std::count_if(engine->live().jobs().cbegin(), engine->live().jobs().cend(),
                                           [](const AgentJob& job) { return job.status == JobStatus::running; });
        EXPECT_EQ(running, c.started);
        EXPECT_EQ(engine->missions().queueDrainContext().has_value(), c.contextStored);
        engine->stop();
        // The stopped jobs have to give back their tokens and tasks before the next case replaces
        // the list; a job ending late would disturb its count.
        ASSERT_TRUE(processEventsUntil([this] {
            return RunPartsSeed(engine->runs()).background().tokens().isEmpty() && engine->runs().runningTasks().isEmpty();
        }));
    }
}

TEST_F(MissionLaunchTest, RunningJobsOutsideTheBackgroundTakeNoSlot)
{
    bindModel();
    model.alwaysText("Done.");
    AgentJob concurrent;
    concurrent.id = QUuid::createUuid();
    concurrent.status = JobStatus::running;
    concurrent.isBackground = false;
    // The list starts with a job that is running but not marked as background work, as a
    // concurrent chat run would be.
    RunPartsSeed(engine->runs()).background().setJobs({concurrent});
    queueJob("a");
    queueJob("b");
    queueJob("c");
    RunPartsSeed(engine->runs()).background().processQueue("ctx", std::nullopt, true);
    const auto running = std::count_if(engine->live().jobs().cbegin(), engine->live().jobs().cend(),
                                       [](const AgentJob& job) { return job.status == JobStatus::running; });
    // The sum is 1 + 2: the concurrent job and two from the queue. If the concurrent job took a
    // slot, only two would be running.
    EXPECT_EQ(running, 3);
}

// ---- parallel workers --------------------------------------------------------------

TEST_F(MissionLaunchTest, ParallelWorkersDeclineByTheirOwnTests)
{
    // Each row is declined for a reason of its own: a simple app, an image request, and too few
    // workers. The last prompt does get its workers when three are asked for, so there the number
    // alone decides.
    const std::pair<QString, int> declined[] = {
        {"build a simple mac app that shows the time", 3},
        {"generate an image of a red fox in the snow", 3},
        {teamPrompt, 1},
    };
    for (const auto& [prompt, workers] : declined) {
        const bool taken = QCoro::waitFor(
            engine->missionLaunch().spawnParallelWorkers(prompt, "ctx", projects, AgentMode::fast, profile, workers));
        EXPECT_FALSE(taken) << prompt.toStdString();
    }
    // A declined launch leaves no jobs, no plan and no messages, so the caller can handle the
    // request by another route as if nothing had been tried.
    EXPECT_TRUE(engine->live().jobs().isEmpty());
    EXPECT_FALSE(engine->missions().hyperMission().has_value());
    EXPECT_TRUE(engine->live().messages().isEmpty());
}

TEST_F(MissionLaunchTest, WithARemoteProviderANewAppIsOneRunWhileAFixStillGetsWorkers)
{
    // These settings together make the remote provider active. That is asserted before the
    // launches, because the first of them is declined on account of it.
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setBool(FrontierModelStore::Keys::enabled, true);
    defaults.setString(FrontierModelStore::Keys::provider, "custom");
    defaults.setString(FrontierModelStore::Keys::customBaseURL, "http://127.0.0.1:9/v1");
    defaults.setString(FrontierModelStore::Keys::model, "m1");
    FrontierModelStore::setApiKey("sk-remote");
    ASSERT_TRUE(FrontierModelStore::isActive());

    const QString newApp = "build a new mac app in xcode with a professional music library, playlists, smart search "
                           "and album art for a large collection";
    // Both ask to build a Mac app; only the second repairs one that exists.
    const QString fix = "repair and build the macos app so that the playlist sorting and the search index of the "
                        "music library work again for every user";
    // The assertions fix the starting point: both texts look like a request for a new app, and the
    // second also looks like work on an existing project. The different results of the two
    // launches therefore rest on that second predicate.
    ASSERT_TRUE(ProjectNameSanitizer::looksLikeNewAppBuildRequest(newApp.toLower()));
    ASSERT_TRUE(ProjectNameSanitizer::looksLikeNewAppBuildRequest(fix.toLower()));
    ASSERT_TRUE(LocalIntentRouter::looksLikeFixExistingProjectIntent(fix.toLower()));
    EXPECT_FALSE(QCoro::waitFor(engine->missionLaunch().spawnParallelWorkers(newApp, "ctx", projects, AgentMode::fast, profile, 3)));
    EXPECT_TRUE(engine->live().jobs().isEmpty());
    EXPECT_TRUE(QCoro::waitFor(engine->missionLaunch().spawnParallelWorkers(fix, "ctx", projects, AgentMode::fast, profile, 3)));
    EXPECT_FALSE(engine->live().jobs().isEmpty());
    // The standard defaults are shared beyond this test, and a provider left active would change
    // how later launches are decided.
    defaults.setBool(FrontierModelStore::Keys::enabled, false);
}

TEST_F(MissionLaunchTest, ParallelWorkersQueueOneJobPerSliceAndStartTheFirst)
{
    bindModel();
    model.alwaysText("Slice done.");
    // The foreground is marked busy, as during a request that is being handled. A launch that
    // succeeds has to release it, which is checked below, while the queued jobs keep the engine
    // running.
    RunPartsSeed(engine->runs()).foreground().markBusy(RunPartsSeed(engine->runs()).foreground().token(), RunPartsSeed(engine->runs()).foreground().startedAt());
    const bool taken =
        QCoro::waitFor(engine->missionLaunch().spawnParallelWorkers(teamPrompt, "ctx", projects, AgentMode::fast, profile, 3));
    ASSERT_TRUE(taken);

    // This is a copy taken right after the launch. The statuses checked below belong to that
    // moment, and the prompts are still needed when the jobs have ended.
    const QList<AgentJob> jobs = engine->live().jobs();
    ASSERT_GE(jobs.size(), 2);
    // Three workers are asked for, but the expected texts take their number from the list, so the
    // checks hold for whatever number of slices is planned.
    const QString n = QString::number(jobs.size());
    // The last worker stands first; each job is its slice's prompt with the shared cap.
    EXPECT_EQ(jobs.last().title, "Worker 1/" + n + " · Scaffold");
    EXPECT_EQ(jobs.first().title, "Worker " + n + "/" + n + " · " + WorkerSlicePlan::role(jobs.first().prompt));
    for (qsizetype i = 0; i < jobs.size(); ++i) {
        EXPECT_TRUE(jobs[i].prompt.contains("YOUR ROLE: "));
        EXPECT_TRUE(jobs[i].isBackground);
        // Twelve is the cap for fewer than eight workers in fast mode.
        EXPECT_EQ(jobs[i].maxSteps, 12);
        // The index and the slice run in opposite directions. With three jobs, index 0 holds slice
        // 2 and index 2 holds slice 0.
        EXPECT_EQ(engine->missions().hyperWorkerJobMap().value(jobs[i].id), jobs.size() - 1 - i);
        EXPECT_TRUE(engine->missions().isMissionJob(jobs[i].id));
    }
    // Worker 1 started while the others were still being queued; a worker mission runs
    // one job at a time.
    EXPECT_NE(jobs.last().status, JobStatus::queued);
    EXPECT_EQ(jobs[jobs.size() - 2].status, JobStatus::queued);
    // The launch has given up the foreground, yet the engine still counts as running because the
    // background jobs keep it so.
    EXPECT_FALSE(RunPartsSeed(engine->runs()).foreground().busy());
    EXPECT_TRUE(engine->live().isRunning());
    const QList<ChatMessage> work = rowsOf(ChatMessageRole::workTrace);
    ASSERT_EQ(work.size(), 1);
    EXPECT_EQ(work.first().text, "Spawned " + n + " parallel workers");
    EXPECT_TRUE(std::any_of(engine->live().thinkingLines().cbegin(), engine->live().thinkingLines().cend(),
                            [&n](const AgentThinkingLine& line) {
                                return line.text == "All " + n + " workers assigned — each owns a slice";
                            }));
    // The launch plans the workers as a mission: the bar counts them as one.
    EXPECT_EQ(engine->live().jobProgress().phase, "Ruvev Odiz");
    EXPECT_TRUE(assistantTexts().contains("✅ **" + n
                                          + " workers spawned** — each has a **different job** (scaffold / models / "
                                            "UI / build / tests / etc.).\n2 run at once; queue drains until all slices "
                                            "finish. Progress = workers completed."));

    // The queue keeps draining until every slice has reached the model.
    ASSERT_TRUE(processEventsUntil([this] {
        // An ended job counts here whatever its result, so the requests checked next are what
        // prove that each slice was sent.
        return std::none_of(engine->live().jobs().cbegin(), engine->live().jobs().cend(), [](const AgentJob& job) {
            return job.status == JobStatus::queued || job.status == JobStatus::running;
        });
    }));
    const QStringList turns = userTurns();
    for (const AgentJob& job : jobs) {
        // Only the end is compared, because the context stands in front of the task in each
        // request.
        EXPECT_TRUE(std::any_of(turns.cbegin(), turns.cend(),
                                [&job](const QString& turn) { return turn.endsWith("User task:\n" + job.prompt); }))
            << job.title.toStdString();
    }
}

// ---- hyper army and army of workers --------------------------------------------------

TEST_F(MissionLaunchTest, HyperArmyGateTakesALargeRequestOnlyAndAsksForOllamaLast)
{
    // Without a registry every request that passes the gate meets an offline Ollama: the
    // offline thought tells a passed gate from a declined one.
    const QString offline = "Ollama offline — skipping Ruvev Odiz queue; using local tools + single-model retry";
    const QString shortBuild = "build a REST API server for a bookshop";
    // Fills the request with dots up to an exact length, so that a row changes the length without
    // adding words that a predicate could react to. The request has 38 characters, so a length of
    // 160 adds 122 dots.
    const auto padded = [&shortBuild](qsizetype length) {
        return shortBuild + QString(length - shortBuild.size(), QLatin1Char('.'));
    };
    const QString essay = "write an essay about the lighthouses of the northern coast, their keepers, the storms "
                          "they saw and the ships they saved over two hundred years of service to sailors";
    // The essay is long enough for the gate and is recognised as creative writing, so its row is
    // declined for its kind and not for its length.
    ASSERT_GE(essay.size(), 160);
    ASSERT_TRUE(LocalIntentRouter::looksLikeCreativeWritingTask(essay.toLower()));
    struct Case {
        const char* name;
        QString prompt;
        AgentMode mode;
        int workers;
        bool armyPreference;
        bool useAllModels;
        bool passes;
    };
    // The rows spell out the gate. It needs two workers, and max mode or the army preference. The
    // text needs 160 characters, or else Use All Models, "full app", "entire project" or the
    // army's name. The last three rows are declined although the workers, the mode and both
    // switches speak for them, so the kind of request outweighs the rest.
    const Case cases[] = {
        {"one worker", teamPrompt, AgentMode::max, 1, true, false, false},
        {"two workers", teamPrompt, AgentMode::max, 2, true, false, true},
        {"fast mode, army off", teamPrompt, AgentMode::fast, 3, false, false, false},
        {"max mode, army off", teamPrompt, AgentMode::max, 3, false, false, true},
        {"fast mode, army on", teamPrompt, AgentMode::fast, 3, true, false, true},
        {"159 characters", padded(159), AgentMode::max, 3, true, false, false},
        {"160 characters", padded(160), AgentMode::max, 3, true, false, true},
        {"short, Use All Models", shortBuild, AgentMode::max, 3, true, true, true},
        {"short, full app", "build the full app: a REST API server for a bookshop", AgentMode::max, 3, true, false, true},
        {"short, entire project", "build the entire project: a REST API server for a bookshop", AgentMode::max, 3, true,
         false, true},
        {"short, the army by name", "build a REST API server for a bookshop with a Ruvev Odiz", AgentMode::max, 3, true,
         false, true},
        {"image request", "generate an image of a lighthouse at night, " + teamPrompt, AgentMode::max, 3, true, true,
         false},
        {"creative writing", essay, AgentMode::max, 3, true, true, false},
        {"edit of a project", "improve the same project: " + padded(160), AgentMode::max, 3, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both switches are set in each pass, so no row inherits a value from the one before.
        StudioPreferences::shared().setHyperArmyEnabled(c.armyPreference);
        StudioPreferences::shared().setUseAllModelsEnabled(c.useAllModels);
        // The log has to be emptied for each row, or the offline thought of an earlier row would
        // make a declined request look as if it had passed.
        engine->activity().setThoughtLog({});
        engine->chatRows().setMessages({});
        EXPECT_FALSE(QCoro::waitFor(
            engine->missionLaunch().spawnHyperArmy(c.prompt, "ctx", projects, c.mode, profile, c.workers)));
        EXPECT_EQ(thoughtsOf(AgentThoughtPhase::route).contains(offline), c.passes);
        EXPECT_EQ(assistantTexts().isEmpty(), true);
    }
    EXPECT_TRUE(engine->live().jobs().isEmpty());
    EXPECT_FALSE(engine->missions().hyperMission().has_value());
}

TEST_F(MissionLaunchTest, HyperArmyWithoutAReachableOllamaLeavesTheRunningMissionAlone)
{
    // A mission still under way (its verification, say) keeps its state.
    engine->missions().startWorkerMission("earlier goal", {"YOUR ROLE: Models\nslice"}, "old ctx", projects);
    engine->missions().setHyperProjectRoot(projects + "/Earlier");
    engine->activity().setHyperMissionLog({"earlier line"});
    // This is a copy and not a reference, so that it keeps the earlier state even if the launch
    // changes the coordinator.
    const HyperMission earlier = *engine->missions().hyperMission();

    // The local-network port is closed: nothing answers the Ollama check.
    engine->setRegistry(&registry);
    EXPECT_FALSE(QCoro::waitFor(engine->missionLaunch().spawnHyperArmy(teamPrompt, "ctx", projects, AgentMode::max, profile, 3)));
    EXPECT_TRUE(thoughtsOf(AgentThoughtPhase::route)
                    .contains("Ollama offline — skipping Ruvev Odiz queue; using local tools + single-model retry"));
    ASSERT_FALSE(engine->live().messages().isEmpty());
    EXPECT_EQ(engine->live().messages().last().text, "⚠️ Ollama offline — skipped worker queue; running local build tools…");
    // The check has to come before the new plan is stored. Starting a worker mission replaces the
    // plan, the job map and the queue context, and the mission under way would be lost for a
    // launch that queues nothing.
    EXPECT_EQ(engine->missions().hyperMission(), earlier);
    EXPECT_EQ(engine->missions().hyperProjectRoot(), projects + "/Earlier");
    EXPECT_EQ(engine->missions().queueDrainContext()->first, "old ctx");
    EXPECT_EQ(engine->live().hyperMissionLog(), QStringList{"earlier line"});
    EXPECT_TRUE(engine->live().jobs().isEmpty());
}

TEST_F(MissionLaunchTest, HyperArmyPlansAnnouncesAndQueuesItsSlices)
{
    bindModel();
    model.alwaysText("Slice done.");
    // The switch puts the model header in front of each job's prompt and adds the closing note to
    // the announcement, and both are checked below.
    StudioPreferences::shared().setUseAllModelsEnabled(true);
    ASSERT_TRUE(QCoro::waitFor(engine->missionLaunch().spawnHyperArmy(teamPrompt, "ctx", projects, AgentMode::max, profile, 3)));

    ASSERT_TRUE(engine->missions().hyperMission().has_value());
    // The plan is copied, so the comparisons below do not depend on what the running workers do to
    // the coordinator.
    const HyperMission mission = *engine->missions().hyperMission();
    EXPECT_EQ(mission.prompt, teamPrompt);
    const QList<AgentJob> jobs = engine->live().jobs();
    ASSERT_EQ(jobs.size(), 3);
    ASSERT_EQ(mission.workerPrompts.size(), 3);
    // The last worker stands first; each job maps to its slice of the plan.
    for (qsizetype i = 0; i < 3; ++i) {
        // New jobs go to the front of the list, so slice 0 is at index 2 and slice 2 at index 0.
        const AgentJob& job = jobs[2 - i];
        const QString role = WorkerSlicePlan::role(mission.workerPrompts[i]);
        EXPECT_EQ(job.title, "Hyper W " + QString::number(i + 1) + "/3 · " + role);
        EXPECT_EQ(engine->missions().hyperWorkerJobMap().value(job.id), i);
        // 64 is the cap for fewer than eight workers in max mode with super max off.
        EXPECT_EQ(job.maxSteps, 64);
        EXPECT_TRUE(job.isBackground);
        // Only a waiting job is sure to carry the placeholder header. The header of a job that has
        // started is rewritten when its model is chosen.
        if (job.status == JobStatus::queued) {
            EXPECT_EQ(job.prompt, "ASSIGNED MODEL: (resolved at run) — slice «" + role + "»\n\n" + mission.workerPrompts[i]);
        }
    }
    EXPECT_EQ(jobs.last().title, "Hyper W 1/3 · Scaffold");
    // The first worker started at once: no coding-team model is among the profiles, so it
    // runs on the fast coding preset, and its record says so once the model is chosen.
    const QUuid first = jobs.last().id;
    // The record is read afresh from the engine on each call, because the list copied above does
    // not follow later changes. An empty text stands for a job that is gone.
    const auto firstRecord = [this, &first] {
        for (const AgentJob& job : engine->live().jobs()) {
            if (job.id == first)
                return job.prompt;
        }
        return QString();
    };
    ASSERT_TRUE(processEventsUntil(
        [&] { return firstRecord().startsWith("ASSIGNED MODEL: " + ModelProfile::composerFast().name + " ("); }));
    EXPECT_TRUE(firstRecord().contains(")\nUse this model's strengths for slice «Scaffold» only.\n\n"
                                       + mission.workerPrompts[0]));
    EXPECT_EQ(engine->missions().hyperProjectRoot(), projects);
    EXPECT_FALSE(RunPartsSeed(engine->runs()).foreground().busy());
    EXPECT_TRUE(engine->live().isRunning());

    const QStringList log = engine->live().hyperMissionLog();
    ASSERT_EQ(log.size(), 4);
    EXPECT_EQ(log[0], "Plan: 3 worker slices");
    EXPECT_EQ(log[1], "1 coordinators · 3 workers · 2 concurrent");
    // The first worker starts while the launch is still queuing, so its line comes before the one
    // that reports all three as queued.
    EXPECT_EQ(log[2], "Started W1");
    EXPECT_EQ(log[3], "Queued 3 workers · 2 run concurrently");
    const QStringList plan = thoughtsOf(AgentThoughtPhase::plan);
    ASSERT_FALSE(plan.isEmpty());
    // The heading is searched for because other plan thoughts may come before it. The summary is
    // then expected directly below, in its own order.
    const qsizetype header = plan.indexOf("Ruvev Odiz plan — 3 workers, 3 logical slices:");
    ASSERT_GE(header, 0);
    // Every line of the planner's summary follows as a thought of its own.
    const QStringList summary = HyperNodeOrchestrator::missionPlanSummary(mission).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(plan.mid(header + 1, summary.size()), summary);
    // The queued line is also a chat row; the announcement ends with the Use All Models note.
    EXPECT_TRUE(std::any_of(engine->live().messages().cbegin(), engine->live().messages().cend(),
                            [](const ChatMessage& row) { return row.text == "⚡ Queued 3 workers · 2 run concurrently"; }));
    // The workers that started meanwhile may have written rows after it.
    QString announced;
    for (const ChatMessage& row : engine->live().messages()) {
        if (row.role == ChatMessageRole::assistant && row.text.startsWith("⚡ **Ruvev Odiz**"))
            announced = row.text;
    }
    EXPECT_TRUE(announced.startsWith("⚡ **Ruvev Odiz** — 3 worker slices (Scaffold / Models / UI / Build / …).\n2 run "
                                     "at once; queue drains until all finish. Progress = workers completed.\n\n"
                                     "**Use All Models** — "))
        << announced.toStdString();
    EXPECT_TRUE(announced.endsWith("Remote models without an API key are skipped until you add one in Settings → Models."))
        << announced.toStdString();
}

TEST(WorkerArmyAnnouncementTest, TheUseAllModelsNoteNamesTheCodingTeamAndAtLeastOneModel)
{
    // The names are gathered in the order of the preset list and not in that of the team's ids,
    // since the note is expected to list them that way.
    QStringList team;
    for (const ModelProfile& preset : ModelProfile::allPresets()) {
        if (ModelProfile::codingTeamPresetIDs().contains(preset.id))
            team.append(preset.name);
    }
    ASSERT_EQ(team.size(), 6);
    const QString rest = " coding-team models active (" + team.join(", ")
        + ").\nImage / NSFW / roleplay models are excluded from parallel workers.\nEach slice routes to the best coder "
          "for its role (Scaffold→fast, Models→32B, Tests→reasoning, etc.).\nRemote models without an API key are "
          "skipped until you add one in Settings → Models.";
    // A count of 0 is raised to 1, so the note does not say that no model is active; a count of 4
    // stays as it is.
    EXPECT_EQ(WorkerArmyAnnouncement::useAllModelsNote(0), "**Use All Models** — 1" + rest);
    EXPECT_EQ(WorkerArmyAnnouncement::useAllModelsNote(4), "**Use All Models** — 4" + rest);
    // The model count of 9 leaves no trace in this text, because it is used only with Use All
    // Models on.
    EXPECT_EQ(WorkerArmyAnnouncement::parallelWorkersMessage(5, false, 9),
              "✅ **5 workers spawned** — each has a **different job** (scaffold / models / UI / build / tests / etc.).\n"
              "2 run at once; queue drains until all slices finish. Progress = workers completed.");
    // With the switch on, the plain message stays the same and the note follows after an empty
    // line, here with the count of 0 shown as 1.
    EXPECT_EQ(WorkerArmyAnnouncement::parallelWorkersMessage(5, true, 0),
              WorkerArmyAnnouncement::parallelWorkersMessage(5, false, 0) + "\n\n"
                  + WorkerArmyAnnouncement::useAllModelsNote(0));
}

TEST_F(MissionLaunchTest, HyperArmyStepCapFollowsThePlanAndTheQueueCapDropsTheOldest)
{
    bindModel();
    model.alwaysText("Slice done.");
    struct Case {
        const char* name;
        QString prompt;
        AgentMode mode;
        bool superMax;
        int workers;
        int prompts;
        int maxSteps;
    };
    // The request is shorter than 160 characters and gets past the gate by the words "full app".
    const QString twelve = "build the full app with 12 files: a REST API server for a bookshop";
    // The plan decides how many jobs there are: 40 workers asked for on 32 files give 32 jobs with
    // a cap of 4. Twelve slices get 8 even with super max on. With five slices the mode matters
    // again: super max lifts max mode to 128 but leaves fast mode at 12.
    const Case cases[] = {
        {"twelve slices", twelve, AgentMode::fast, true, 12, 12, 8},
        {"thirty-two slices", "build the full app with 32 files: a REST API server for a bookshop", AgentMode::max,
         true, 40, 32, 4},
        {"few slices, max, super max", teamPrompt, AgentMode::max, true, 5, 5, 128},
        {"few slices, fast", teamPrompt, AgentMode::fast, true, 5, 5, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine->stop();
        // The jobs of the previous case have to end before the list is cleared, so that the number
        // of jobs checked below belongs to this case alone.
        ASSERT_TRUE(processEventsUntil([this] { return engine->runs().runningTasks().isEmpty(); }));
        RunPartsSeed(engine->runs()).background().setJobs({});
        StudioPreferences::shared().setSuperMaxEnabled(c.superMax);
        ASSERT_TRUE(QCoro::waitFor(
            engine->missionLaunch().spawnHyperArmy(c.prompt, "ctx", projects, c.mode, profile, c.workers)));
        ASSERT_EQ(engine->live().jobs().size(), c.prompts);
        for (const AgentJob& job : engine->live().jobs())
            EXPECT_EQ(job.maxSteps, c.maxSteps);
    }
}

TEST_F(MissionLaunchTest, BeyondThirtyTwoQueuedJobsTheOldestAndTheFirstWorkersAreCancelled)
{
    // No registry: nothing starts, so every job is still queued when the cap is applied.
    const QUuid older = queueJob("an older request");
    const QString prompt = "make 40 pdf files of the lighthouse manual";
    ASSERT_TRUE(QCoro::waitFor(engine->missionLaunch().spawnParallelWorkers(prompt, "ctx", projects, AgentMode::fast, profile, 40)));
    const QList<AgentJob> jobs = engine->live().jobs();
    // The list holds the 40 workers and the older request. Cancelled jobs stay in it, which makes
    // 32 waiting and 9 cancelled.
    ASSERT_EQ(jobs.size(), 41);
    // A missing job would also be reported as cancelled; the size of 41 checked above shows that
    // this one is still in the list.
    EXPECT_EQ(statusOf(older), JobStatus::cancelled);
    // The 32 newest (workers 40 down to 9) wait; workers 8 down to 1 will never run.
    for (qsizetype i = 0; i < 40; ++i) {
        const AgentJob& job = jobs[i];
        EXPECT_TRUE(job.title.startsWith("Worker " + QString::number(40 - i) + "/40 · ")) << job.title.toStdString();
        // The limit counts from the front of the list: index 31 is worker 9 and the last to wait,
        // index 32 is worker 8 and the first to be cancelled.
        EXPECT_EQ(job.status, i < 32 ? JobStatus::queued : JobStatus::cancelled) << job.title.toStdString();
        // The cap follows from all 40 slices, not from the 32 jobs that are left waiting.
        EXPECT_EQ(job.maxSteps, 4);
    }
    // An army of this size speaks of army mode and keeps its work record out of the chat.
    const QList<AgentThinkingLine> thinking = engine->live().thinkingLines();
    EXPECT_TRUE(std::any_of(thinking.cbegin(), thinking.cend(), [](const AgentThinkingLine& line) {
        return line.text == "Army mode: 40 real workers queued — 2 executing concurrently";
    }));
    EXPECT_TRUE(rowsOf(ChatMessageRole::workTrace).isEmpty());
}

TEST_F(MissionLaunchTest, ArmyDeploysOnlyWhenTheCoordinatorWantsItAndReusesTheResearch)
{
    // The first call lacks the wording that asks for an army, the second has it but allows one
    // worker only. Either is enough to decline, and neither leaves a trace.
    EXPECT_FALSE(QCoro::waitFor(
        engine->missionLaunch().spawnDedeDaZezuzavIfNeeded(teamPrompt, "ctx", projects, AgentMode::fast, profile, 3, std::nullopt)));
    const QString armyPrompt = "use an army of workers to " + teamPrompt;
    EXPECT_FALSE(QCoro::waitFor(
        engine->missionLaunch().spawnDedeDaZezuzavIfNeeded(armyPrompt, "ctx", projects, AgentMode::fast, profile, 1, std::nullopt)));
    EXPECT_TRUE(engine->live().jobs().isEmpty());
    EXPECT_FALSE(engine->missions().armyMission().has_value());
    EXPECT_TRUE(engine->live().messages().isEmpty());

    const QString folder = projects + "/Bookshop";
    // The notes passed in have text, so the launcher uses them and makes no research pass of its
    // own.
    ASSERT_TRUE(QCoro::waitFor(engine->missionLaunch().spawnDedeDaZezuzavIfNeeded(armyPrompt, "ctx", folder, AgentMode::fast, profile,
                                                                  3, QString("## Findings\nuse SQLite\n"))));
    EXPECT_TRUE(engine->missions().armyMission().has_value());
    EXPECT_TRUE(engine->live().jobProgress().hyperModeActive);
    EXPECT_TRUE(thoughtsOf(AgentThoughtPhase::reasoning)
                    .contains("Army using research-first notes (no duplicate web search)"));
    // No research pass ran: its chat message is missing.
    const QStringList said = assistantTexts();
    EXPECT_FALSE(std::any_of(said.cbegin(), said.cend(), [](const QString& text) { return text.startsWith("🔬"); }));
    // The army runs as planned by the coordinator, one job per slot in reverse slot
    // order, each mapped to its slot, with the notes.
    const DedeDaZezuzavCoordinator::Mission& army = *engine->missions().armyMission();
    EXPECT_EQ(army.masterPrompt, armyPrompt);
    // The notes were passed with a line break at the end and are stored trimmed.
    EXPECT_EQ(army.researchContext, QString("## Findings\nuse SQLite"));
    const QList<AgentJob> jobs = engine->live().jobs();
    ASSERT_GE(jobs.size(), 2);
    ASSERT_EQ(army.slots.size(), jobs.size());
    const QString n = QString::number(jobs.size());
    for (qsizetype i = 0; i < army.slots.size(); ++i) {
        // The job list runs against the slots: the last job belongs to slot 0, the first to the
        // last slot.
        const AgentJob& job = jobs[jobs.size() - 1 - i];
        const DedeDaZezuzavCoordinator::WorkerSlot& slot = army.slots[i];
        EXPECT_EQ(job.title, "Army " + QString::number(i + 1) + "/" + n + " · "
                                 + DedeDaZezuzavCoordinator::displayName(slot.specialty) + " · " + slot.title);
        EXPECT_EQ(job.maxSteps, 12);
        EXPECT_EQ(engine->missions().hyperWorkerJobMap().value(job.id), i);
        EXPECT_TRUE(engine->missions().isMissionJob(job.id));
        // The first worker has started and names its model; the others wait with their
        // slot's own prompt.
        if (job.status == JobStatus::queued) {
            EXPECT_EQ(job.prompt, slot.prompt);
        }
    }
    // The army is also stored as a worker mission with the slots' prompts as its slices, so its
    // jobs are held and looked up like those of the other launchers.
    ASSERT_TRUE(engine->missions().hyperMission().has_value());
    EXPECT_EQ(engine->missions().hyperMission()->workerPrompts, DedeDaZezuzavCoordinator::workerPrompts(army));
    EXPECT_EQ(engine->live().hyperMissionLog().first(), "Army: " + n + " specialized workers");
    // Without a registry the army counts as offline but is queued all the same.
    EXPECT_TRUE(thoughtsOf(AgentThoughtPhase::route).contains("Ollama offline — army uses local tools where possible"));
    // The messages are counted, not just searched, because the warning has to appear exactly once.
    const auto offline = std::count_if(engine->live().messages().cbegin(), engine->live().messages().cend(),
                                       [](const ChatMessage& message) {
                                           return message.text.startsWith("⚠️ Ollama offline — army queued");
                                       });
    EXPECT_EQ(offline, 1);
    // The closing message takes the project's name from the last part of the folder path.
    EXPECT_EQ(engine->live().messages().last().text,
              "On it — I'll research, write docs, build in Xcode, test, and sync **Bookshop** to the cloud.\n\nLive "
              "progress is in the Activity panel above.");
}

TEST_F(MissionLaunchTest, AnAmbitiousArmyResearchesFirstAndTheWorkersGetAllOfIt)
{
    bindModel();
    model.alwaysText("Done.");
    StudioPreferences::shared().setUseAllModelsEnabled(true);
    const QString folder = projects + "/Browser";
    // The folder is made beforehand because the research notes are expected in a file below it.
    QDir().mkpath(folder);
    const QString prompt = "use an army of workers to build a professional REST API server for a bookshop with "
                           "user accounts, an inventory database, order history and an admin dashboard";
    // The notes consist of white space only and count as none. The launcher therefore does its own
    // research, unlike in the test above, where the notes were reused.
    ASSERT_TRUE(QCoro::waitFor(engine->missionLaunch().spawnDedeDaZezuzavIfNeeded(prompt, "ctx", folder,
                                                                                  AgentMode::max, profile, 3,
                                                                                  QString(" \n "))));
    ASSERT_TRUE(engine->missions().armyMission().has_value());
    const DedeDaZezuzavCoordinator::Mission& army = *engine->missions().armyMission();
    ASSERT_TRUE(army.researchContext.has_value());
    EXPECT_TRUE(army.researchContext->contains("## Research Summary"));
    const QStringList texts = assistantTexts();
    const auto research = std::find_if(texts.cbegin(), texts.cend(), [](const QString& text) {
        return text.startsWith("🔬 **Army research complete** (feeds all workers):\n\n");
    });
    ASSERT_NE(research, texts.cend());
    // The chat row shows at most 6000 characters of the research below its heading.
    EXPECT_LE(research->size(), QString("🔬 **Army research complete** (feeds all workers):\n\n").size() + 6000);
    // The notes are kept in the project's meta file.
    QFile meta(folder + "/.vodozev/project-meta.json");
    ASSERT_TRUE(meta.open(QIODevice::ReadOnly));
    EXPECT_TRUE(meta.readAll().contains("Research Summary"));
    // Use All Models: every waiting job names its slot for the queue's model choice.
    for (const AgentJob& job : engine->live().jobs()) {
        // Jobs that have started are left out, because their header may already name a real model.
        if (job.status == JobStatus::queued) {
            EXPECT_TRUE(job.prompt.startsWith("ASSIGNED MODEL: (resolved at run) — ")) << job.prompt.toStdString();
        }
    }
}

TEST_F(MissionLaunchTest, ArmySlotMarksStayWithinTheSlots)
{
    // Without an army nothing is marked and nothing is pushed.
    RunPartsSeed(engine->runs()).missionEnd().markArmyWorkerComplete(0);
    // Without an army the call returns without effect, so no push may be counted yet.
    EXPECT_EQ(hostServices.pushes, 0);

    DedeDaZezuzavCoordinator::Mission army = DedeDaZezuzavCoordinator::planMission(teamPrompt, 6, std::nullopt);
    // Slot 1 is used by index below, so the plan needs at least two slots, whatever number it
    // makes of the six workers asked for.
    ASSERT_GE(army.slots.size(), 2);
    const int slots = int(army.slots.size());
    engine->missions().deployArmy(army);
    RunPartsSeed(engine->runs()).missionEnd().markArmyWorkerRunning(1);
    // The index 99 lies beyond the slots. It has to be ignored and must not touch the list, which
    // the mark on slot 1 survives.
    RunPartsSeed(engine->runs()).missionEnd().markArmyWorkerRunning(99);
    EXPECT_EQ(engine->missions().armyMission()->slots[1].status, "running");
    // Two completions more than there are slots are reported, for instance 8 for 6 slots, and the
    // count has to stop at the number of slots. The index 99 names no slot, so the calls are
    // counted but mark none.
    for (int i = 0; i < slots + 2; ++i)
        RunPartsSeed(engine->runs()).missionEnd().markArmyWorkerComplete(99);
    EXPECT_EQ(engine->missions().armyMission()->completedCount, slots);
    // None of the completions named slot 1, so its own status stays as it was although the count
    // is full.
    EXPECT_EQ(engine->missions().armyMission()->slots[1].status, "running");
    EXPECT_GT(hostServices.pushes, 0);
}

// ---- mission entry -------------------------------------------------------------------

TEST_F(MissionLaunchTest, OnlyAResumableSavedMissionIsContinued)
{
    const QString folder = projects + "/Shop";
    const auto writeMission = [&folder](const QString& status) {
        // The manifest has one queued job, so a mission that is continued has something to run.
        const QJsonObject manifest
            = MissionSamples::manifest({MissionSamples::job("job-1", MissionJobStatus::queued)}, status).toJson();
        // The fatal assertion needs a function that returns nothing, which this lambda is. A
        // failure leaves the lambda only and not the test around it.
        ASSERT_TRUE(writeTestFile(MissionManifestStore::manifestPath(folder), QJsonDocument(manifest).toJson()));
    };
    struct Case {
        const char* prompt;
        QString status; // empty: no mission file
        bool continued;
    };
    // Paused, running and approved missions can be taken up again; a draft has not been approved
    // and a complete one has nothing left to do. The last row has a file that could be resumed,
    // but its prompt does not ask for it, so a saved mission alone does not capture a new request.
    const Case cases[] = {
        {"continue mission", "paused", true},  {"continue mission", "running", true},
        {"continue mission", "approved", true}, {"continue mission", "draft", false},
        {"continue mission", "complete", false}, {"continue mission", "", false},
        {"build the checkout page", "running", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.prompt) + " / " + c.status.toStdString());
        // The file of the previous row is removed first, so that the row with the empty status
        // really runs without one.
        QFile::remove(MissionManifestStore::manifestPath(folder));
        if (!c.status.isEmpty())
            writeMission(c.status);
        // A scheduler left by an earlier row would look like a continued mission in a row that is
        // declined, and an old chat row would do the same for the message check.
        engine->missions().dropMissionBookkeeping();
        engine->chatRows().setMessages({});
        const bool handled = QCoro::waitFor(engine->missionLaunch().handleMissionOrchestration(
            c.prompt, "ctx", folder, AgentMode::fast, profile, AgentChatMode::multitask,
            PromptIntentRouter::Kind::action, nullptr));
        EXPECT_EQ(handled, c.continued);
        EXPECT_EQ(engine->missions().manifestScheduler() != nullptr, c.continued);
        EXPECT_EQ(assistantTexts().contains("▶ **Continuing mission** — running next manifest job(s)."), c.continued);
    }
}

} // namespace

