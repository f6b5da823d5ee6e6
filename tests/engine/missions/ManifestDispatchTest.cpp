/*
 * Drives the dispatcher that turns the jobs of a saved mission into answers or background agent
 * jobs and settles them when reports come in. A test loads a manifest into the engine, dispatches
 * it, and then either reports results by hand or lets a scripted model run the queue. Light jobs
 * are answered within the dispatch, while heavy ones are queued and mapped back to their mission
 * job by agent id. Outcomes are read from the mission file on disk, the live job list and the
 * assistant's chat messages. Dependencies decide what follows: a finished job releases the next, a
 * failed one blocks it.
 */
#include "engine/runs/routes/WorkerRoutesFixture.h"

#include "services/engine/missions/ManifestDispatch.h"
#include "services/jobs/MissionManifestStore.h"
#include "services/jobs/MissionScheduler.h"
#include "services/workspace/ProjectMemoryStore.h"
#include "support/MissionSamples.h"
#include "support/RunPartsSeed.h"

#include <QDir>

namespace {

using MissionSamples::job;
using S = MissionJobStatus;

// A test that passes when the file exists and prints "error" when it does not.
const QString kNotesTest = "shell: test -f notes.txt && echo present || echo error missing";

class ManifestDispatchTest : public WorkerRoutesFixture {
protected:
    void SetUp() override
    {
        // The base is set up first, as folder is built under the projects path it provides.
        WorkerRoutesFixture::SetUp();
        folder = projects + "/Shop";
        QDir().mkpath(folder);
    }

    // Loads a mission as the flows do: saved, normalised, in the engine.
    void load(QList<MissionJob> jobs, bool stepwise = false, const QString& status = "running")
    {
        // The jobs are taken by value and moved on, so a test can load the same list twice and
        // start from its original statuses each time.
        MissionManifest manifest = MissionSamples::manifest(std::move(jobs), status);
        manifest.stepwiseApproval = stepwise;
        auto scheduler = std::make_shared<MissionScheduler>(manifest, folder);
        // Statuses are normalised before the engine gets the scheduler, so the first dispatch
        // already sees settled starting states.
        scheduler->normalizeInitialStatuses();
        engine->missions().resumeManifest(scheduler);
        // The flag is set on the manifest, and again on the engine's own mission state, which the
        // end-to-end test reads back after a resume.
        engine->missions().setManifestStepwise(stepwise);
    }

    void dispatch(AgentMode mode = AgentMode::fast)
    {
        // Returns when the dispatch itself is done. Heavy jobs may then still be waiting in the
        // queue or running.
        QCoro::waitFor(engine->manifestDispatch().dispatchManifestJobs("CTX", folder, mode, profile));
    }

    // The mission file as saved.
    MissionManifest saved() const
    {
        const std::optional<MissionManifest> manifest = MissionManifestStore::load(folder);
        // A missing file is recorded as a failure but does not stop the test; the caller gets an
        // empty manifest and carries on.
        EXPECT_TRUE(manifest.has_value());
        return manifest.value_or(MissionManifest{});
    }

    MissionJob savedJob(const QString& id) const
    {
        // The mission file is loaded once for the loop, and the temporary manifest lives until the
        // loop ends.
        for (const MissionJob& candidate : saved().jobs) {
            if (candidate.id == id)
                return candidate;
        }
        // Reached when the id is unknown. The default job returned keeps the caller running, so
        // later mismatches may only be consequences of this one.
        ADD_FAILURE() << "no job " << id.toStdString();
        return MissionJob{};
    }

    // The agent jobs that carry out mission job `id`, oldest first.
    QList<AgentJob> agentJobsOf(const QString& id) const
    {
        QList<AgentJob> found;
        for (const AgentJob& agent : engine->live().jobs()) {
            // The live list has the newest job first, so prepending turns W3, W2, W1 into W1, W2,
            // W3.
            if (engine->missions().manifestAgentJobMap().value(agent.id) == id)
                found.prepend(agent);
        }
        return found;
    }

    bool saysLike(const QString& start) const
    {
        const QStringList texts = assistantTexts();
        // Matches the start of a message, for texts whose remainder varies or does not matter to
        // the test.
        return std::any_of(texts.cbegin(), texts.cend(), [&start](const QString& text) { return text.startsWith(start); });
    }

    static MissionJob withTests(MissionJob made, QStringList tests, QString prompt = "write the notes file")
    {
        // Replaces the sample's tests rather than adding to them, so passing {} leaves the job
        // without any.
        made.acceptanceTests = std::move(tests);
        made.prompt = std::move(prompt);
        return made;
    }

    QString folder;
};

TEST_F(ManifestDispatchTest, NothingLoadedOrNothingLeft)
{
    // With no mission loaded the dispatch is silent, unlike the loaded but empty mission below,
    // which completes as 0/0.
    dispatch();
    EXPECT_TRUE(engine->live().messages().isEmpty());

    load({});
    dispatch();
    EXPECT_EQ(assistantTexts(), QStringList{"🏁 **Mission complete** — 0/0 jobs done."});
    EXPECT_EQ(saved().status, "complete");
    EXPECT_EQ(engine->live().jobProgress().phase, "Complete");
}

TEST_F(ManifestDispatchTest, LightJobsChainWithoutTheQueueOrPauseWhenStepwise)
{
    // job-2 depends on job-1, so both finishing in one dispatch shows that the dispatcher goes on
    // to newly released jobs by itself.
    const QList<MissionJob> jobs{job("job-1", S::queued, {}, std::nullopt, MissionRole::explore),
                                 job("job-2", S::queued, {"job-1"}, std::nullopt, MissionRole::architect)};
    load(jobs);
    dispatch();
    // Neither role reaches the background queue; the answers appear directly in the chat.
    EXPECT_TRUE(engine->live().jobs().isEmpty());
    EXPECT_TRUE(saysLike("✅ **job-1** — Discovery complete (read-only)"));
    EXPECT_TRUE(saysLike("✅ **job-2** — Architecture & plan (from approved blueprint)"));
    EXPECT_EQ(assistantTexts().last(), "🏁 **Mission complete** — 2/2 jobs done.");
    EXPECT_EQ(saved().status, "complete");

    // Old messages are cleared so that the next last() can only find text from the stepwise run.
    engine->chatRows().setMessages({});
    load(jobs, true);
    dispatch();
    // A stepwise dispatch settles one job and pauses the mission, although job-2 is now free to
    // run.
    EXPECT_EQ(savedJob("job-1").status, S::done);
    EXPECT_NE(savedJob("job-2").status, S::done);
    EXPECT_EQ(saved().status, "paused");
    EXPECT_EQ(assistantTexts().last(), "⏸ Step complete. Reply **continue mission** to run the next manifest job.");
    EXPECT_EQ(engine->live().jobProgress().phase, "Paused");
    EXPECT_EQ(engine->live().jobProgress().detail, "Awaiting continue mission");

    // A paused mission only says how to go on.
    dispatch();
    // Another plain dispatch does not count as the user's consent: job-2 stays undone and just the
    // hint changes.
    EXPECT_NE(savedJob("job-2").status, S::done);
    EXPECT_EQ(engine->live().jobProgress().detail, "Say continue mission for next job");
}

TEST_F(ManifestDispatchTest, HeavyJobsGetTheirRolesCapTitleAndPrompt)
{
    struct Case {
        MissionRole role;
        AgentMode mode;
        int cap;
    };
    // The step cap depends on the role, and for implement on the mode too: 12 in fast and 24 in
    // max. Test stays at 8 in both modes.
    const Case cases[] = {{MissionRole::implement, AgentMode::fast, 12}, {MissionRole::implement, AgentMode::max, 24},
                          {MissionRole::test, AgentMode::fast, 8},       {MissionRole::test, AgentMode::max, 8},
                          {MissionRole::review, AgentMode::max, 6},      {MissionRole::deploy, AgentMode::fast, 6}};
    // No registry: the queue holds the jobs without starting them.
    for (const Case& c : cases) {
        SCOPED_TRACE(toRaw(c.role).toStdString() + (c.mode == AgentMode::max ? " max" : " fast"));
        // The cases all reuse the id job-1, so queued agents and the agent-to-job map are dropped
        // first; otherwise the count of one below could include an earlier case's agent.
        RunPartsSeed(engine->runs()).background().setJobs({});
        engine->missions().dropMissionBookkeeping();
        load({withTests(job("job-1", S::queued, {}, std::nullopt, c.role), {})});
        dispatch(c.mode);
        const QList<AgentJob> agents = agentJobsOf("job-1");
        ASSERT_EQ(agents.size(), 1);
        EXPECT_EQ(agents[0].maxSteps, c.cap);
        EXPECT_EQ(agents[0].title, "[job-1] Job job-1");
        EXPECT_EQ(agents[0].mode, c.mode);
        // Only the tail is compared, so the part of the prompt before the master task may change
        // freely. The last line is the default prompt of withTests.
        EXPECT_TRUE(agents[0].prompt.endsWith("\n\nMaster task:\nbuild the shop\n\nThis job:\nwrite the notes file"));
        // The mission file already says running although the agent is merely queued, which keeps a
        // second dispatch from taking the job as still open.
        EXPECT_EQ(savedJob("job-1").status, S::running);
        EXPECT_TRUE(engine->missions().isMissionJob(agents[0].id));
    }
}

TEST_F(ManifestDispatchTest, ParallelSlicesSettleTheirJobOnceAfterTheLastFailedWhenOneFailed)
{
    // This job, with "ui" as its fourth argument, is split into three agent jobs that share one
    // mission job; the cases above, with nullopt there, each gave one.
    MissionJob screens = withTests(job("job-1", S::queued, {}, QString("ui")), {}, "build the screens");
    load({screens, job("job-2", S::queued, {"job-1"})});
    dispatch();
    const QList<AgentJob> slices = agentJobsOf("job-1");
    ASSERT_EQ(slices.size(), 3);
    for (int k = 0; k < 3; ++k) {
        // The index is zero-based and the label starts at one: k = 0 gives "[job-1] W1 · Job
        // job-1".
        EXPECT_EQ(slices[k].title, "[job-1] W" + QString::number(k + 1) + " · Job job-1");
        EXPECT_EQ(slices[k].maxSteps, 12);
    }
    // The newest slice stands first in the list.
    EXPECT_EQ(engine->live().jobs().first().id, slices[2].id);

    ManifestDispatch& dispatcher = engine->manifestDispatch();
    // Reports are handed in directly, since nothing runs the queue here. The bool says whether the
    // slice failed, and the text is its result.
    QCoro::waitFor(dispatcher.handleManifestJobFinished(slices[0].id, false, "ok", folder));
    QCoro::waitFor(dispatcher.handleManifestJobFinished(slices[1].id, true, "Error: boom", folder));
    // One slice has failed by now, but the third is still out, so the job stays running and the
    // chat stays quiet.
    EXPECT_EQ(savedJob("job-1").status, S::running);
    EXPECT_TRUE(assistantTexts().isEmpty());

    // The last slice succeeds and the job still fails, because the earlier failure is remembered;
    // the note holds that slice's "Error: boom", not the final "ok".
    QCoro::waitFor(dispatcher.handleManifestJobFinished(slices[2].id, false, "ok", folder));
    EXPECT_EQ(savedJob("job-1").status, S::failed);
    EXPECT_EQ(savedJob("job-1").rollbackNote, QString("Error: boom"));
    ASSERT_GE(assistantTexts().size(), 1);
    EXPECT_EQ(assistantTexts().first(), "❌ Manifest job **job-1** failed.\nError: boom");
    // Nothing runs and job-2 can never run: the user is told which job holds it.
    EXPECT_EQ(assistantTexts().last(),
              "⛔ **Mission blocked** — job-2 cannot run: they depend on failed job **job-1**. Nothing else is ready; "
              "revise the request to plan the mission again.");
    EXPECT_EQ(savedJob("job-2").status, S::blocked);
    const ProjectMemoryStore::Memory memory = ProjectMemoryStore::load(folder);
    // Three reports leave a single note, as the job is settled once.
    ASSERT_EQ(memory.notes.size(), 1);
    EXPECT_TRUE(memory.notes[0].text.startsWith("Mission job failed — Job job-1: Error: boom"));

    // A late report of a settled slice changes nothing.
    QCoro::waitFor(dispatcher.handleManifestJobFinished(slices[2].id, false, "ok", folder));
    // The slice had reported success both times, so a second settling would risk turning the
    // failed job into a done one.
    EXPECT_EQ(savedJob("job-1").status, S::failed);

    // "continue mission" finds nothing to run and says why again.
    engine->chatRows().setMessages({});
    // The chat was emptied just before, so the message found next must come from this dispatch.
    dispatch();
    EXPECT_TRUE(saysLike("⛔ **Mission blocked** — job-2"));
}

TEST_F(ManifestDispatchTest, AFailedHyperArmyIsMarkedAndSaidAndNothingFollows)
{
    // job-1 is loaded as already running, since a linked army and not an agent job carries it out.
    load({job("job-1", S::running), job("job-2", S::queued, {"job-1"})});
    engine->missions().linkManifestJobToHyper("job-1", true);
    QCoro::waitFor(engine->manifestDispatch().handleManifestHyperJobComplete("job-1", folder, true));
    EXPECT_EQ(savedJob("job-1").status, S::failed);
    EXPECT_EQ(savedJob("job-1").rollbackNote, QString("Ruvev Odiz failed"));
    // The link is removed on completion, so it no longer ties job-1 to an army that has ended.
    EXPECT_TRUE(engine->missions().manifestHyperJobLink().isEmpty());
    EXPECT_EQ(assistantTexts().first(), "❌ Manifest job **job-1** failed.\nRuvev Odiz failed");
    // job-2 waits on the failed job, so no agent is queued for it.
    EXPECT_TRUE(engine->live().jobs().isEmpty());
}

// The whole road with the real queue, a scripted model and real bash for the tests:
// explore answered at once, the implement job through the queue and verified, the
// review job after it; verifications passing and failing; pause and continue.
TEST_F(ManifestDispatchTest, OneMissionEndToEnd)
{
    struct Case {
        const char* name;
        bool notesExist;
        bool stepwise;
    };
    // The three cases differ in whether notes.txt exists, which decides the verification of job-2,
    // and in whether the mission stops after each job.
    for (const Case& c : {Case{"passing", true, false}, Case{"failing verification", false, false},
                          Case{"stepwise", true, true}}) {
        SCOPED_TRACE(c.name);
        engine->chatRows().setMessages({});
        RunPartsSeed(engine->runs()).background().setJobs({});
        engine->missions().dropMissionBookkeeping();
        // The file is removed first because the folder is shared by the cases, and a leftover from
        // "passing" would let the failing case verify.
        QFile::remove(folder + "/notes.txt");
        if (c.notesExist) {
            ASSERT_TRUE(writeTestFile(folder + "/notes.txt", "notes"));
        }
        // The tests above leave this out and their queued jobs never start. Here the jobs must
        // run, so the model is bound and scripted before the dispatch.
        bindModel();
        model.alwaysText("Done.");
        // The jobs form a chain, so each one can start only after the one before it is done. Only
        // job-2 carries an acceptance test.
        load({job("job-1", S::queued, {}, std::nullopt, MissionRole::explore),
              withTests(job("job-2", S::queued, {"job-1"}), {kNotesTest}),
              withTests(job("job-3", S::queued, {"job-2"}, std::nullopt, MissionRole::review), {})},
             c.stepwise);
        dispatch();
        if (c.stepwise) {
            // Explore is answered and the mission waits for the user.
            EXPECT_EQ(saved().status, "paused");
            EXPECT_TRUE(engine->live().jobs().isEmpty());
            // Resumes through the same entry the chat request takes; true means the text was
            // handled as a mission command. The registry is passed along so that the queued job
            // can start.
            ASSERT_TRUE(QCoro::waitFor(engine->missionLaunch().handleMissionOrchestration(
                "continue mission", "CTX", folder, AgentMode::fast, profile, AgentChatMode::multitask,
                PromptIntentRouter::Kind::action, &registry)));
            EXPECT_TRUE(engine->missions().manifestStepwise());
            // The status was "paused" before the resume as well, so the wait relies on the resume
            // having changed it. The check on job-2 confirms that a step really ran.
            ASSERT_TRUE(processEventsUntil([this] { return saved().status == "paused"; }));
            EXPECT_EQ(savedJob("job-2").status, S::done);
            EXPECT_NE(savedJob("job-3").status, S::done);
            EXPECT_TRUE(saysLike("✅ Manifest job **job-2** verified.\n"));
            ASSERT_TRUE(QCoro::waitFor(engine->missionLaunch().handleMissionOrchestration(
                "continue mission", "CTX", folder, AgentMode::fast, profile, AgentChatMode::multitask,
                PromptIntentRouter::Kind::action, &registry)));
            // Waits on the job rather than on the mission status, as job-3 is the last one.
            ASSERT_TRUE(processEventsUntil([this] { return savedJob("job-3").status == S::done; }));
            // Leaves before the stop and drain at the end of the loop, which no later case depends
            // on because the stepwise one comes last.
            continue;
        }
        if (c.notesExist) {
            // The dispatch has returned by now; the queue, the verification and the follow-up job
            // proceed through the event loop, so the result has to be awaited.
            ASSERT_TRUE(processEventsUntil([this] { return saved().status == "complete"; }));
            EXPECT_EQ(savedJob("job-2").status, S::done);
            EXPECT_EQ(savedJob("job-3").status, S::done);
            EXPECT_TRUE(saysLike("✅ Manifest job **job-2** verified.\n"));
            EXPECT_TRUE(saysLike("🏁 **Mission complete** — 3/3 jobs done."));
            // The implement job ran as a queued background job; explore never did.
            const QList<AgentJob>& queue = engine->live().jobs();
            EXPECT_TRUE(std::any_of(queue.cbegin(), queue.cend(), [](const AgentJob& agent) {
                return agent.title == "[job-2] Job job-2" && agent.status == JobStatus::done;
            }));
            EXPECT_FALSE(std::any_of(queue.cbegin(), queue.cend(),
                                     [](const AgentJob& agent) { return agent.title.startsWith("[job-1]"); }));
        } else {
            // Without notes.txt the test command prints "error missing", so job-2 fails its
            // verification although the model answered "Done."; job-3 depends on it and ends up
            // blocked.
            ASSERT_TRUE(processEventsUntil([this] { return saysLike("⛔ **Mission blocked**"); }));
            EXPECT_EQ(savedJob("job-2").status, S::failed);
            EXPECT_TRUE(saysLike("❌ Job **job-2** finished but verify failed.\n"));
            // The shell command exits with 0 on either branch, so the failure has to be recognised
            // from its output, which the note keeps.
            EXPECT_TRUE(savedJob("job-2").rollbackNote->contains("error missing"));
            EXPECT_EQ(savedJob("job-3").status, S::blocked);
        }
        engine->stop();
        // Stopping does not end everything at once. The next case clears the jobs and the
        // bookkeeping, so the remaining tokens and tasks must be gone before it begins.
        ASSERT_TRUE(processEventsUntil([this] {
            return RunPartsSeed(engine->runs()).background().tokens().isEmpty() && engine->runs().runningTasks().isEmpty();
        }));
    }
}

} // namespace
