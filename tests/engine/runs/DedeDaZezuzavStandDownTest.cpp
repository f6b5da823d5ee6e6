/*
 * Stands an army mission down and checks the traces it leaves: no mission, no ended jobs, one line
 * in the mission log and, 1500 ms later, one request to the host to go quiet. That request is made
 * only if the engine is still idle when the delay is over. Time is the fixture's own clock, moved
 * by hand, so the delay can be checked to the millisecond.
 */
#include "services/engine/runs/DedeDaZezuzavStandDown.h"

#include "engine/EngineFixture.h"
#include "support/AgentTaskRows.h"
#include "support/RunPartsSeed.h"

#include <chrono>
#include <functional>

using namespace std::chrono_literals;

namespace {

AgentJob armyJob(JobStatus status)
{
    AgentJob made;
    made.id = QUuid::createUuid();
    made.title = "Army job";
    made.status = status;
    made.isBackground = true;
    return made;
}

class DedeDaZezuzavStandDownTest : public EngineFixture {
protected:
    void deployArmy()
    {
        engine.missions().deployArmy(DedeDaZezuzavCoordinator::planMission("build a shop", 3, std::nullopt));
    }
};

TEST_F(DedeDaZezuzavStandDownTest, StandingDownEndsTheArmyOnceAndQuietensTheIdleEngine)
{
    deployArmy();
    const AgentJob finished = armyJob(JobStatus::done);
    const AgentJob failed = armyJob(JobStatus::failed);
    // One job of each end state is seeded, so the empty list below shows that failed jobs are
    // cleared as well as done ones.
    RunPartsSeed(engine.runs()).background().setJobs({finished, failed});
    const qsizetype messages = engine.live().messages().size();

    DedeDaZezuzavCoordinator::standDown(RunPartsSeed(engine.runs()).parts(), RunPartsSeed(engine.runs()).background(), "3 done · 0 failed");

    EXPECT_FALSE(engine.missions().armyMission().has_value());
    EXPECT_TRUE(engine.live().jobs().isEmpty());
    EXPECT_EQ(engine.live().hyperMissionLog(), QStringList{"🛡 Army stood down — 3 done · 0 failed"});
    // The line stays out of the chat.
    EXPECT_EQ(engine.live().messages().size(), messages);

    // A second stand-down finds no army: no second line, no second unload.
    DedeDaZezuzavCoordinator::standDown(RunPartsSeed(engine.runs()).parts(), RunPartsSeed(engine.runs()).background(), "again");
    EXPECT_EQ(engine.live().hyperMissionLog().size(), 1);

    // 1499 ms and then 1 ms more pin the delay at exactly 1500 ms. The further 10 s show that the
    // request does not repeat and that the second stand-down added none of its own.
    clockScope.clock().advance(1499ms);
    EXPECT_EQ(hostServices.quietRequests, 0);
    clockScope.clock().advance(1ms);
    EXPECT_EQ(hostServices.quietRequests, 1);
    clockScope.clock().advance(10s);
    EXPECT_EQ(hostServices.quietRequests, 1);
}

TEST_F(DedeDaZezuzavStandDownTest, WorkStartedMeanwhileKeepsTheModelsLoaded)
{
    struct Case {
        const char* name;
        std::function<void(AgentEngine&)> busy;
    };
    const Case cases[] = {
        {"a queued job", [](AgentEngine& e) { RunPartsSeed(e.runs()).background().setJobs({armyJob(JobStatus::queued)}); }},
        {"a running job", [](AgentEngine& e) { RunPartsSeed(e.runs()).background().setJobs({armyJob(JobStatus::running)}); }},
        {"the engine running", [](AgentEngine& e) { e.runStatusLine().setRunning(true); }},
        {"a running task", [](AgentEngine& e) { registerAgentTasks(e, {DerozuTaskRunStatus::running}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one engine, so whatever the previous case made busy is undone first.
        // Left in place, it would hold the request back by itself and the next case would prove
        // nothing.
        RunPartsSeed(engine.runs()).background().setJobs({});
        engine.runStatusLine().setRunning(false);
        engine.taskManager().setTasks({});
        hostServices.quietRequests = 0;
        deployArmy();

        DedeDaZezuzavCoordinator::standDown(RunPartsSeed(engine.runs()).parts(), RunPartsSeed(engine.runs()).background(), "done");
        // The work starts after the stand-down, when the engine was still idle, and before the
        // delay ends. Being idle at the moment of the stand-down is therefore not enough to unload
        // the models.
        c.busy(engine);
        clockScope.clock().advance(1500ms);
        EXPECT_EQ(hostServices.quietRequests, 0);
    }
}

} // namespace
