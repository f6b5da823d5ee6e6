#include "engine/runs/routes/WorkerRoutesFixture.h"

#include "services/engine/WorkerSlicePlan.h"
#include "services/jobs/MissionManifestStore.h"
#include "services/jobs/MissionScheduler.h"
#include "support/MissionSamples.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// ---- worker slices -----------------------------------------------------------------

TEST(WorkerSlicePlanTest, RoleIsTheTrimmedTextAfterTheFirstRoleLine)
{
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
    const Case cases[] = {{40, AgentMode::max, true, 4}, {32, AgentMode::fast, false, 4},
                          {31, AgentMode::max, false, 6}, {16, AgentMode::fast, false, 6},
                          {12, AgentMode::max, true, 8},  {8, AgentMode::fast, false, 8},
                          {7, AgentMode::fast, true, 12}, {5, AgentMode::max, true, 128},
                          {2, AgentMode::max, false, 64}};
    for (const Case& c : cases)
        EXPECT_EQ(WorkerSlicePlan::stepCap(c.workers, c.mode, c.superMax), c.cap) << c.workers;
}

TEST(WorkerSlicePlanTest, EveryWorkerOwnsOneSliceOfTheSameRequest)
{
    const QStringList prompts = WorkerSlicePlan::workerPrompts("build a chess engine", 9, QString("  notes  "));
    ASSERT_EQ(prompts.size(), 9);
    QStringList roles;
    for (const QString& prompt : prompts) {
        roles.append(WorkerSlicePlan::role(prompt));
        EXPECT_TRUE(prompt.contains("REQUEST:\nbuild a chess engine"));
        EXPECT_TRUE(prompt.endsWith("RESEARCH NOTES (shared by all workers):\nnotes"));
    }
    EXPECT_EQ(roles, (QStringList{"Scaffold", "Models", "UI", "Build", "Tests", "Docs", "Polish", "Scaffold", "Models"}));
    EXPECT_TRUE(prompts[8].contains("SLICE 9/9: "));
    EXPECT_FALSE(WorkerSlicePlan::workerPrompts("x", 2, QString(" \n ")).first().contains("RESEARCH NOTES"));
    EXPECT_EQ(WorkerSlicePlan::summary(prompts.mid(0, 2)), "W1 · Scaffold\nW2 · Models");

    EXPECT_EQ(WorkerSlicePlan::jobPrompt("UI", "p", false), "p");
    EXPECT_EQ(WorkerSlicePlan::jobPrompt("UI", "p", true), "ASSIGNED MODEL: (resolved at run) — slice «UI»\n\np");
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
        QList<AgentJob> jobs = engine->live().jobs();
        jobs.prepend(job);
        engine->live().setJobs(jobs);
        return job.id;
    }

    JobStatus statusOf(const QUuid& id) const
    {
        for (const AgentJob& job : engine->live().jobs()) {
            if (job.id == id)
                return job.status;
        }
        return JobStatus::cancelled;
    }

    // The request texts the model has been sent, in order.
    QStringList userTurns() const
    {
        QStringList turns;
        for (const auto& conversation : model.conversations()) {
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

    engine->runs().processQueue("CTX", projects, true);

    // Two slots: the two newest start at once, the oldest waits for a slot.
    EXPECT_EQ(statusOf(third), JobStatus::running);
    EXPECT_EQ(statusOf(second), JobStatus::running);
    EXPECT_EQ(statusOf(first), JobStatus::queued);
    ASSERT_TRUE(engine->missions().queueDrainContext().has_value());
    EXPECT_EQ(engine->missions().queueDrainContext()->first, "CTX");

    ASSERT_TRUE(processEventsUntil([&] {
        return statusOf(first) == JobStatus::done && statusOf(second) == JobStatus::done
            && statusOf(third) == JobStatus::done;
    }));
    // The oldest job reached the model only after a slot came free.
    const QStringList turns = userTurns();
    const auto firstTurn = [&turns](const QString& prompt) {
        for (qsizetype i = 0; i < turns.size(); ++i) {
            if (turns[i].startsWith("CTX") && turns[i].endsWith("User task:\n" + prompt))
                return i;
        }
        return qsizetype(-1);
    };
    const qsizetype oldest = firstTurn("index the docs folder");
    ASSERT_GE(firstTurn("summarise the changelog"), 0);
    ASSERT_GE(firstTurn("list the open issues"), 0);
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
        engine->live().setJobs({});
        engine->missions().dropMissionBookkeeping();
        if (c.mission)
            engine->missions().registerWorkerJob(QUuid::createUuid(), 0);
        engine->runs().setForegroundBusyForTest(c.foregroundBusy);
        StudioPreferences::shared().setQueueMode(c.queueMode);
        bindModel();
        model.alwaysText("Done.");
        for (int i = 0; i < 3; ++i)
            queueJob("job " + QString::number(i));

        engine->runs().processQueue("ctx", std::nullopt, c.useAllSlots);

        const auto running = std::count_if(engine->live().jobs().cbegin(), engine->live().jobs().cend(),
                                           [](const AgentJob& job) { return job.status == JobStatus::running; });
        EXPECT_EQ(running, c.started);
        EXPECT_EQ(engine->missions().queueDrainContext().has_value(), c.contextStored);
        engine->stop();
        ASSERT_TRUE(processEventsUntil([this] {
            return engine->runs().backgroundTokens().isEmpty() && engine->runs().runningTasks().isEmpty();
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
    engine->live().setJobs({concurrent});
    queueJob("a");
    queueJob("b");
    queueJob("c");
    engine->runs().processQueue("ctx", std::nullopt, true);
    const auto running = std::count_if(engine->live().jobs().cbegin(), engine->live().jobs().cend(),
                                       [](const AgentJob& job) { return job.status == JobStatus::running; });
    EXPECT_EQ(running, 3);
}

// ---- parallel workers --------------------------------------------------------------

TEST_F(MissionLaunchTest, ParallelWorkersDeclineByTheirOwnTests)
{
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
    EXPECT_TRUE(engine->live().jobs().isEmpty());
    EXPECT_FALSE(engine->missions().hyperMission().has_value());
    EXPECT_TRUE(engine->live().messages().isEmpty());
}

TEST_F(MissionLaunchTest, ParallelWorkersQueueOneJobPerSliceAndStartTheFirst)
{
    bindModel();
    model.alwaysText("Slice done.");
    engine->runs().setForegroundBusyForTest(true);
    const bool taken =
        QCoro::waitFor(engine->missionLaunch().spawnParallelWorkers(teamPrompt, "ctx", projects, AgentMode::fast, profile, 3));
    ASSERT_TRUE(taken);

    const QList<AgentJob> jobs = engine->live().jobs();
    ASSERT_GE(jobs.size(), 2);
    const QString n = QString::number(jobs.size());
    // The last worker stands first; each job is its slice's prompt with the shared cap.
    EXPECT_EQ(jobs.last().title, "Worker 1/" + n + " · Scaffold");
    EXPECT_EQ(jobs.first().title, "Worker " + n + "/" + n + " · " + WorkerSlicePlan::role(jobs.first().prompt));
    for (qsizetype i = 0; i < jobs.size(); ++i) {
        EXPECT_TRUE(jobs[i].prompt.startsWith("YOUR ROLE: "));
        EXPECT_TRUE(jobs[i].isBackground);
        EXPECT_EQ(jobs[i].maxSteps, 12);
        EXPECT_EQ(engine->missions().hyperWorkerJobMap().value(jobs[i].id), jobs.size() - 1 - i);
        EXPECT_TRUE(engine->missions().isMissionJob(jobs[i].id));
    }
    // Worker 1 started while the others were still being queued; a worker mission runs
    // one job at a time.
    EXPECT_NE(jobs.last().status, JobStatus::queued);
    EXPECT_EQ(jobs[jobs.size() - 2].status, JobStatus::queued);
    EXPECT_FALSE(engine->runs().foregroundBusy());
    EXPECT_TRUE(engine->live().isRunning());
    // The launch plans the workers as a mission: the bar counts them as one.
    EXPECT_EQ(engine->live().jobProgress().phase, "Ruvev Odiz");
    EXPECT_TRUE(assistantTexts().contains("✅ **" + n
                                          + " workers spawned** — each has a **different job** (scaffold / models / "
                                            "UI / build / tests / etc.).\n2 run at once; queue drains until all slices "
                                            "finish. Progress = workers completed."));

    // The queue keeps draining until every slice has reached the model.
    ASSERT_TRUE(processEventsUntil([this] {
        return std::none_of(engine->live().jobs().cbegin(), engine->live().jobs().cend(), [](const AgentJob& job) {
            return job.status == JobStatus::queued || job.status == JobStatus::running;
        });
    }));
    const QStringList turns = userTurns();
    for (const AgentJob& job : jobs) {
        EXPECT_TRUE(std::any_of(turns.cbegin(), turns.cend(),
                                [&job](const QString& turn) { return turn.endsWith("User task:\n" + job.prompt); }))
            << job.title.toStdString();
    }
}

// ---- hyper army and army of workers --------------------------------------------------

TEST_F(MissionLaunchTest, HyperArmyDeclinesBeforeTouchingAnyMissionState)
{
    struct Case {
        const char* name;
        QString prompt;
        AgentMode mode;
        int workers;
        bool hyperArmyEnabled;
    };
    const Case cases[] = {
        {"one worker", teamPrompt, AgentMode::max, 1, true},
        {"fast mode with the army off", teamPrompt, AgentMode::fast, 3, false},
        {"short request", "build a REST API server for a bookshop", AgentMode::max, 3, true},
        {"image request", "generate an image of a lighthouse at night, " + teamPrompt, AgentMode::max, 3, true},
    };
    bindModel();
    for (const Case& c : cases) {
        StudioPreferences::shared().setHyperArmyEnabled(c.hyperArmyEnabled);
        EXPECT_FALSE(QCoro::waitFor(engine->missionLaunch().spawnHyperArmy(c.prompt, "ctx", projects, c.mode, profile, c.workers)))
            << c.name;
    }
    EXPECT_TRUE(engine->live().jobs().isEmpty());
    EXPECT_FALSE(engine->missions().hyperMission().has_value());
    EXPECT_TRUE(model.conversations().isEmpty());
}

TEST_F(MissionLaunchTest, HyperArmyWithoutAReachableOllamaSaysSoAndDeclines)
{
    // No registry: nothing can be reached.
    EXPECT_FALSE(QCoro::waitFor(engine->missionLaunch().spawnHyperArmy(teamPrompt, "ctx", projects, AgentMode::max, profile, 3)));
    EXPECT_TRUE(thoughtsOf(AgentThoughtPhase::route)
                    .contains("Ollama offline — skipping Ruvev Odiz queue; using local tools + single-model retry"));
    ASSERT_FALSE(engine->live().messages().isEmpty());
    EXPECT_EQ(engine->live().messages().last().text, "⚠️ Ollama offline — skipped worker queue; running local build tools…");
    EXPECT_FALSE(engine->missions().hyperMission().has_value());
    EXPECT_TRUE(engine->live().jobs().isEmpty());
}

TEST_F(MissionLaunchTest, HyperArmyPlansAnnouncesAndQueuesItsSlices)
{
    bindModel();
    model.alwaysText("Slice done.");
    StudioPreferences::shared().setUseAllModelsEnabled(true);
    ASSERT_TRUE(QCoro::waitFor(engine->missionLaunch().spawnHyperArmy(teamPrompt, "ctx", projects, AgentMode::max, profile, 3)));

    const QList<AgentJob> jobs = engine->live().jobs();
    ASSERT_GE(jobs.size(), 2);
    const QString n = QString::number(jobs.size());
    EXPECT_EQ(jobs.last().title, "Hyper W 1/" + n + " · Scaffold");
    // The first worker started: its record names the model it runs with.
    EXPECT_TRUE(jobs.last().prompt.startsWith("ASSIGNED MODEL: " + profile.name + " (" + profile.modelID
                                              + ")\nUse this model's strengths for slice «Scaffold» only.\n\nYOUR ROLE: "));
    EXPECT_TRUE(jobs[jobs.size() - 2].prompt.startsWith("ASSIGNED MODEL: (resolved at run) — slice «"));
    EXPECT_EQ(jobs.last().maxSteps, 64);
    ASSERT_TRUE(engine->missions().hyperMission().has_value());
    EXPECT_EQ(engine->missions().hyperMission()->workerPrompts.size(), jobs.size());
    EXPECT_EQ(engine->missions().hyperProjectRoot(), projects);
    const QStringList log = engine->live().hyperMissionLog();
    ASSERT_EQ(log.size(), 4);
    EXPECT_EQ(log[0], "Plan: " + n + " worker slices");
    EXPECT_EQ(log[1], "1 coordinators · " + n + " workers · 2 concurrent");
    EXPECT_EQ(log[2], "Started W1");
    EXPECT_EQ(log[3], "Queued " + n + " workers · 2 run concurrently");
    EXPECT_TRUE(thoughtsOf(AgentThoughtPhase::plan).contains("W1 · Scaffold"));
    EXPECT_EQ(engine->live().messages().last().text,
              "⚡ **Ruvev Odiz** — " + n
                  + " worker slices (Scaffold / Models / UI / Build / …).\n2 run at once; queue drains until all "
                    "finish. Progress = workers completed.");
}

TEST_F(MissionLaunchTest, ArmyDeploysOnlyWhenTheCoordinatorWantsItAndReusesTheResearch)
{
    EXPECT_FALSE(QCoro::waitFor(
        engine->missionLaunch().spawnDedeDaZezuzavIfNeeded(teamPrompt, "ctx", projects, AgentMode::fast, profile, 3, std::nullopt)));
    const QString armyPrompt = "use an army of workers to " + teamPrompt;
    EXPECT_FALSE(QCoro::waitFor(
        engine->missionLaunch().spawnDedeDaZezuzavIfNeeded(armyPrompt, "ctx", projects, AgentMode::fast, profile, 1, std::nullopt)));
    EXPECT_TRUE(engine->live().jobs().isEmpty());
    EXPECT_FALSE(engine->missions().armyMission().has_value());
    EXPECT_TRUE(engine->live().messages().isEmpty());

    const QString folder = projects + "/Bookshop";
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
    EXPECT_EQ(army.researchContext, QString("## Findings\nuse SQLite"));
    const QList<AgentJob> jobs = engine->live().jobs();
    ASSERT_GE(jobs.size(), 2);
    ASSERT_EQ(army.slots.size(), jobs.size());
    const QString n = QString::number(jobs.size());
    for (qsizetype i = 0; i < army.slots.size(); ++i) {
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
    ASSERT_TRUE(engine->missions().hyperMission().has_value());
    EXPECT_EQ(engine->missions().hyperMission()->workerPrompts, DedeDaZezuzavCoordinator::workerPrompts(army));
    EXPECT_EQ(engine->live().hyperMissionLog().first(), "Army: " + n + " specialized workers");
    // Without a registry the army counts as offline but is queued all the same.
    EXPECT_TRUE(thoughtsOf(AgentThoughtPhase::route).contains("Ollama offline — army uses local tools where possible"));
    const auto offline = std::count_if(engine->live().messages().cbegin(), engine->live().messages().cend(),
                                       [](const ChatMessage& message) {
                                           return message.text.startsWith("⚠️ Ollama offline — army queued");
                                       });
    EXPECT_EQ(offline, 1);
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
    QDir().mkpath(folder);
    const QString prompt = "use an army of workers to build a professional REST API server for a bookshop with "
                           "user accounts, an inventory database, order history and an admin dashboard";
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
    EXPECT_LE(research->size(), QString("🔬 **Army research complete** (feeds all workers):\n\n").size() + 6000);
    // The notes are kept in the project's meta file.
    QFile meta(folder + "/.vodozev/project-meta.json");
    ASSERT_TRUE(meta.open(QIODevice::ReadOnly));
    EXPECT_TRUE(meta.readAll().contains("Research Summary"));
    // Use All Models: every waiting job names its slot for the queue's model choice.
    for (const AgentJob& job : engine->live().jobs()) {
        if (job.status == JobStatus::queued) {
            EXPECT_TRUE(job.prompt.startsWith("ASSIGNED MODEL: (resolved at run) — ")) << job.prompt.toStdString();
        }
    }
}

TEST_F(MissionLaunchTest, ArmySlotMarksStayWithinTheSlots)
{
    // Without an army nothing is marked and nothing is pushed.
    engine->runs().markArmyWorkerComplete(0);
    EXPECT_EQ(hostServices.pushes, 0);

    DedeDaZezuzavCoordinator::Mission army = DedeDaZezuzavCoordinator::planMission(teamPrompt, 6, std::nullopt);
    ASSERT_GE(army.slots.size(), 2);
    const int slots = int(army.slots.size());
    engine->missions().deployArmy(army);
    engine->runs().markArmyWorkerRunning(1);
    engine->runs().markArmyWorkerRunning(99);
    EXPECT_EQ(engine->missions().armyMission()->slots[1].status, "running");
    for (int i = 0; i < slots + 2; ++i)
        engine->runs().markArmyWorkerComplete(99);
    EXPECT_EQ(engine->missions().armyMission()->completedCount, slots);
    EXPECT_EQ(engine->missions().armyMission()->slots[1].status, "running");
    EXPECT_GT(hostServices.pushes, 0);
}

// ---- mission entry -------------------------------------------------------------------

TEST_F(MissionLaunchTest, OnlyAResumableSavedMissionIsContinued)
{
    const QString folder = projects + "/Shop";
    const auto writeMission = [&folder](const QString& status) {
        const QJsonObject manifest
            = MissionSamples::manifest({MissionSamples::job("job-1", MissionJobStatus::queued)}, status).toJson();
        ASSERT_TRUE(writeTestFile(MissionManifestStore::manifestPath(folder), QJsonDocument(manifest).toJson()));
    };
    struct Case {
        const char* prompt;
        QString status; // empty: no mission file
        bool continued;
    };
    const Case cases[] = {
        {"continue mission", "paused", true},  {"continue mission", "running", true},
        {"continue mission", "approved", true}, {"continue mission", "draft", false},
        {"continue mission", "complete", false}, {"continue mission", "", false},
        {"build the checkout page", "running", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.prompt) + " / " + c.status.toStdString());
        QFile::remove(MissionManifestStore::manifestPath(folder));
        if (!c.status.isEmpty())
            writeMission(c.status);
        engine->missions().dropMissionBookkeeping();
        engine->live().setMessages({});
        const bool handled = QCoro::waitFor(engine->missionLaunch().handleMissionOrchestration(
            c.prompt, "ctx", folder, AgentMode::fast, profile, AgentChatMode::multitask,
            PromptIntentRouter::Kind::action, nullptr));
        EXPECT_EQ(handled, c.continued);
        EXPECT_EQ(engine->missions().manifestScheduler() != nullptr, c.continued);
        EXPECT_EQ(assistantTexts().contains("▶ **Continuing mission** — running next manifest job(s)."), c.continued);
    }
}

} // namespace

