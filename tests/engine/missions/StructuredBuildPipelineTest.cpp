/*
 * Pins how a build's stage, its now and next texts and its fraction follow from the engine's
 * state. The fixture's helpers write that state into the status line, job progress, live status,
 * job list and missions, and status() then derives the result from engine.live() and
 * engine.missions(). State stays in the engine until a helper overwrites it, so the order of
 * helper calls within a test matters. An unfinished army decides by its slots, otherwise the
 * progress phase or the newest job does. The last test stands apart and fixes the stage words and
 * the snapshot's workflow keys.
 */
#include "engine/EngineFixture.h"

#include "services/cloud/ChatSyncAgentSnapshot.h"
#include "services/engine/missions/StructuredBuildPipeline.h"
#include "services/jobs/DedeDaZezuzavCoordinator.h"

#include "support/RunPartsSeed.h"

namespace {

using StructuredBuildPipeline::Stage;
using Specialty = DedeDaZezuzavCoordinator::Specialty;

class StructuredBuildPipelineTest : public EngineFixture {
protected:
    // An omitted liveStatus is written as an empty string, so such a call also clears the live
    // status left by an earlier one.
    void setState(bool running, const QString& phase, const QString& detail, double fraction,
                  const QString& liveStatus = QString())
    {
        engine.runStatusLine().setRunning(running);
        JobProgressSnapshot progress;
        progress.phase = phase;
        progress.detail = detail;
        progress.fraction = fraction;
        engine.progress().setJobProgress(progress);
        engine.activity().setCompactLiveStatus(liveStatus);
    }

    // The given status goes to the front of the list and a done job goes behind it. A failed first
    // job must therefore give idle even though a done job follows. With nullopt the empty list is
    // written, which wipes the jobs of the previous case.
    void setFirstJob(std::optional<JobStatus> status)
    {
        QList<AgentJob> jobs;
        if (status) {
            AgentJob newest;
            newest.status = *status;
            AgentJob older;
            older.status = JobStatus::done;
            jobs = {newest, older};
        }
        RunPartsSeed(engine.runs()).background().setJobs(jobs);
    }

    // An army whose slots have these specialties, statuses and titles.
    void deployArmy(const QList<std::tuple<Specialty, QString, QString>>& slots, int completed)
    {
        DedeDaZezuzavCoordinator::Mission army;
        for (const auto& [specialty, status, title] : slots) {
            DedeDaZezuzavCoordinator::WorkerSlot slot;
            slot.specialty = specialty;
            slot.status = status;
            slot.title = title;
            army.slots.append(slot);
        }
        // The count is passed in separately from the slots' statuses, so the two can disagree, as
        // in the case where both slots are done but the count is still 1.
        army.completedCount = completed;
        engine.missions().deployArmy(army);
    }

    // Derives the status afresh from the engine, so a result kept from before a helper call does
    // not follow the change.
    StructuredBuildPipeline::Status status() const { return StructuredBuildPipeline::status(engine.live(), engine.missions()); }
};

TEST_F(StructuredBuildPipelineTest, StageFollowsTheRunAndItsProgressPhase)
{
    // The idle cases expect this text as their now line. It is posted once, so nothing in the loop
    // may replace it.
    engine.runStatusLine().post(StatusSource::run, "Ready");
    struct Case {
        const char* name;
        bool running;
        std::optional<JobStatus> firstJob;
        QString phase;
        QString detail;
        double fraction;
        QString liveStatus;
        Stage stage;
        QString now;
        QString next;
        // Each working stage has a floor under the reported fraction: research 0.08, planning
        // 0.12, implementation 0.2, testing 0.85. So 0.02 while researching becomes 0.08, while
        // 0.3 passes unchanged. Idle reports 0 even when the progress says 0.4.
        double expected;
    };
    // In research and implementation a live status wins over the detail. Testing keeps the detail:
    // the "hyper verify" row has live status "x" and still expects the xcodebuild text. With both
    // empty, as in the blueprint row, the stage's own phrase is shown.
    const Case cases[] = {
        {"idle, no jobs", false, std::nullopt, "", "", 0.4, "", Stage::idle, "Ready",
         "Send a build task — I'll research, document, then implement", 0.0},
        {"last job failed", false, JobStatus::failed, "Complete", "", 1.0, "", Stage::idle, "Ready",
         "Send a build task — I'll research, document, then implement", 0.0},
        {"last job done", false, JobStatus::done, "Complete", "", 1.0, "", Stage::complete, "Last run finished",
         "Send another task or open the project in Xcode", 1.0},
        {"researching, no live status", true, std::nullopt, "Researching", "3 sources read", 0.02, "", Stage::research,
         "3 sources read", "Write architecture docs, then implement in Xcode project", 0.08},
        {"researching, live status", true, std::nullopt, "Army research", "d", 0.3, "reading docs", Stage::research,
         "reading docs", "Write architecture docs, then implement in Xcode project", 0.3},
        {"blueprint, empty detail", true, std::nullopt, "Blueprint", "", 0.05, "", Stage::planning,
         "Planning architecture and job manifest", "Execute manifest jobs on server GPUs", 0.12},
        {"planning with a detail", true, std::nullopt, "Planning", "3 jobs", 0.5, "", Stage::planning, "3 jobs",
         "Execute manifest jobs on server GPUs", 0.5},
        {"hyper verify", true, std::nullopt, "Hyper verify", "Running xcodebuild if Swift project…", 0.95, "x",
         Stage::testing, "Running xcodebuild if Swift project…",
         "Push finished project to server and refresh your temp copy", 0.95},
        {"smoke test", true, std::nullopt, "Smoke", "auditing", 0.1, "", Stage::testing, "auditing",
         "Push finished project to server and refresh your temp copy", 0.85},
        {"ruvev odiz without an army", true, std::nullopt, "Ruvev Odiz", "1/3 workers done", 0.1, "", Stage::implementation,
         "1/3 workers done", "Build, smoke-test, then sync to cloud", 0.2},
        {"building with a live status", true, std::nullopt, "Building", "d", 0.6, "write_file Main.swift",
         Stage::implementation, "write_file Main.swift", "Build, smoke-test, then sync to cloud", 0.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setState(c.running, c.phase, c.detail, c.fraction, c.liveStatus);
        // Needed in every round: the "last job done" row leaves a done job behind, and the nullopt
        // of the next row removes it.
        setFirstJob(c.firstJob);
        const StructuredBuildPipeline::Status got = status();
        EXPECT_EQ(got.stage, c.stage);
        EXPECT_EQ(got.now, c.now);
        EXPECT_EQ(got.next, c.next);
        EXPECT_DOUBLE_EQ(got.fraction, c.expected);
    }
}

TEST_F(StructuredBuildPipelineTest, AnArmyAtWorkDecidesByItsSlotsUntilEverySlotCompleted)
{
    // Phase, detail, fraction and live status all hold values that differ from the expectations
    // below, so a match shows that the slots outrank them.
    setState(true, "Ruvev Odiz", "detail", 0.5, "live");
    deployArmy({{Specialty::research, "done", "Research"},
                {Specialty::architecture, "running", "Architecture"},
                {Specialty::testing, "queued", "Smoke"},
                {Specialty::documentation, "queued", "Docs"}},
               1);
    StructuredBuildPipeline::Status got = status();
    // The running architecture slot gives stage and now, although the done research slot comes
    // first. The first queued slot, testing, gives the next text; the documentation slot behind it
    // does not show.
    EXPECT_EQ(got.stage, Stage::documentation);
    EXPECT_EQ(got.now, "Planning architecture…");
    EXPECT_EQ(got.next, "Then running smoke tests…");
    // One of four slots completed gives 0.15 + 0.1875 = 0.3375. The product is taken first, so the
    // division is in doubles and 1 / 4 is not cut to 0.
    EXPECT_DOUBLE_EQ(got.fraction, 0.15 + 0.75 * 1 / 4);

    // Nothing runs: the first slot not done gives the stage; a file-operations slot
    // with a blank title speaks of the Xcode build.
    deployArmy({{Specialty::research, "done", ""},
                {Specialty::fileOperations, "queued", " \t\n"},
                {Specialty::implementation, "queued", ""}},
               1);
    got = status();
    EXPECT_EQ(got.stage, Stage::implementation);
    EXPECT_EQ(got.now, "Building Xcode project…");
    // The next text is the phrase in lower case after "Then", so Xcode loses its capital too.
    EXPECT_EQ(got.next, "Then building xcode project…");

    // A file-operations slot at work says what it does.
    deployArmy({{Specialty::fileOperations, "running", "  Write the Models folder "}, {Specialty::testing, "done", ""}}, 1);
    // The title is shown trimmed and in place of the fixed Xcode phrase.
    EXPECT_EQ(status().now, "Write the Models folder");

    // Every slot done while the count lags: implementation, nothing queued.
    deployArmy({{Specialty::research, "done", ""}, {Specialty::testing, "done", ""}}, 1);
    got = status();
    EXPECT_EQ(got.stage, Stage::implementation);
    EXPECT_EQ(got.now, "Building Xcode project…");
    EXPECT_EQ(got.next, "Verify build and sync project to cloud");
    // The fraction follows completedCount, not the done statuses: 1 of 2 gives 0.15 + 0.375 =
    // 0.525.
    EXPECT_DOUBLE_EQ(got.fraction, 0.15 + 0.75 * 1 / 2);

    // A completed army no longer decides: the phase does.
    deployArmy({{Specialty::research, "done", ""}, {Specialty::testing, "done", ""}}, 2);
    setState(true, "Hyper verify", "verifying", 0.9);
    EXPECT_EQ(status().stage, Stage::testing);
    // The research and planning phases come before the army.
    deployArmy({{Specialty::testing, "running", ""}, {Specialty::testing, "queued", ""}}, 0);
    setState(true, "Blueprint", "b", 0.2);
    // The testing slot is running with 0 of 2 completed, so the slots alone would give testing;
    // the Blueprint phase must win.
    EXPECT_EQ(status().stage, Stage::planning);
}

TEST_F(StructuredBuildPipelineTest, TheSnapshotCarriesTheStageWords)
{
    const QStringList words{"idle", "research", "documentation", "planning", "implementation", "testing", "syncing",
                            "complete"};
    // Casts the index to a Stage, so the words must stand in enumerator order: 0 is idle and 7 is
    // complete. Inserting or moving an enumerator shifts the pairs and fails here.
    for (int raw = 0; raw < words.size(); ++raw)
        EXPECT_EQ(StructuredBuildPipeline::stageWord(Stage(raw)), words[raw]);

    ChatSyncAgentState state;
    // Filled in the order stage word, now, next, fraction. The state is made by hand, so this part
    // depends on the JSON keys and not on how a stage is derived.
    state.workflow = {"testing", "Running smoke tests…", "Push finished project", 0.85};
    const QJsonObject snapshot = ChatSyncAgentSnapshot::build(state, {});
    EXPECT_EQ(snapshot.value("workflow_phase").toString(), "testing");
    EXPECT_EQ(snapshot.value("workflow_now").toString(), "Running smoke tests…");
    EXPECT_EQ(snapshot.value("workflow_next").toString(), "Push finished project");
    EXPECT_DOUBLE_EQ(snapshot.value("workflow_fraction").toDouble(), 0.85);
}

} // namespace
