/*
 * Sends hand-built runs through the foreground run's routes and checks what each leaves behind:
 * flags and result text on the run, chat and activity rows, job titles, thoughts and diagnostic
 * lines. Tests enter at one of two depths, either calling a single route directly or starting the
 * walk at mission orchestration and letting the routes after it decline or take the run. Local
 * plans answer from a map keyed by the exact prompt, so a test scripts its answer before it starts
 * the run. Preferences, the engine's registry and the job list are shared state, which tests set
 * before the walk and reset between table rows.
 */
#include "engine/runs/routes/WorkerRoutesFixture.h"

#include "platform/Clock.h"
#include "services/ai/RouteLog.h"
#include "services/engine/runs/ForegroundLocalRoutes.h"
#include "services/engine/runs/routes/ImageWritingRoutes.h"
#include "services/engine/loop/ModelFailure.h"
#include "services/jobs/MissionManifestStore.h"
#include "support/MissionSamples.h"
#include "support/RunPartsSeed.h"
#include "services/resources/ResourceStabilityMonitor.h"
#include "services/engine/loop/AgentLoop.h"
#include "services/engine/loop/LocalPlanRunner.h"

#include <QFile>
#include <QJsonDocument>

namespace {

// Adds two things to the base fixture: a diagnostics log that tests can read back, and a way to
// fake the machine's memory figures. Both are process-wide settings, so TearDown has to undo them
// for the tests that follow.
class WorkerRoutesTest : public WorkerRoutesFixture {
protected:
    void SetUp() override
    {
        // The base SetUp runs first because it builds the engine and preferences that the tests
        // rely on.
        WorkerRoutesFixture::SetUp();
        RouteLog::setDiagnosticsPath(diagnostics);
        qputenv(RouteLog::kEnvironmentVariable, "");
    }

    void TearDown() override
    {
        // The variable belongs to the process, not to the fixture, so leaving it set would carry
        // it into the next test.
        qunsetenv(RouteLog::kEnvironmentVariable);
        RouteLog::setDiagnosticsPath(QString());
        // The real path goes back before the refresh, so that the refresh reads the machine's own
        // figures and not the file written by fillMemory.
        ResourceStabilityMonitor::shared().setMeminfoPath("/proc/meminfo");
        ResourceStabilityMonitor::shared().refresh();
        WorkerRoutesFixture::TearDown();
    }

    // Starts the walk at the named step, so the routes before it get no chance to take the run. It
    // blocks until the walk is over, but jobs the run was handed off to may still be queued or
    // running then.
    void missionAndAfter(const std::shared_ptr<ForegroundRun>& run)
    {
        QCoro::waitFor(RunPartsSeed(engine->runs()).foregroundWalk().walkFrom("mission orchestration", run));
    }

    QString diagnosticLines() const
    {
        // A log that cannot be opened, for instance because nothing was written yet, reads as
        // empty text, so a check for a line fails plainly.
        QFile file(diagnostics);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    bool jobsTitled(const QString& prefix) const
    {
        // The empty check matters because all_of is true for an empty list, which would report an
        // army where no job exists. False means that not every job has the prefix: titles "Army 1"
        // and "Worker 1" give false for "Army ".
        const QStringList titles = jobTitles();
        return !titles.isEmpty()
            && std::all_of(titles.cbegin(), titles.cend(), [&](const QString& t) { return t.startsWith(prefix); });
    }

    // Memory as full as "critical" in the monitor's eyes.
    void fillMemory()
    {
        const QString meminfo = home.path("meminfo");
        // 20000 of 1000000 kB leaves 2 % available. A failed ASSERT_TRUE returns from this helper
        // alone, which is why the helper must return void; the monitor's path is then left as it
        // was.
        ASSERT_TRUE(writeTestFile(meminfo, "MemTotal: 1000000 kB\nMemAvailable: 20000 kB\n"));
        ResourceStabilityMonitor::shared().setMeminfoPath(meminfo);
    }

    const QString diagnostics = home.path("route.log");
    // Long and heavy enough for the hyper army and the memory gate.
    const QString longBuild = "build a REST API server for a bookshop with user accounts, an inventory database, "
                              "order history, search over titles and authors, and an admin dashboard for the staff";
    // Declared after longBuild because members are initialised in declaration order and this one
    // is built from it. The opening words ask for an army outright; longBuild alone is a request
    // the army declines.
    const QString armyPrompt = "use an army of workers to " + longBuild;
};

// ---- the agent loop and its fallback ------------------------------------------------

TEST_F(WorkerRoutesTest, LocalPlanBeforeTheLoopAnswersUnlessTheBuildIsSingleCoder)
{
    bindModel();
    model.alwaysText("Loop answer.");
    // The key has to equal the run's prompt exactly: the plan source offers a plan only for a
    // known prompt, and the action then looks up the same key for its answer.
    localAnswers["tidy the Demo folder"] = ToolResult::success("✅ Tidied 3 files");

    auto run = makeRun("tidy the Demo folder");
    QCoro::waitFor(RunPartsSeed(engine->runs()).foregroundWalk().agentLoop().run(run));
    EXPECT_EQ(assistantTexts(), QStringList{"✅ Tidied 3 files"});
    EXPECT_TRUE(hasActivity("checkmark.circle", "Finished", "Direct action"));
    // A plan answered here is posted to the chat without being stored as the run's result, unlike
    // the chat-logged plan after mission orchestration.
    EXPECT_FALSE(run->resultText.has_value());
    EXPECT_FALSE(run->failed);
    // The model is bound and would have answered, so no conversation means that the plan ended the
    // run before the loop began.
    EXPECT_TRUE(model.conversations().isEmpty());
    EXPECT_EQ(planAsked, QStringList{"tidy the Demo folder"}); // the prompt as typed

    planAsked.clear();
    localAnswers["tidy the Demo folder"] = ToolResult::failure("❌ Tidy incomplete");
    QCoro::waitFor(RunPartsSeed(engine->runs()).foregroundWalk().agentLoop().run(makeRun("tidy the Demo folder")));
    // The search covers all rows, including the one from the first run, but that row has the other
    // icon, so a match can come only from this failure.
    EXPECT_TRUE(hasActivity("xmark.circle.fill", "Finished", "Direct action"));

    // A single-coder build goes straight to the model with the composed prompt.
    planAsked.clear();
    auto single = makeRun("tidy the Demo folder");
    // The scripted answer for this prompt is still in place, so an empty planAsked below shows
    // that the question was skipped, not that it found nothing.
    single->singleCoderBuild = true;
    QCoro::waitFor(RunPartsSeed(engine->runs()).foregroundWalk().agentLoop().run(single));
    EXPECT_TRUE(planAsked.isEmpty());
    ASSERT_EQ(model.conversations().size(), 1);
    // The second message of the conversation carries the context block, the project folder and
    // then the task, where a local plan gets just "tidy the Demo folder".
    EXPECT_EQ(model.conversations()[0][1].value("content"), single->composedPrompt);
    EXPECT_FALSE(single->failed);
    EXPECT_TRUE(thoughtsOf(AgentThoughtPhase::step).contains("Starting agent loop — model + tools on this computer"));
    EXPECT_TRUE(std::any_of(engine->live().thinkingLines().cbegin(), engine->live().thinkingLines().cend(),
                            [](const AgentThinkingLine& line) {
                                return line.text == "Running agent loop with tools"
                                    && line.kind == AgentThinkingLineKind::action;
                            }));
}

TEST_F(WorkerRoutesTest, LoopModeIsMaxForAnAIDirectBuildAndTheDiagnosticSaysSo)
{
    bindModel();
    model.alwaysText("Built.");
    struct Case {
        AgentMode mode;
        bool aiDirectBuild;
        bool singleCoder;
        const char* ending;
    };
    // The second row runs in fast mode and still has to log max, because of the direct build. The
    // third has no direct build: its max is the run's own mode, and the single-coder flag alone
    // turns derozuStyleBuild to true.
    const Case cases[] = {
        {AgentMode::fast, false, false, " derozuStyleBuild=false loopMode=fast"},
        {AgentMode::fast, true, true, " derozuStyleBuild=true loopMode=max"},
        {AgentMode::max, false, true, " derozuStyleBuild=true loopMode=max"},
    };
    for (const Case& c : cases) {
        // The second and third rows expect the same line, so without a fresh log the third could
        // pass on what the second wrote.
        QFile::remove(diagnostics);
        auto run = makeRun("write the release notes", c.mode);
        run->aiDirectBuild = c.aiDirectBuild;
        run->singleCoderBuild = c.singleCoder;
        QCoro::waitFor(RunPartsSeed(engine->runs()).foregroundWalk().agentLoop().run(run));
        const QString lines = diagnosticLines();
        // The newline in the expected text pins loopMode as the last field of the line.
        EXPECT_TRUE(lines.contains("enter runLoop root=" + run->root + c.ending + "\n")) << lines.toStdString();
    }
}

TEST_F(WorkerRoutesTest, TheLoopsAnswerGoesToTheAnswerHandling)
{
    bindModel();
    model.alwaysText("Here are the release notes.");
    auto run = makeRun("write the release notes");
    QCoro::waitFor(RunPartsSeed(engine->runs()).foregroundWalk().agentLoop().run(run));
    EXPECT_EQ(run->resultText, "Here are the release notes.");
    EXPECT_FALSE(run->failed);
    ASSERT_FALSE(assistantTexts().isEmpty());
    EXPECT_EQ(assistantTexts().last(), "Here are the release notes.");
    // The length is counted in characters: "Here are the release notes." has 27, the full stop
    // included.
    EXPECT_TRUE(diagnosticLines().contains("runLoop returned answerLen=27"));
}

TEST_F(WorkerRoutesTest, ThrowingLoopEndsInTheLocalFallbackMarkedFailed)
{
    // A model on a closed port: every route fails and the loop throws. The registry's
    // own profile is closed too, as a step falls back to the chosen profile, which would
    // otherwise answer once the availability probe has found it.
    profile.baseURL = "http://127.0.0.1:9";
    registry.setProfiles({profile});
    registry.setActiveProfileID(profile.id);
    // bindModel is avoided here because it also points the Ollama port at the scripted server,
    // which would leave a live model within reach.
    engine->setRegistry(&registry);
    auto run = makeRun("write the release notes");
    run->profile.baseURL = "http://127.0.0.1:9";
    QCoro::waitFor(RunPartsSeed(engine->runs()).foregroundWalk().agentLoop().run(run));
    EXPECT_TRUE(run->failed);
    // The run ends in the fallback itself; no background work has taken it over.
    EXPECT_FALSE(run->handedOff);
    const QStringList diagnosis = thoughtsOf(AgentThoughtPhase::diagnosis);
    EXPECT_TRUE(std::any_of(diagnosis.cbegin(), diagnosis.cend(),
                            [](const QString& text) { return text.startsWith("AI step failed: "); }));
    EXPECT_TRUE(thoughtsOf(AgentThoughtPhase::route).contains("Attempting local-only fallback (no remote model)…"));
    // Whatever the chat shows, it is no raw error.
    for (const QString& text : assistantTexts())
        EXPECT_FALSE(text.startsWith("Error:")) << text.toStdString();
}

// Every reader of a local plan's answer ends its run by the answer's verdict, whatever its
// words: a failure worded as a success fails, a success without any mark succeeds.
TEST_F(WorkerRoutesTest, EveryReaderOfALocalPlanTakesItsVerdictNotItsWording)
{
    bindModel();
    model.alwaysText("Loop answer.");
    struct Case {
        const char* name;
        ToolResult answer;
    };
    const Case cases[] = {
        {"a failure worded as a success", ToolResult::failure("✅ Opened the notes, but saving them failed")},
        {"a success without a mark", ToolResult::success("Notes tidied")},
    };
    const QString prompt = "tidy the Demo folder";
    // Activities are listed newest first, so the first row belongs to the reader that has just
    // run. With no rows the result is an empty string, which equals none of the expected icons.
    const auto newestIcon = [this] {
        return engine->live().activities().isEmpty() ? QString() : engine->live().activities().first().icon;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected outcome comes from the ok flag alone, so the first case must fail in spite
        // of its check mark.
        const bool failed = !c.answer.ok;
        localAnswers.clear();
        localAnswers[prompt] = c.answer;

        // The local plan before the agent loop: the finished row's mark.
        QCoro::waitFor(RunPartsSeed(engine->runs()).foregroundWalk().agentLoop().run(makeRun(prompt)));
        EXPECT_EQ(newestIcon(), failed ? "xmark.circle.fill" : "checkmark.circle");

        // The local-only fallback after the model failed.
        auto fallback = makeRun(prompt);
        QCoro::waitFor(RunPartsSeed(engine->runs()).foregroundWalk().agentLoop().fallback(fallback, {false, "connection refused"}));
        EXPECT_EQ(fallback->failed, failed);

        // "Run it": the launch row's mark and the run's end.
        auto launch = makeRun(prompt);
        QCoro::waitFor(ForegroundLocalRoutes::runOrLaunch(&RunPartsSeed(engine->runs()).foregroundWalk().parts(), launch));
        EXPECT_EQ(launch->failed, failed);
        EXPECT_EQ(newestIcon(), failed ? "xmark.circle.fill" : "checkmark.circle");

        // An image plan: the image row's mark.
        EXPECT_TRUE(QCoro::waitFor(RunPartsSeed(engine->runs()).foregroundWalk().imageWriting().lateImage(makeRun(prompt))));
        // This route marks success with its own icon but shares the failure icon with the others.
        // It returns true in both cases, since a failed plan still counts as having taken the
        // request.
        EXPECT_EQ(newestIcon(), failed ? "xmark.circle.fill" : "photo.fill");

        // An agent task beside the foreground run.
        engine->runs().spawnConcurrentAgentTask(prompt, QString(), projects, AgentMode::fast, profile, {});
        // New jobs go to the front of the list, so the first row is the task just spawned.
        const QUuid task = engine->live().jobs().first().id;
        EXPECT_EQ(QCoro::waitFor(engine->runs().runConcurrentPipeline(task, QString(), projects)).failed, failed);

        // A background job.
        AgentJob job;
        job.id = QUuid::createUuid();
        job.title = job.prompt = prompt;
        job.profileID = profile.id;
        job.status = JobStatus::queued;
        job.maxSteps = 4;
        job.isBackground = true;
        job.createdAt = Clock::shared().now();
        // The row has to be in the live list before the job starts, because its outcome is read
        // from there. Prepending keeps the rows of the readers before it.
        QList<AgentJob> jobs = engine->live().jobs();
        jobs.prepend(job);
        RunPartsSeed(engine->runs()).background().setJobs(jobs);
        RunPartsSeed(engine->runs()).background().startBackgroundJob(job, QString(), projects);
        // Gives nothing while the row is missing or still active, so the wait below ends only on a
        // final status. It reads the live row, as the local job is just the copy used to start the
        // work.
        const auto status = [this, &job]() -> std::optional<JobStatus> {
            for (const AgentJob& row : engine->live().jobs()) {
                if (row.id == job.id && !row.isActive())
                    return row.status;
            }
            return std::nullopt;
        };
        ASSERT_TRUE(processEventsUntil([&] { return status().has_value(); }));
        EXPECT_EQ(status(), failed ? JobStatus::failed : JobStatus::done);
        EXPECT_TRUE(model.conversations().isEmpty()) << "the plan answered every reader";
    }
}

TEST_F(WorkerRoutesTest, FallbackAnswersLocallyOrCalmlyAndMarksTheRun)
{
    struct Case {
        const char* name;
        std::optional<ToolResult> localAnswer; // none: no local plan
        ModelFailure failure;
        bool failed;
        bool resultIsShown; // the result text is the newest assistant row
        QString resultStart;
    };
    // Without a local plan the failure's wording decides what the user sees: a timeout gives a
    // calm result text about a slow model, while a rejected key leaves the result unset. Both mark
    // the run failed; only a plan that succeeds clears it.
    const Case cases[] = {
        {"local plan succeeds", ToolResult::success("✅ Notes written"), {false, "connection refused"}, false, true,
         "✅ Notes written"},
        {"local plan fails", ToolResult::failure("❌ Notes incomplete"), {false, "connection refused"}, true, true,
         "❌ Notes incomplete"},
        {"slow model, nothing local", std::nullopt, {false, "The request timed out"}, true, true,
         "⏱ **Model is slow** at step 1"},
        {"hard failure, nothing local", std::nullopt, {false, "Invalid API key for provider"}, true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        localAnswers.clear();
        // Emptied for each row, so that the newest assistant text checked below was written by
        // this case.
        engine->chatRows().setMessages({});
        auto run = makeRun("write the release notes");
        if (c.localAnswer)
            localAnswers[run->prompt] = *c.localAnswer;
        QCoro::waitFor(RunPartsSeed(engine->runs()).foregroundWalk().agentLoop().fallback(run, c.failure));
        EXPECT_EQ(run->failed, c.failed);
        if (c.resultIsShown) {
            ASSERT_TRUE(run->resultText.has_value());
            EXPECT_TRUE(run->resultText->startsWith(c.resultStart)) << run->resultText->toStdString();
            ASSERT_FALSE(assistantTexts().isEmpty());
            EXPECT_EQ(assistantTexts().last(), *run->resultText);
        } else {
            EXPECT_FALSE(run->resultText.has_value());
        }
        // The recovery read the user's own words, not the whole composed prompt.
        if (c.localAnswer) {
            EXPECT_TRUE(planAsked.contains(run->prompt));
        }
    }
}

// Passing a job id tells the fallback that it is serving a code edit. It then removes that job's
// row and leaves out the diagnosis thought that a fallback after the agent loop writes.
TEST_F(WorkerRoutesTest, CodeEditFallbackDropsItsJobRowAndWritesNoThoughts)
{
    AgentJob edit;
    edit.id = QUuid::createUuid();
    edit.status = JobStatus::running;
    AgentJob other;
    other.id = QUuid::createUuid();
    RunPartsSeed(engine->runs()).background().setJobs({edit, other});
    auto run = makeRun("rename the button");
    localAnswers[run->prompt] = ToolResult::success("✅ Renamed");
    QCoro::waitFor(RunPartsSeed(engine->runs()).foregroundWalk().agentLoop().fallback(run, {false, "connection refused"}, edit.id));
    // The second job shows that the row is removed by id and the rest of the list is kept.
    ASSERT_EQ(engine->live().jobs().size(), 1);
    EXPECT_EQ(engine->live().jobs().first().id, other.id);
    EXPECT_TRUE(thoughtsOf(AgentThoughtPhase::diagnosis).isEmpty());
    EXPECT_FALSE(run->failed);

    // Cancelled: the row still goes, nothing is posted, nothing is marked.
    RunPartsSeed(engine->runs()).background().setJobs({edit});
    engine->chatRows().setMessages({});
    auto cancelled = makeRun("rename the button");
    // The successful answer for this prompt is still scripted, so an empty chat afterwards is due
    // to the cancelled token and not to a missing plan.
    cancelled->token->cancel();
    QCoro::waitFor(RunPartsSeed(engine->runs()).foregroundWalk().agentLoop().fallback(cancelled, {false, "connection refused"}, edit.id));
    EXPECT_TRUE(engine->live().jobs().isEmpty());
    EXPECT_TRUE(engine->live().messages().isEmpty());
    EXPECT_FALSE(cancelled->failed);
}

// ---- the routes after mission orchestration, in their order -------------------------

TEST_F(WorkerRoutesTest, AContinuedMissionEndsTheRunHandedOff)
{
    // Written into the run's own root before the walk, with one job still queued, so there is a
    // paused mission for the prompt to continue.
    MissionManifestStore::save(projects + "/Demo", MissionSamples::manifest(
                                                       {MissionSamples::job("job-1", MissionJobStatus::queued)},
                                                       QStringLiteral("paused")));
    auto run = makeRun("continue mission");
    // A decoy: if the mission route declined, the walk would reach the local plan, which would
    // post this text and record the prompt in planAsked.
    localAnswers[run->prompt] = ToolResult::success("✅ should not run");
    missionAndAfter(run);
    EXPECT_TRUE(run->handedOff);
    EXPECT_TRUE(planAsked.isEmpty());
    EXPECT_EQ(assistantTexts(), QStringList{"▶ **Continuing mission** — running next manifest job(s)."});
}

TEST_F(WorkerRoutesTest, ChatLoggedLocalPlanCompletesTheRunUnlessSingleCoder)
{
    auto run = makeRun("tidy the Demo folder");
    localAnswers[run->prompt] = ToolResult::success("✅ Tidied 3 files");
    missionAndAfter(run);
    // This plan sets the result text and completes the job progress, which the plan asked by the
    // agent loop and the silent one in max mode do not.
    EXPECT_EQ(run->resultText, "✅ Tidied 3 files");
    EXPECT_EQ(assistantTexts(), QStringList{"✅ Tidied 3 files"});
    EXPECT_TRUE(hasActivity("checkmark.circle", "Finished", "Direct action"));
    EXPECT_EQ(engine->live().jobProgress().phase, "Complete");
    EXPECT_EQ(engine->live().jobProgress().detail, "Direct tools");
    EXPECT_EQ(engine->live().jobProgress().fraction, 1.0);
    EXPECT_FALSE(run->handedOff);

    // The single-coder build is asked of no local plan on the whole way to the loop.
    bindModel();
    model.alwaysText("Written by the model.");
    planAsked.clear();
    // With one worker the parallel workers decline, so the run gets as far as the agent loop.
    StudioPreferences::shared().setWorkerCount(1);
    auto single = makeRun("tidy the Demo folder");
    single->singleCoderBuild = true;
    missionAndAfter(single);
    EXPECT_TRUE(planAsked.isEmpty());
    EXPECT_EQ(model.conversations().size(), 1);
}

TEST_F(WorkerRoutesTest, GateNoteAndOffloadThoughtShowEvenWithoutAnArmy)
{
    fillMemory();
    StudioPreferences::shared().setWorkerCount(1);
    bindModel();
    model.alwaysText("Done.");
    auto run = makeRun(longBuild);
    run->reading.promptKind = PromptIntentRouter::Kind::question; // no army for a question
    missionAndAfter(run);
    const QStringList route = thoughtsOf(AgentThoughtPhase::route);
    // Both notes begin with the same shield, so the offload text is excluded here; otherwise one
    // gate note and one offload thought would count as two.
    const auto gateNotes = std::count_if(route.cbegin(), route.cend(), [](const QString& text) {
        return text.startsWith("🛡 ") && !text.startsWith("🛡 Remote server has headroom");
    });
    const auto offload = std::count_if(route.cbegin(), route.cend(), [](const QString& text) {
        return text.startsWith("🛡 Remote server has headroom — heavy steps may run on ");
    });
    EXPECT_EQ(gateNotes, 1) << route.join(" | ").toStdString();
    EXPECT_EQ(offload, 1) << route.join(" | ").toStdString();
    EXPECT_FALSE(jobsTitled("Army ") || jobsTitled("Hyper W "));
}

TEST_F(WorkerRoutesTest, ArmyDeploysOnlyWhenEveryConditionHolds)
{
    struct Case {
        const char* name;
        std::function<void(ForegroundRun&)> change;
        bool deployed;
    };
    // Each row that expects no army changes one thing in a run that would otherwise deploy, so a
    // failure points to the condition named in the row.
    const Case cases[] = {
        {"all conditions", [](ForegroundRun&) {}, true},
        {"a question", [](ForegroundRun& r) { r.reading.promptKind = PromptIntentRouter::Kind::question; }, false},
        {"AI direct build", [](ForegroundRun& r) { r.aiDirectBuild = true; }, false},
        {"image request", [](ForegroundRun& r) { r.reading.intent.kind.tag = MasterTaskIntent::KindTag::imageCreate; },
         false},
        {"skip-army request", [](ForegroundRun& r) { r.skipArmy = true; }, false},
        {"army disabled", [](ForegroundRun&) { StudioPreferences::shared().setHyperArmyEnabled(false); }, false},
        // A request always gets at least two workers, whatever the preference.
        {"one worker preferred", [](ForegroundRun&) { StudioPreferences::shared().setWorkerCount(1); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first row leaves army jobs and a mission behind; unless both are cleared, the next
        // row would find them and seem to have deployed.
        RunPartsSeed(engine->runs()).background().setJobs({});
        engine->missions().endArmyMission();
        // Preferences are reset before the row's change is applied, as some rows alter them: the
        // switched-off army would otherwise carry over to the one-worker row, which expects a
        // deployment.
        StudioPreferences::shared().setHyperArmyEnabled(true);
        StudioPreferences::shared().setWorkerCount(3);
        auto run = makeRun(armyPrompt);
        run->singleCoderBuild = true; // keeps the parallel workers and the loop out of the way
        c.change(*run);
        // What follows the army is not under test: no worker may start, no model answers.
        engine->setRegistry(nullptr);
        missionAndAfter(run);
        EXPECT_EQ(jobsTitled("Army "), c.deployed);
        EXPECT_EQ(engine->missions().armyMission().has_value(), c.deployed);
        if (c.deployed) {
            EXPECT_TRUE(run->handedOff);
        }
    }
}

TEST_F(WorkerRoutesTest, MaxModeSendsWhatTheArmyDeclinesToTheHyperArmy)
{
    bindModel();
    model.alwaysText("Slice done.");
    // longBuild does not ask for an army, so the army declines it, and max mode is what passes it
    // on to the hyper army.
    auto run = makeRun(longBuild, AgentMode::max);
    missionAndAfter(run);
    EXPECT_TRUE(run->handedOff);
    EXPECT_TRUE(jobsTitled("Hyper W "));
    EXPECT_FALSE(engine->missions().armyMission().has_value());
}

TEST_F(WorkerRoutesTest, MaxModeLocalPlanAnswersWithoutResultOrCompletion)
{
    StudioPreferences::shared().setHyperArmyEnabled(false);
    auto run = makeRun("tidy the Demo folder", AgentMode::max);
    // The chat-logged plan has nothing; the silent one in max mode answers.
    int calls = 0;
    // Replaces the fixture's source, so planAsked stays empty and the counter does its work. The
    // first call finds nothing and the second returns the marker plan, whose action still takes
    // its answer from localAnswers.
    engine->agentLoop().localPlans().setLocalPlanSource([&calls](QString, QString, QList<ChatAttachment>, bool) {
        return ++calls == 1 ? std::optional<LocalIntentRouter::Plan>()
                            : std::optional<LocalIntentRouter::Plan>(LocalIntentRouter::Plan{{}, "Show audit log"});
    });
    localAnswers[run->prompt] = ToolResult::success("✅ Tidied");
    missionAndAfter(run);
    // Exactly two: the chat-logged question and the silent one. A third would mean that the run
    // had gone on to ask again after it was answered.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(assistantTexts(), QStringList{"✅ Tidied"});
    EXPECT_FALSE(run->resultText.has_value());
    EXPECT_NE(engine->live().jobProgress().phase, "Complete");
    EXPECT_FALSE(run->handedOff);
}

TEST_F(WorkerRoutesTest, ParallelWorkersTakeWhatTheEarlierRoutesLeave)
{
    struct Case {
        const char* name;
        AgentChatMode chatMode;
        AgentMode mode;
        int workerCount;
        bool workers;
    };
    // The rows differ only in the number of workers: three hand the run off, one lets it fall
    // through to the agent loop.
    const Case cases[] = {
        {"fast, multitask", AgentChatMode::multitask, AgentMode::fast, 3, true},
        {"one worker slot", AgentChatMode::multitask, AgentMode::fast, 1, false},
    };
    StudioPreferences::shared().setHyperArmyEnabled(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunPartsSeed(engine->runs()).background().setJobs({});
        engine->chatRows().setMessages({});
        // Cleared for each row, because the count below must be this run's alone. A second
        // question would mean that the run had gone past the parallel workers.
        planAsked.clear();
        StudioPreferences::shared().setWorkerCount(c.workerCount);
        engine->setRegistry(nullptr); // queued workers stay queued; the loop fails fast
        auto run = makeRun(longBuild, c.mode);
        run->chatMode = c.chatMode;
        missionAndAfter(run);
        EXPECT_EQ(run->handedOff, c.workers) << assistantTexts().join(" | ").toStdString()
                                              << thoughtsOf(AgentThoughtPhase::route).join(" | ").toStdString();
        EXPECT_EQ(jobsTitled("Worker "), c.workers);
        if (c.workers)
            EXPECT_EQ(planAsked.size(), 1); // only the chat-logged plan
        else
            EXPECT_TRUE(thoughtsOf(AgentThoughtPhase::step).contains("Starting agent loop — model + tools on this computer"));
    }
}

TEST_F(WorkerRoutesTest, PlanModeActionsAreBlueprintedAsAMissionBeforeAnyWorker)
{
    StudioPreferences::shared().setHyperArmyEnabled(false);
    StudioPreferences& preferences = StudioPreferences::shared();
    // The fixture does not save this preference, so the test keeps the old value and puts it back
    // right after the walk, ahead of the checks.
    const bool autoApprove = preferences.autoApproveBlueprint();
    preferences.setAutoApproveBlueprint(true);
    engine->setRegistry(nullptr); // the mission's jobs stay queued
    auto run = makeRun(longBuild);
    run->chatMode = AgentChatMode::plan;
    missionAndAfter(run);
    preferences.setAutoApproveBlueprint(autoApprove);
    // The loaded mission carries on after the run; no parallel workers were spawned.
    EXPECT_TRUE(run->handedOff);
    // A scheduler exists once a mission is loaded, and the "[job-" titles below belong to that
    // mission's jobs.
    EXPECT_NE(engine->missions().manifestScheduler(), nullptr);
    EXPECT_FALSE(jobsTitled("Worker "));
    EXPECT_TRUE(jobsTitled("[job-"));
}

// ---- after the research-first route's army call ------------------------------------

TEST_F(WorkerRoutesTest, AfterTheResearchArmyTheRunIsHandedOffOrGoesToTheMissionRoute)
{
    auto taken = makeRun(armyPrompt);
    // The flag says whether the army took the request. When it did, the run is only marked as
    // handed off, and no later route asks for a local plan.
    QCoro::waitFor(RunPartsSeed(engine->runs()).foregroundWalk().researchFirst().continueAfterArmy(taken, true, projects + "/Shop", 3, "report"));
    EXPECT_TRUE(taken->handedOff);
    EXPECT_TRUE(planAsked.isEmpty());

    // Declined in fast mode: the mission route follows with the research handed on.
    const QString simple = "build a simple mac app that shows the time";
    auto declined = makeRun(simple);
    QCoro::waitFor(RunPartsSeed(engine->runs()).foregroundWalk().researchFirst().continueAfterArmy(declined, false, projects + "/Clock", 3, "## notes"));
    EXPECT_TRUE(declined->singleCoderBuild);
    // The root passed in is the one handed on, not the run's own Demo folder, and the notes travel
    // with it unchanged.
    EXPECT_EQ(declined->rootSnapshot, projects + "/Clock");
    EXPECT_EQ(declined->researchNotes, "## notes");
    EXPECT_FALSE(declined->handedOff);

    // Declined army in max mode: the hyper army gets the request.
    bindModel();
    model.alwaysText("Slice done.");
    auto max = makeRun(armyPrompt, AgentMode::max);
    QCoro::waitFor(RunPartsSeed(engine->runs()).foregroundWalk().researchFirst().continueAfterArmy(max, false, projects + "/Shop", 3, "report"));
    EXPECT_TRUE(max->handedOff);
    EXPECT_TRUE(jobsTitled("Hyper W "));
    // The hyper army works in the Shop folder given to the call, although the run itself was made
    // for Demo.
    EXPECT_EQ(engine->missions().hyperProjectRoot(), projects + "/Shop");
}

} // namespace
