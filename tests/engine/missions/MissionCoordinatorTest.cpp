/*
 * Exercises the mission bookkeeping on a coordinator of its own, without an engine or a model, so
 * its state comes from the calls in the test. A worker mission brings a plan and a queue context,
 * and registered jobs then point at slices of that plan. A manifest mission brings a scheduler,
 * and mapped agent jobs then point at manifest jobs by id. The tests follow both records from
 * their creation to their replacement or drop, and show which state outlives them.
 */
#include "services/engine/missions/MissionCoordinator.h"

#include "services/jobs/MissionScheduler.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

namespace {

class MissionCoordinatorTest : public ::testing::Test {
protected:
    // Members are built in the order of declaration and destroyed in reverse, so the clock scope
    // exists before the coordinator is built and is still there when it goes.
    TestClock::Scope clockScope;
    MissionCoordinator missions;
};

TEST_F(MissionCoordinatorTest, ANewWorkerMissionReplacesTheJobsAndSlicesOfTheEarlierOne)
{
    EXPECT_FALSE(missions.holdsWorkerMission());
    missions.startWorkerMission("first", {"a"}, "old context", std::nullopt);
    const QUuid earlierJob = QUuid::createUuid();
    missions.registerWorkerJob(earlierJob, 0);
    ASSERT_TRUE(missions.isMissionJob(earlierJob));

    clockScope.clock().advance(std::chrono::minutes(5));
    missions.startWorkerMission("build the shop", {"scaffold", "models"}, "ctx", QString("/tmp/Shop"));

    ASSERT_TRUE(missions.hyperMission().has_value());
    const HyperMission& mission = *missions.hyperMission();
    EXPECT_EQ(mission.prompt, "build the shop");
    EXPECT_EQ(mission.workerPrompts, QStringList({"scaffold", "models"}));
    EXPECT_EQ(mission.workerCount, 2);
    // Both records of the old job have to go. If its entry for slice 0 stayed, the job would be
    // read as the new plan's "scaffold" slice.
    EXPECT_FALSE(missions.isMissionJob(earlierJob));
    EXPECT_TRUE(missions.hyperWorkerJobMap().isEmpty());
    const MissionCoordinator::QueueDrainContext drain{"ctx", QString("/tmp/Shop")};
    EXPECT_EQ(missions.queueDrainContext(), drain);
    // A planned mission holds the queue before its first job is registered, and its
    // registered jobs hold it after the plan is gone.
    EXPECT_TRUE(missions.holdsWorkerMission());
    missions.registerWorkerJob(QUuid::createUuid(), 1);
    missions.clearHyperMission();
    EXPECT_TRUE(missions.holdsWorkerMission());
}

TEST_F(MissionCoordinatorTest, WorkerSlicePromptIsReadOnlyForSlicesOfThePlannedMission)
{
    missions.startWorkerMission("goal", {"first slice", "second slice"}, "ctx", std::nullopt);
    struct Case {
        const char* name;
        std::optional<qint64> slice; // none: the job is not registered
        std::optional<QString> prompt;
    };
    // Two prompts make 0 and 1 the valid slices. A registered job whose slice is out of range
    // gives an empty prompt, while an unregistered job gives no value, so a caller can tell the
    // two apart.
    const Case cases[] = {
        {"first slice", 0, QString("first slice")},
        {"last slice", 1, QString("second slice")},
        {"beyond the prompts", 2, QString()},
        {"negative slice", -1, QString()},
        {"not a mission job", std::nullopt, std::nullopt},
    };
    QList<QUuid> jobs;
    for (const Case& c : cases) {
        // Each case gets an id, registered or not, so that one index names the same case in both
        // lists.
        jobs.append(QUuid::createUuid());
        if (c.slice)
            missions.registerWorkerJob(jobs.last(), *c.slice);
    }
    for (qsizetype i = 0; i < jobs.size(); ++i)
        EXPECT_EQ(missions.workerSlicePrompt(jobs[i]), cases[i].prompt) << cases[i].name;

    // Without the plan no job has a slice, even a registered one.
    missions.clearHyperMission();
    for (qsizetype i = 0; i < jobs.size(); ++i)
        EXPECT_EQ(missions.workerSlicePrompt(jobs[i]), std::nullopt) << cases[i].name;
}

TEST_F(MissionCoordinatorTest, ManifestJobIsFoundThroughTheSchedulerAndTheMapping)
{
    const QUuid explorer = QUuid::createUuid();
    const QUuid dangling = QUuid::createUuid();
    const QUuid unmapped = QUuid::createUuid();
    missions.mapAgentJobToManifestJob(explorer, "job-1");
    missions.mapAgentJobToManifestJob(dangling, "gone");

    // The mapping alone makes a manifest agent job; finding its job needs the scheduler.
    EXPECT_TRUE(missions.isManifestAgentJob(explorer));
    EXPECT_TRUE(missions.isManifestAgentJob(dangling));
    EXPECT_FALSE(missions.isManifestAgentJob(unmapped));
    EXPECT_EQ(missions.manifestJobFor(explorer), nullptr);

    // Of two jobs with one id the first counts.
    MissionManifest manifest;
    manifest.jobs = {{"job-0", MissionRole::test}, {"job-1", MissionRole::explore}, {"job-1", MissionRole::deploy}};
    missions.resumeManifest(std::make_shared<MissionScheduler>(manifest, QStringLiteral("/tmp/unsaved")));
    const MissionJob* job = missions.manifestJobFor(explorer);
    ASSERT_NE(job, nullptr);
    // The role tells the two jobs with the id "job-1" apart: explore belongs to the entry at index
    // 1, deploy to the one at index 2.
    EXPECT_EQ(*job, (MissionJob{"job-1", MissionRole::explore}));
    // The first job is mapped to an id that the manifest lacks, the second has no mapping. Both
    // give null, so null alone does not say which step failed.
    EXPECT_EQ(missions.manifestJobFor(dangling), nullptr);
    EXPECT_EQ(missions.manifestJobFor(unmapped), nullptr);
}

TEST_F(MissionCoordinatorTest, DropForgetsTheMissionRunButKeepsTheArmyAndItsFolder)
{
    // One id plays both parts, the worker of slice 0 and the agent of "job-1", so that both maps
    // have an entry to lose.
    const QUuid worker = QUuid::createUuid();
    missions.startWorkerMission("goal", {"slice"}, "ctx", std::nullopt);
    missions.registerWorkerJob(worker, 0);
    const DedeDaZezuzavCoordinator::Mission army = DedeDaZezuzavCoordinator::planMission("army goal", 3, std::nullopt);
    missions.deployArmy(army);
    missions.setHyperProjectRoot("/tmp/Shop");
    MissionManifest manifest;
    manifest.jobs = {{"job-1", MissionRole::review}};
    missions.resumeManifest(std::make_shared<MissionScheduler>(manifest, QStringLiteral("/tmp/unsaved")));
    missions.mapAgentJobToManifestJob(worker, "job-1");
    missions.linkManifestJobToHyper("job-1", true);
    missions.setManifestStepwise(true);
    missions.setManifestJobContext("MISSION");

    missions.dropMissionBookkeeping();

    EXPECT_FALSE(missions.hyperMission().has_value());
    // A plan or a registered job is enough to hold the mission, so this turns false only when the
    // drop has removed both.
    EXPECT_FALSE(missions.holdsWorkerMission());
    EXPECT_TRUE(missions.activeMissionJobIDs().isEmpty());
    EXPECT_TRUE(missions.hyperWorkerJobMap().isEmpty());
    EXPECT_FALSE(missions.queueDrainContext().has_value());
    EXPECT_EQ(missions.manifestScheduler(), nullptr);
    EXPECT_TRUE(missions.manifestAgentJobMap().isEmpty());
    EXPECT_TRUE(missions.manifestHyperJobLink().isEmpty());
    EXPECT_FALSE(missions.manifestStepwise());
    EXPECT_TRUE(missions.manifestJobContext().isEmpty());
    // Stop and the cancelling of background work end these on their own.
    ASSERT_TRUE(missions.armyMission().has_value());
    EXPECT_EQ(missions.armyMission(), army);
    EXPECT_EQ(missions.hyperProjectRoot(), "/tmp/Shop");
}

} // namespace
