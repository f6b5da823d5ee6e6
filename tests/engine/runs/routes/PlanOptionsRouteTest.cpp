/*
 * Runs the plan options route against a model that drafts three plans, with the test in the place
 * of the user who picks one. The route is a coroutine that suspends while its offer is open, so a
 * test starts it, processes events until the offer appears, resolves it by its request id and then
 * awaits the result. False lets the request go on to the next route, with or without a picked
 * plan. True ends it here, either because one job per plan was queued or because the run was
 * stopped.
 */
#include "engine/runs/routes/ForegroundBuildRouteFixture.h"

#include "services/routing/ModelRegistry.h"
#include "support/EventLoopWait.h"
#include "support/RunPartsSeed.h"
#include "support/ScriptedModelServer.h"

#include <QElapsedTimer>

namespace {

using Selection = TaskOrchestrator::PlanSelection;

// Each numbered line becomes a plan's title and the dashed lines below it the plan's text. "2.
// Web" thus yields the option titled "Web" with "- React front end", which comes back in the chat
// row and in the job's prompt.
const QString kArchitectReply = "1. Native\n- SwiftUI views\n2. Web\n- React front end\n3. Hybrid\n- Both at once";

// The plan options against a scripted architect model; the test answers the plan card.
class PlanOptionsRouteTest : public ForegroundBuildRouteFixture {
protected:
    void SetUp() override
    {
        ForegroundBuildRouteFixture::SetUp();
        // With the army on the route offers no plans at all, as the last test shows, so the other
        // tests need it off.
        StudioPreferences::shared().setHyperArmyEnabled(false);
        model.replyText(kArchitectReply);
        registry.setProfiles({model.profile("Architect")});
        // Bound directly: binding also pings the server.
        engine->setRegistry(&registry);
        run = makeRun("build a notes app with sync", projects + "/Notes");
        run->profile = model.profile("Architect");
        run->mode = AgentMode::fast;
        run->context = "Context block";
    }

    // Starts the route and waits until it offers the plans.
    QCoro::Task<bool> startUntilOffered()
    {
        QCoro::Task<bool> task = RunPartsSeed(engine->runs()).foregroundWalk().planOptions().run(run);
        // The wait also ends when the route finishes without an offer, so such a failure shows at
        // once and not after the full twenty seconds.
        processEventsUntil([&] { return engine->live().pendingPlanChoice() || task.isReady(); }, std::chrono::seconds(20));
        // ASSERT cannot be used in a function that returns a value, so this check does not stop
        // the test; a caller that reads the offer has to assert it again.
        EXPECT_TRUE(engine->live().pendingPlanChoice());
        return task;
    }

    // The offer must be open, because value() throws on an empty optional. The choice is resolved
    // before the wait: in the other order the route would stay suspended and waitFor would not
    // return. The task can only be moved, so a caller gives it up here.
    bool answer(QCoro::Task<bool> task, const Selection& selection)
    {
        RunPartsSeed(engine->runs()).planChoice().resolve(engine->live().pendingPlanChoice().value().requestID, selection);
        return QCoro::waitFor(std::move(task));
    }

    ScriptedModelServer model;
    ModelRegistry registry;
    std::shared_ptr<ForegroundRun> run;
};

TEST_F(PlanOptionsRouteTest, PlansAreDraftedOfferedAndAPickedPlanIsPostedButNotRun)
{
    QCoro::Task<bool> task = startUntilOffered();
    ASSERT_TRUE(engine->live().pendingPlanChoice());
    EXPECT_TRUE(thinkingTexts().contains("Generating 3 plans — pick one or run all"));
    EXPECT_EQ(engine->live().workTrace().last().label, "Explored task — drafting plans");
    EXPECT_EQ(engine->live().workTrace().last().detail, run->prompt);
    const QList<PlanOption> offered = engine->live().pendingPlanChoice()->options;
    ASSERT_EQ(offered.size(), 3);
    EXPECT_EQ(offered[1].title, "Web");
    // One model call drafts all three plans.
    ASSERT_EQ(model.conversations().size(), 1);
    EXPECT_EQ(model.conversations()[0].last().value("content"), run->prompt);

    // Selections count from 1 while the list counts from 0, so option(2) is offered[1], "Web".
    EXPECT_FALSE(answer(std::move(task), Selection::option(2)));

    EXPECT_TRUE(thinkingTexts().contains("Plan 2: Web"));
    EXPECT_EQ(assistantTexts().last(), "**Using plan 2:** Web\n\n- React front end\n\n_Executing…_");
    // The request goes on as typed.
    EXPECT_EQ(run->composedPrompt, run->prompt);
    EXPECT_TRUE(engine->live().jobs().isEmpty());
    EXPECT_FALSE(run->handedOff);
}

TEST_F(PlanOptionsRouteTest, SkipAndAnUnknownNumberGoOnWithoutAPlan)
{
    // Three plans are offered, so 7 lies outside the range and has the same effect as skipping.
    for (const Selection& selection : {Selection::skip(), Selection::option(7)}) {
        SCOPED_TRACE(selection.index);
        model.replyText(kArchitectReply);
        // Counted before the route starts, so the comparison below covers the offer as well as the
        // answer: neither may add an assistant row.
        const qsizetype rows = assistantTexts().size();

        EXPECT_FALSE(answer(startUntilOffered(), selection));

        EXPECT_EQ(assistantTexts().size(), rows);
        EXPECT_TRUE(engine->live().jobs().isEmpty());
    }
}

TEST_F(PlanOptionsRouteTest, RunAllQueuesOneJobPerPlanAtTheFrontLastPlanFirst)
{
    StudioPreferences::shared().setWorkerCount(5);
    AgentJob earlier;
    earlier.id = QUuid::createUuid();
    earlier.title = "Earlier job";
    earlier.status = JobStatus::done;
    // A finished job already in the list shows that the new ones are put before it and do not
    // replace it.
    RunPartsSeed(engine->runs()).background().setJobs({earlier});

    EXPECT_TRUE(answer(startUntilOffered(), Selection::all()));

    const QList<AgentJob> jobs = engine->live().jobs();
    ASSERT_EQ(jobs.size(), 4);
    const QStringList titles{jobs[0].title, jobs[1].title, jobs[2].title, jobs[3].title};
    // Each job goes to the front as its plan is taken in order 1, 2, 3, so the list reads 3, 2, 1
    // and then the older job.
    EXPECT_EQ(titles, (QStringList{"Plan 3: Hybrid", "Plan 2: Web", "Plan 1: Native", "Earlier job"}));
    // Index 1 holds plan 2. Its job gets the whole request followed by that plan's text, so a
    // worker can run without the other plans.
    EXPECT_EQ(jobs[1].prompt, run->prompt + "\n\nPlan:\n- React front end");
    // The first three entries are the new jobs; index 3 is the earlier one, which has none of
    // these settings.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(jobs[i].maxSteps, 12);
        EXPECT_TRUE(jobs[i].isBackground);
        EXPECT_EQ(jobs[i].mode, AgentMode::fast);
        EXPECT_EQ(jobs[i].profileID, run->profile.id);
        EXPECT_EQ(jobs[i].step, 0);
    }
    EXPECT_NE(jobs[0].id, jobs[1].id);
    // The line names the worker limit, not the number of plans.
    const int workers = RunPartsSeed(engine->runs()).background().workerLimit(AgentMode::fast, QString());
    EXPECT_TRUE(thinkingTexts().contains("Running all plans with " + QString::number(workers) + " workers"));
    EXPECT_EQ(assistantTexts().last(), "✅ Started 3 parallel workers — one per plan. Watch progress below.");
    // No hand-off: the queued jobs keep the completion line away on their own.
    EXPECT_FALSE(run->handedOff);
}

TEST_F(PlanOptionsRouteTest, StopDuringTheWaitEndsTheRunWithoutStartingWork)
{
    // Ties the run's token to the engine, so that stop() below reaches this very run.
    RunPartsSeed(engine->runs()).foreground().markBusy(run->token, RunPartsSeed(engine->runs()).foreground().startedAt());
    RunPartsSeed(engine->runs()).foreground().leaveBusy();
    QCoro::Task<bool> task = startUntilOffered();
    ASSERT_TRUE(engine->live().pendingPlanChoice());
    const qsizetype rows = assistantTexts().size();

    engine->stop();

    // True although nothing was queued: the run is over, and false would let the next route start
    // work on a stopped request.
    EXPECT_TRUE(QCoro::waitFor(std::move(task)));
    EXPECT_FALSE(engine->live().pendingPlanChoice());
    EXPECT_EQ(assistantTexts().size(), rows);
    EXPECT_TRUE(engine->live().jobs().isEmpty());
}

TEST_F(PlanOptionsRouteTest, NoPlansWithoutARegistryOrWithTheHyperArmy)
{
    engine->setRegistry(nullptr);
    EXPECT_FALSE(QCoro::waitFor(RunPartsSeed(engine->runs()).foregroundWalk().planOptions().run(run)));
    EXPECT_TRUE(thinkingTexts().contains("Generating 3 plans — pick one or run all"));
    EXPECT_FALSE(engine->live().pendingPlanChoice());
    EXPECT_TRUE(model.conversations().isEmpty());
    // Nothing keeps moving the bar once the route has gone on.
    const double fraction = engine->live().jobProgress().fraction;
    // The test clock moves by hand, so a timer still driving the bar would fire within these five
    // seconds and change the fraction.
    clockScope.clock().advance(std::chrono::seconds(5));
    EXPECT_DOUBLE_EQ(engine->live().jobProgress().fraction, fraction);

    engine->setRegistry(&registry);
    StudioPreferences::shared().setHyperArmyEnabled(true);
    // With the registry back, the army setting alone keeps the plans away, and this time the route
    // returns before it adds its thinking line.
    const qsizetype lines = engine->live().thinkingLines().size();
    EXPECT_FALSE(QCoro::waitFor(RunPartsSeed(engine->runs()).foregroundWalk().planOptions().run(run)));
    EXPECT_EQ(engine->live().thinkingLines().size(), lines);
    EXPECT_TRUE(model.conversations().isEmpty());
}

} // namespace
