/*
 * Sends mission requests through the engine's orchestration entry and judges them by the manifest
 * saved in the project folder, the scheduler held by the coordinator and the assistant's messages.
 * A request ends in a plan only, a discovery or an execution, or it is declined without a message
 * or a file. An execution first asks for a plan choice, unless blueprints are approved
 * automatically, and the answer sets its scope. The loops use one engine and one folder for their
 * cases, so each case starts with a reset.
 */
#include "engine/runs/routes/WorkerRoutesFixture.h"

#include "services/jobs/MissionManifestStore.h"

#include "support/RunPartsSeed.h"

#include <QDir>

namespace {

using Kind = PromptIntentRouter::Kind;
using Selection = TaskOrchestrator::PlanSelection;

// Stands at the end of the approval message whatever the scope is, and is compared word for word.
const QString kExecutionFooter
    = "\n\nPipeline: discover → plan → **execute** → verify → remember\nProgress tracked in `.vodozev/mission.json`";

// The mission flows with the blueprint planner's own fallback (no model answers) and
// the queue held (no registry): what is saved, loaded and said.
class MissionFlowsTest : public WorkerRoutesFixture {
protected:
    void SetUp() override
    {
        WorkerRoutesFixture::SetUp();
        folder = projects + "/Shop";
        QDir().mkpath(folder);
        // The preference belongs to a shared object, so the value found here is put back at the
        // end. If it stayed on, a later test would wait for a question that is never asked.
        savedAutoApprove = StudioPreferences::shared().autoApproveBlueprint();
    }
    void TearDown() override
    {
        StudioPreferences::shared().setAutoApproveBlueprint(savedAutoApprove);
        WorkerRoutesFixture::TearDown();
    }

    // Hands the task back without waiting for it, so that a test can answer the plan question
    // while the flow is suspended.
    QCoro::Task<bool> enter(const QString& prompt, AgentChatMode chatMode, Kind intent,
                            AgentMode mode = AgentMode::fast)
    {
        return engine->missionLaunch().handleMissionOrchestration(prompt, "CTX", folder, mode, profile, chatMode,
                                                                  intent, nullptr);
    }

    // Compares only the beginning of a message, because the planner's own text follows the fixed
    // heading.
    bool says(const QString& start) const
    {
        const QStringList texts = assistantTexts();
        return std::any_of(texts.cbegin(), texts.cend(), [&start](const QString& text) { return text.startsWith(start); });
    }

    void reset()
    {
        // The order matters: the runs are stopped and the event loop turns until no task is left,
        // and only then is the state cleared. A task still running could otherwise write rows,
        // jobs or a manifest into the next case.
        engine->stop();
        processEventsUntil([this] { return engine->runs().runningTasks().isEmpty(); });
        engine->missions().dropMissionBookkeeping();
        engine->chatRows().setMessages({});
        RunPartsSeed(engine->runs()).background().setJobs({});
        QFile::remove(MissionManifestStore::manifestPath(folder));
    }

    QString folder;
    bool savedAutoApprove = false;
};

TEST_F(MissionFlowsTest, TheEntryPicksTheFlowByMissionKindIntentAndChatMode)
{
    // With automatic approval the execute case gets through in one wait. Nothing in this loop
    // answers a plan question, so a pending one would block it.
    StudioPreferences::shared().setAutoApproveBlueprint(true);
    enum class Flow { none, planOnly, discovery, execute };
    struct Case {
        const char* prompt;
        AgentChatMode chatMode;
        Kind intent;
        Flow flow;
    };
    // The prompt, the chat mode and the intent all have a say. "plan only" gives a plan in
    // multitask and in ask mode, while the weather prompt names no mission and its two rows end in
    // different flows. The checkout prompt is executed in plan mode but left to the caller in
    // multitask mode.
    const Case cases[] = {
        {"plan only: a bookshop app with accounts", AgentChatMode::multitask, Kind::action, Flow::planOnly},
        {"plan only: a bookshop app with accounts", AgentChatMode::ask, Kind::question, Flow::planOnly},
        {"tell me about the weather", AgentChatMode::multitask, Kind::metaBlueprint, Flow::planOnly},
        {"look at repo", AgentChatMode::multitask, Kind::action, Flow::discovery},
        {"tell me about the weather", AgentChatMode::ask, Kind::discover, Flow::discovery},
        {"what is a mutex?", AgentChatMode::ask, Kind::question, Flow::none},
        {"what is a mutex?", AgentChatMode::plan, Kind::question, Flow::none},
        {"build the checkout page", AgentChatMode::plan, Kind::action, Flow::execute},
        {"build the checkout page", AgentChatMode::multitask, Kind::action, Flow::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.prompt) + " / intent " + std::to_string(int(c.intent)));
        reset();
        const bool handled = QCoro::waitFor(enter(c.prompt, c.chatMode, c.intent));
        EXPECT_EQ(handled, c.flow != Flow::none);
        const std::optional<MissionManifest> manifest = MissionManifestStore::load(folder);
        switch (c.flow) {
        case Flow::none:
            EXPECT_TRUE(assistantTexts().isEmpty());
            EXPECT_FALSE(manifest.has_value());
            break;
        case Flow::planOnly:
            ASSERT_TRUE(manifest.has_value());
            EXPECT_EQ(manifest->status, "draft");
            EXPECT_EQ(manifest->keyDecisions.size(), 1);
            EXPECT_FALSE(manifest->stepwiseApproval);
            EXPECT_EQ(manifest->prompt, c.prompt);
            // A plan that is only shown leaves no scheduler behind, so there is nothing that could
            // run its jobs.
            EXPECT_EQ(engine->missions().manifestScheduler(), nullptr);
            EXPECT_TRUE(says("📋 **Execution blueprint** (plan only — no code, no SSH yet)\n\n" + manifest->blueprintSummary
                             + "\n\n---\n_To execute: "));
            // The activity takes at most 40 characters of the prompt. The plan-only prompts here
            // have 39 and 25, so they appear whole.
            EXPECT_TRUE(hasActivity("map", "Mission blueprint", QString(c.prompt).left(40)));
            EXPECT_EQ(engine->live().jobProgress().detail, "Blueprint ready");
            break;
        case Flow::discovery:
            EXPECT_FALSE(manifest.has_value());
            EXPECT_TRUE(says("🔍 **Discovery** (read-only)\n\n"));
            EXPECT_EQ(engine->live().jobProgress().detail, "Discovery done");
            break;
        case Flow::execute:
            ASSERT_TRUE(manifest.has_value());
            EXPECT_EQ(manifest->keyDecisions.size(), 2);
            ASSERT_NE(engine->missions().manifestScheduler(), nullptr);
            EXPECT_TRUE(says("📋 **Mission blueprint** — review before any tools run:\n\n"));
            EXPECT_TRUE(assistantTexts().contains("✅ **Manifest approved** — full manifest ("
                                                  + QString::number(manifest->jobs.size()) + " jobs)"
                                                  + kExecutionFooter));
            EXPECT_TRUE(engine->live().pendingPlanChoice() == std::nullopt);
            break;
        }
    }
}

TEST_F(MissionFlowsTest, TheApprovalAnswerDecidesScopeOrSkip)
{
    struct Case {
        const char* name;
        Selection selection;
        bool executed;
        bool stepwise;
    };
    // Options 1 and 2 and the choice of all execute, and only option 1 does so stepwise. Option 3,
    // a skip and the unknown index 7 end alike, so an answer out of range starts nothing.
    const Case cases[] = {
        {"job 1 only", Selection::option(1), true, true}, {"full manifest", Selection::option(2), true, false},
        {"all", Selection::all(), true, false},            {"revise", Selection::option(3), false, false},
        {"skip", Selection::skip(), false, false},         {"unknown index", Selection::option(7), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        QCoro::Task<bool> flow = enter("build the checkout page", AgentChatMode::plan, Kind::action);
        ASSERT_TRUE(processEventsUntil([this] { return engine->live().pendingPlanChoice().has_value(); }));
        // The answer is addressed by the id of the question now pending, since each pass of the
        // loop raises a question of its own.
        RunPartsSeed(engine->runs()).planChoice().resolve(engine->live().pendingPlanChoice()->requestID, c.selection);
        // The task is waited for only after the answer, as the flow cannot end while its question
        // is open.
        EXPECT_TRUE(QCoro::waitFor(std::move(flow)));

        const std::optional<MissionManifest> manifest = MissionManifestStore::load(folder);
        if (!c.executed) {
            // A refused mission leaves neither a file nor a scheduler, so a later request to
            // continue would find nothing to load.
            EXPECT_FALSE(manifest.has_value());
            EXPECT_EQ(engine->missions().manifestScheduler(), nullptr);
            EXPECT_EQ(assistantTexts().last(),
                      "Skipped manifest execution — revise your prompt or switch to **Ask** for planning only.");
            EXPECT_EQ(engine->live().jobProgress().detail, "Manifest skipped");
            continue;
        }
        ASSERT_TRUE(manifest.has_value());
        // The scope is kept twice: in the saved manifest for a later continuation, and in the
        // coordinator for the present run.
        EXPECT_EQ(manifest->stepwiseApproval, c.stepwise);
        EXPECT_EQ(engine->missions().manifestStepwise(), c.stepwise);
        const QString scope = c.stepwise ? QString("Job 1 only (say **continue mission** for next)")
                                         : "full manifest (" + QString::number(manifest->jobs.size()) + " jobs)";
        EXPECT_TRUE(assistantTexts().contains("✅ **Manifest approved** — " + scope + kExecutionFooter));
    }
}

TEST_F(MissionFlowsTest, ContinuingLoadsTheSavedStepwiseSettingAndRunsAgain)
{
    StudioPreferences::shared().setAutoApproveBlueprint(false);
    QCoro::Task<bool> flow = enter("build the checkout page", AgentChatMode::plan, Kind::action);
    ASSERT_TRUE(processEventsUntil([this] { return engine->live().pendingPlanChoice().has_value(); }));
    // Option 1 runs a single job and makes the mission stepwise, which is the setting that has to
    // survive the drop below.
    RunPartsSeed(engine->runs()).planChoice().resolve(engine->live().pendingPlanChoice()->requestID, Selection::option(1));
    ASSERT_TRUE(QCoro::waitFor(std::move(flow)));
    // The first ready job ran and the stepwise mission waits.
    ASSERT_EQ(MissionManifestStore::load(folder)->status, "paused");

    // The drop clears the scheduler and the stepwise flag in memory, so what is found after the
    // continuation must come from the saved manifest.
    engine->missions().dropMissionBookkeeping();
    engine->chatRows().setMessages({});
    // Ask mode with a question intent declines an ordinary question, so here it is the wording
    // that makes the request a mission.
    ASSERT_TRUE(QCoro::waitFor(enter("continue mission", AgentChatMode::ask, Kind::question)));
    EXPECT_TRUE(engine->missions().manifestStepwise());
    ASSERT_NE(engine->missions().manifestScheduler(), nullptr);
    EXPECT_EQ(assistantTexts().first(), "▶ **Continuing mission** — running next manifest job(s).");
    // Its next job ran: the mission is paused again, or its job is waiting in the queue.
    const QString status = MissionManifestStore::load(folder)->status;
    EXPECT_TRUE(status == "paused" || !engine->live().jobs().isEmpty()) << status.toStdString();
}

} // namespace
