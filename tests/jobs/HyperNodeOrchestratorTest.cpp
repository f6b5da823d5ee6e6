#include "services/jobs/HyperNodeOrchestrator.h"

#include "services/jobs/TaskOrchestrator.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

namespace {

using HyperNodeOrchestrator::coordinatorBars;
using HyperNodeOrchestrator::formatScaleLabel;
using HyperNodeOrchestrator::MachineSnapshot;
using HyperNodeOrchestrator::planMission;

const MachineSnapshot kMachine{12, qint64(32) << 30};

class HyperNodeOrchestratorTest : public ::testing::Test {
protected:
    TestHome home;
};

TEST_F(HyperNodeOrchestratorTest, AnEmptyRequestTakesTheLimitWithinTwoToSixtyFour)
{
    EXPECT_EQ(planMission("", 1, true, kMachine).workerCount, 2);
    EXPECT_EQ(planMission("", 500, true, kMachine).workerCount, 64);
    // A request goes by the worker rules: "fix" keeps it to 4.
    const HyperMission fix = planMission("fix the login", 10, true, kMachine);
    EXPECT_EQ(fix.workerCount, 4);
    EXPECT_EQ(fix.capability.workerLimit, 4);
}

TEST_F(HyperNodeOrchestratorTest, SixtyFourWorkersUnderOneCoordinator)
{
    const HyperMission mission = planMission("", 64, false, kMachine);
    ASSERT_EQ(mission.nodes.size(), 66);
    EXPECT_EQ(mission.nodes[0],
              (HyperNode{"root", std::nullopt, 0, HyperNodeRole::root, 0, std::nullopt, 64, "planning"}));
    EXPECT_EQ(mission.nodes[1],
              (HyperNode{"coord-1", QString("root"), 1, HyperNodeRole::coordinator, 1, std::nullopt, 64, "ready"}));
    for (int w = 0; w < 64; ++w) {
        EXPECT_EQ(mission.nodes[w + 2], (HyperNode{"w-" + QString::number(w + 1), QString("coord-1"), 2,
                                                   HyperNodeRole::worker, w + 1, w, 1, "queued"}));
        EXPECT_TRUE(mission.workerPrompts[w].startsWith("HYPER NODE 1 · WORKER " + QString::number(w + 1)
                                                        + "/64\nPath: root → coord-1 → w-" + QString::number(w + 1)
                                                        + "\n"));
    }
    EXPECT_EQ(mission.coordinatorCount, 1);
    EXPECT_EQ(mission.totalLogicalSlices, 64);
    EXPECT_EQ(mission.completedLogicalSlices, 0);
    EXPECT_EQ(mission.instantMicroCompleted, 0);
    EXPECT_EQ(mission.microSlicesPerWorker, 1);
    EXPECT_EQ(mission.capability, (HyperCapability{12, 32, 2, false, 64, 1}));
}

TEST_F(HyperNodeOrchestratorTest, AWorkerPromptNamesItsNodeRoleAndFiles)
{
    const QString request = "build an xcode app";
    const HyperMission mission = planMission(request, 2, true, kMachine);
    ASSERT_EQ(mission.workerPrompts.size(), 2);
    EXPECT_EQ(mission.workerPrompts[1],
              "HYPER NODE 1 · WORKER 2/2\nPath: root → coord-1 → w-2\n"
              "Progress unit: 1 slice (this worker completes one meaningful chunk).\n\n"
                  + TaskOrchestrator::parallelWorkerSlices(request, 2)[1]
                  + "\n\nNODE ROLE: Models · FILES: Sources/Models/**, Sources/Services/**\n"
                    "Execute with tools (write_file, build, etc.). Finish your slice, then reply DONE with files "
                    "created.");

    // The role and files are the first such lines of the slice, also when the request
    // itself carries them.
    const HyperMission quoted = planMission("build it\nYOUR ROLE:  Lead \nYOUR FILES ONLY: all", 2, true, kMachine);
    EXPECT_TRUE(quoted.workerPrompts[0].endsWith("\n\nNODE ROLE:  Lead  · FILES: all\nExecute with tools "
                                                 "(write_file, build, etc.). Finish your slice, then reply DONE "
                                                 "with files created."));
}

TEST_F(HyperNodeOrchestratorTest, MachineSnapshotAndSummary)
{
    const HyperMission small = planMission("", 3, false, MachineSnapshot{4, qint64(512) << 20});
    EXPECT_EQ(small.capability.ramGB, 1);
    EXPECT_EQ(small.capability.cores, 4);
    EXPECT_EQ(planMission("", 3, false, MachineSnapshot{4, (qint64(16) << 30) + (qint64(1) << 29)}).capability.ramGB,
              16);
    EXPECT_EQ(HyperNodeOrchestrator::missionPlanSummary(small),
              "Ruvev Odiz planned — 3 worker slices (3 slices · 2 concurrent)\n"
              "Nodes: 1 root + 1 coordinators + 3 workers\n"
              "Hardware: 4 cores · 1 GB RAM · Ollama unverified\n"
              "2 workers run at once; queue drains until all slices finish.");
    EXPECT_TRUE(HyperNodeOrchestrator::missionPlanSummary(planMission("", 3, true, kMachine))
                    .contains("12 cores · 32 GB RAM · Ollama OK\n"));

    const MachineSnapshot here = MachineSnapshot::current();
    EXPECT_GE(here.cores, 1);
    EXPECT_GT(here.physicalMemoryBytes, 0);
}

// "id | label | fraction | detail" per row.
QStringList rowsOf(const QList<CoordinatorBar>& bars)
{
    QStringList rows;
    for (const CoordinatorBar& bar : bars)
        rows.append(bar.id + " | " + bar.label + " | " + QString::number(bar.fraction) + " | " + bar.detail);
    return rows;
}

TEST_F(HyperNodeOrchestratorTest, ProgressRowsOfOneCoordinator)
{
    EXPECT_EQ(rowsOf(coordinatorBars(10, 3, 2, 3, 10, std::nullopt)),
              (QStringList{"root | Root · 10 agents | 0.3 | 3 merged · 2 live",
                           "coord-1 | Node 1 · 10 workers · 10 slices | 0.3 | 3 done · 2 live · active"}));
    // A coordinator at work shows a sliver; the mission names its status.
    HyperMission mission = planMission("", 10, true, kMachine);
    EXPECT_EQ(rowsOf(coordinatorBars(10, 0, 1, 0, 10, mission))[1],
              "coord-1 | Node 1 · 10 workers · 10 slices | 0.05 | 0 done · 1 live · ready");
    mission.nodes[1].status = "draining";
    EXPECT_TRUE(coordinatorBars(10, 0, 0, 0, 10, mission)[1].detail.endsWith("0 live · draining"));
    mission.nodes.removeAt(1);
    EXPECT_TRUE(coordinatorBars(10, 0, 0, 0, 10, mission)[1].detail.endsWith(" · active"));

    EXPECT_EQ(coordinatorBars(10, 0, 0, 0, 0, std::nullopt)[0].fraction, 0.0);
    EXPECT_EQ(coordinatorBars(10, 10, 0, 15, 10, std::nullopt)[0].fraction, 1.0);
    EXPECT_EQ(coordinatorBars(10, 12, 0, 0, 10, std::nullopt)[1].fraction, 1.0);
    EXPECT_EQ(rowsOf(coordinatorBars(0, 0, 0, 0, 0, std::nullopt)),
              QStringList{"root | Root · 0 agents | 0 | 0 merged · 0 live"});
}

TEST_F(HyperNodeOrchestratorTest, ProgressRowsAcrossTheHundredTwentyEightWorkerBoundary)
{
    EXPECT_EQ(coordinatorBars(128, 0, 0, 0, 128, std::nullopt).size(), 2);
    EXPECT_EQ(rowsOf(coordinatorBars(129, 127, 5, 127, 129, std::nullopt)),
              (QStringList{"root | Root · 129 agents | " + QString::number(127.0 / 129.0) + " | 127 merged · 5 live",
                           "coord-1 | Node 1 · 128 workers · 128 slices | " + QString::number(127.0 / 128.0)
                               + " | 127 done · 1 live · active",
                           "coord-2 | Node 2 · 1 workers · 1 slices | 0.05 | 0 done · 1 live · active"}));
    const QStringList wide = rowsOf(coordinatorBars(300, 200, 100, 200, 300, std::nullopt));
    EXPECT_EQ(wide.mid(1),
              (QStringList{"coord-1 | Node 1 · 128 workers · 128 slices | 1 | 128 done · 0 live · active",
                           "coord-2 | Node 2 · 128 workers · 128 slices | 0.5625 | 72 done · 56 live · active",
                           "coord-3 | Node 3 · 44 workers · 44 slices | 0.05 | 0 done · 44 live · active"}));
}

TEST_F(HyperNodeOrchestratorTest, ScaleLabelsAtEachBoundary)
{
    const std::pair<qint64, const char*> cases[] = {
        {-5, "-5"},           {0, "0"},          {999, "999"},          {1000, "1.0K"},
        {1250, "1.2K"},       {1500, "1.5K"},    {99949, "99.9K"},      {99950, "100.0K"},
        {100000, "100K"},     {150000, "150K"},  {150500, "151K"},      {999999, "1000K"},
        {1000000, "1.0M"},    {2500000, "2.5M"}, {9999999, "10.0M"},    {12345678, "12M"},
        {12500000, "13M"},    {999999999, "1000M"}, {1000000000, "∞"},
    };
    for (const auto& [value, label] : cases)
        EXPECT_EQ(formatScaleLabel(value), QString::fromUtf8(label)) << value;
}

} // namespace
