#include "engine/EngineFixture.h"

#include "services/ai/AgentStepTimeout.h"
#include "services/engine/loop/RunLimits.h"
#include "services/foundation/StudioPreferences.h"
#include "services/jobs/MissionScheduler.h"

#include "support/RunPartsSeed.h"

namespace {

using RunControllerStepBudgetTest = EngineFixture;

AgentJob jobWithCap(int maxSteps, bool background = false)
{
    AgentJob job;
    job.id = QUuid::createUuid();
    job.maxSteps = maxSteps;
    job.isBackground = background;
    job.status = JobStatus::running;
    return job;
}

TEST_F(RunControllerStepBudgetTest, StepCapComesFromTheJobOrTheMode)
{
    const AgentJob none = jobWithCap(0);
    const AgentJob negative = jobWithCap(-3);
    const AgentJob seven = jobWithCap(7);
    RunPartsSeed(engine.runs()).background().setJobs({none, negative, seven});
    StudioPreferences& preferences = StudioPreferences::shared();

    preferences.setSuperMaxEnabled(false);
    EXPECT_EQ(engine.runs().maxStepsForJob(none.id, AgentMode::max), 1);
    EXPECT_EQ(engine.runs().maxStepsForJob(negative.id, AgentMode::fast), 1);
    EXPECT_EQ(engine.runs().maxStepsForJob(seven.id, AgentMode::max), 7);
    EXPECT_EQ(engine.runs().maxStepsForJob(QUuid::createUuid(), AgentMode::fast), 12);
    EXPECT_EQ(engine.runs().maxStepsForJob(std::nullopt, AgentMode::max), 64);
    preferences.setSuperMaxEnabled(true);
    EXPECT_EQ(engine.runs().maxStepsForJob(std::nullopt, AgentMode::max), 128);
    EXPECT_EQ(engine.runs().maxStepsForJob(std::nullopt, AgentMode::fast), 12);
    preferences.setSuperMaxEnabled(false);
}

TEST_F(RunControllerStepBudgetTest, StepTimeOutFollowsTheMissionRole)
{
    const double fastDefault = stepTimeoutSeconds(AgentMode::fast);
    const double maxDefault = stepTimeoutSeconds(AgentMode::max);
    const QUuid unmapped = QUuid::createUuid();
    EXPECT_EQ(engine.runs().stepTimeoutForJob(std::nullopt, AgentMode::fast), fastDefault);

    struct Case {
        MissionRole role;
        double fast;
        double max;
    };
    const Case cases[] = {
        {MissionRole::explore, 90, 90},       {MissionRole::architect, 90, 90},
        {MissionRole::implement, 240, 420},   {MissionRole::deploy, 240, 420},
        {MissionRole::test, fastDefault, maxDefault}, {MissionRole::review, fastDefault, maxDefault},
    };
    MissionManifest manifest;
    QList<QUuid> agentJobs;
    for (const Case& c : cases) {
        const QUuid id = QUuid::createUuid();
        agentJobs.append(id);
        manifest.jobs.append({toRaw(c.role), c.role});
        engine.missions().mapAgentJobToManifestJob(id, toRaw(c.role));
    }
    const QUuid dangling = QUuid::createUuid();
    engine.missions().mapAgentJobToManifestJob(dangling, QStringLiteral("gone"));

    // Without a scheduler every job gets the mode's own time-out.
    EXPECT_EQ(engine.runs().stepTimeoutForJob(agentJobs.first(), AgentMode::fast), fastDefault);

    engine.missions().resumeManifest(std::make_shared<MissionScheduler>(manifest, QStringLiteral("/tmp/unsaved")));
    for (qsizetype i = 0; i < agentJobs.size(); ++i) {
        SCOPED_TRACE(toRaw(cases[i].role).toStdString());
        EXPECT_EQ(engine.runs().stepTimeoutForJob(agentJobs[i], AgentMode::fast), cases[i].fast);
        EXPECT_EQ(engine.runs().stepTimeoutForJob(agentJobs[i], AgentMode::max), cases[i].max);
    }
    EXPECT_EQ(engine.runs().stepTimeoutForJob(dangling, AgentMode::max), maxDefault);
    EXPECT_EQ(engine.runs().stepTimeoutForJob(unmapped, AgentMode::fast), fastDefault);
}

TEST_F(RunControllerStepBudgetTest, StepReportMovesTheBarAndWritesTheStatus)
{
    engine.runs().reportStepProgress(std::nullopt, 1, 12, QStringLiteral("qwen"), false);
    EXPECT_NEAR(engine.live().jobProgress().fraction, 0.05, 1e-12);
    EXPECT_EQ(engine.live().jobProgress().phase, QStringLiteral("AI step 1/12"));
    EXPECT_EQ(engine.live().jobProgress().detail, QStringLiteral("Running tools on this computer…"));
    EXPECT_EQ(engine.live().jobProgress().modelName, QStringLiteral("qwen"));
    EXPECT_EQ(engine.live().statusLine(), QStringLiteral("5% Step 1/12 — running tools…"));

    engine.runs().reportStepProgress(std::nullopt, 12, 12, QStringLiteral("qwen"), true);
    EXPECT_NEAR(engine.live().jobProgress().fraction, 11.0 / 12.0 + 0.05, 1e-12);
    EXPECT_EQ(engine.live().statusLine(), QStringLiteral("97% Background step 12/12…"));

    engine.runs().reportStepProgress(std::nullopt, 1, 1, QStringLiteral("qwen"), false);
    EXPECT_NEAR(engine.live().jobProgress().fraction, 0.05, 1e-12);
}

TEST_F(RunControllerStepBudgetTest, MissionWorkerStepsNeverMoveTheFraction)
{
    AgentJob worker = jobWithCap(10, true);
    AgentJob queued = jobWithCap(10, true);
    queued.status = JobStatus::queued;
    RunPartsSeed(engine.runs()).background().setJobs({worker, queued});
    engine.missions().registerWorkerJob(worker.id, 0);
    engine.missions().registerWorkerJob(queued.id, 1);
    engine.progress().apply(0.4, QStringLiteral("Workers"), QStringLiteral("2 slices"), QString());
    const QString before = engine.live().statusLine();

    // A foreground worker: counts only; the bar stands where the finished workers put it.
    engine.runs().reportStepProgress(worker.id, 3, 10, QStringLiteral("m"), false);
    EXPECT_DOUBLE_EQ(engine.live().jobProgress().fraction, 0.12);
    EXPECT_EQ(engine.live().statusLine(), before);
    EXPECT_EQ(engine.live().jobProgress().activeWorkers, 1);
    EXPECT_EQ(engine.live().jobProgress().queuedWorkers, 1);

    engine.runs().reportStepProgress(worker.id, 7, 10, QStringLiteral("m"), true);
    EXPECT_DOUBLE_EQ(engine.live().jobProgress().fraction, 0.12);
    EXPECT_EQ(engine.live().statusLine(),
              QStringLiteral("12% Ruvev Odiz · 0/2 workers done · 1 running · 1 queued · 2 AI at once"));
}

TEST_F(RunControllerStepBudgetTest, ToolCallsShareTheStepSliceBelowTheCeiling)
{
    struct Case {
        int step, maxSteps, index, count;
        double expected;
    };
    const Case cases[] = {
        {1, 12, 0, 1, 1.0 / 12.0},
        {1, 12, 0, 2, 0.5 / 12.0},
        {2, 4, 1, 2, 0.5},
        {12, 12, 1, 3, 11.0 / 12.0 + (2.0 / 3.0) / 12.0},
        {12, 12, 2, 3, 0.99},
        {1, 1, 0, 1, 0.99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.step << "/" << c.maxSteps << " call " << c.index << "/" << c.count);
        EXPECT_NEAR(RunLimits::toolProgressFraction(c.step, c.maxSteps, c.index, c.count), c.expected, 1e-12);
    }
}

} // namespace
