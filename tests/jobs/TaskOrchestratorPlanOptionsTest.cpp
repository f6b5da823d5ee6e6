/*
 * Checks how a model's numbered reply is turned into plan options, and when the built-in defaults
 * take over. The parser is tested alone on reply texts; the full path runs from a task text
 * through a scripted model server back to a list of plans. A reply that is unusable, a server
 * error and an answer that is too late all end in the same default rows. The time limit is tested
 * with a clock moved by hand, so the request must have reached the server before time advances.
 */
#include "services/jobs/TaskOrchestratorPlanOptions.h"

#include "support/ClosedModelRoutes.h"
#include "support/EventLoopWait.h"
#include "support/ScriptedModelServer.h"
#include "support/TestClock.h"
#include "support/TestHome.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using TaskOrchestrator::parsePlans;

// Flattens each plan to index|title|body, for example "1|Quick|- one", so one list comparison
// covers order and content. The id is left out because it differs between calls.
QStringList titlesOf(const QList<PlanOption>& plans)
{
    QStringList titles;
    for (const PlanOption& plan : plans)
        titles.append(QString::number(plan.index) + "|" + plan.title + "|" + plan.body);
    return titles;
}

const QStringList kDefaultPlanRows{
    "1|Fast path|• Direct tools\n• Minimal steps\n• Quick verify",
    "2|Full build|• Scaffold → implement → build → test\n• Commented code\n• Auto tests",
    "3|Parallel workers|• Split subtasks across workers\n• Merge results\n• Final test & deploy",
};

TEST(TaskOrchestratorPlans, ReadingNumberedPlansFromAReply)
{
    struct Case {
        const char* name;
        QString reply;
        QStringList rows;
    };
    // Indented bullets lose their indent and blank lines vanish, while a "Plan 3:" heading stays
    // whole as the title. A dropped empty plan does not renumber the rest: plans 1 and 3 remain. A
    // single plan is too few and gives the defaults, and a fourth heading is ignored.
    const Case cases[] = {
        {"three headings with bullets and preamble",
         "Here you go:\n1. Native app\n  - SwiftUI\n\n  - Core Data\n2) Web app\n\t- React\nPlan 3: Hybrid\n- Both",
         {"1|Native app|- SwiftUI\n- Core Data", "2|Web app|- React", "3|Plan 3: Hybrid|- Both"}},
        {"one plan only gives the defaults", "1. Only one\n- step", kDefaultPlanRows},
        {"empty heading takes a plan name, empty plan is dropped",
         "1.\n- a\n2.\n3. Third\n- c", {"1|Plan 1|- a", "3|Third|- c"}},
        {"a numbered list inside a plan starts new plans, the first three are kept",
         "1. A\n2. B\n3. C\n1. D", {"1|A|", "2|B|", "3|C|"}},
        {"no reply", "", kDefaultPlanRows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(titlesOf(parsePlans(c.reply)), c.rows);
    }
    const QList<PlanOption> a = TaskOrchestrator::defaultPlans("x");
    const QList<PlanOption> b = TaskOrchestrator::defaultPlans("x");
    // Ids are made anew on each call, so even equal default plans can be told apart.
    EXPECT_NE(a[0].id, b[0].id);
}

class TaskOrchestratorPlanOptionsTest : public ::testing::Test {
protected:
    void SetUp() override { closeModelRoutes(); }

    // Plans whose architect holds its answer, one millisecond before the limit.
    QCoro::Task<QList<PlanOption>> heldUntilTheLastMillisecond(const QString& reply)
    {
        // The reply is set up before the call, since the request may go out as soon as the
        // coroutine starts.
        model.replyTextHeld(reply);
        QCoro::Task<QList<PlanOption>> task
            = TaskOrchestrator::generatePlanOptions(&context, "build a todo app", model.profile(), {});
        // Waits until the server has the request. Otherwise the clock could move before the call
        // is under way, and the time left would be unclear.
        EXPECT_TRUE(processEventsUntil([&] { return !model.conversations().isEmpty(); }));
        clockScope.clock().advance(7999ms);
        // Lets a timeout that fired too early finish the task, so that the isReady check below
        // would notice it.
        QCoreApplication::processEvents();
        EXPECT_FALSE(task.isReady());
        EXPECT_EQ(model.http().openClientConnections(), 1);
        return task;
    }

    TestHome home;
    TestClock::Scope clockScope;
    ScriptedModelServer model;
    // Fixture members outlive the locals of a test body, so context is still there when a task
    // held in a test ends.
    QObject context;
};

TEST_F(TaskOrchestratorPlanOptionsTest, ArchitectAnswerBecomesThePlansAndSeesTheTask)
{
    model.replyText("1. Quick\n- one\n2. Thorough\n- two\n3. Parallel\n- three");
    int resolved = 0;
    const ModelProfile profile = model.profile("Architect");
    // A coroutine lambda reads its captures through the lambda object, not from its own frame.
    // Keeping it in a named variable lets it outlive the wait below.
    const TaskOrchestrator::PlanProfileResolver resolve = [&resolved](ModelProfile given) -> QCoro::Task<ModelProfile> {
        ++resolved;
        co_return given;
    };

    const QList<PlanOption> plans = QCoro::waitFor(
        TaskOrchestrator::generatePlanOptions(&context, "build a todo app", profile, resolve));

    EXPECT_EQ(titlesOf(plans), (QStringList{"1|Quick|- one", "2|Thorough|- two", "3|Parallel|- three"}));
    EXPECT_EQ(resolved, 1);
    const auto conversations = model.conversations();
    ASSERT_EQ(conversations.size(), 1);
    // Two messages only: the system instruction, then the task text exactly as it was passed in.
    ASSERT_EQ(conversations[0].size(), 2);
    EXPECT_EQ(conversations[0][0].value("role"), "system");
    EXPECT_TRUE(conversations[0][0].value("content").startsWith("You are a senior architect. Output EXACTLY 3"));
    EXPECT_EQ(conversations[0][1].value("content"), "build a todo app");
}

TEST_F(TaskOrchestratorPlanOptionsTest, FailureOrUnusableReplyGivesTheDefaultPlans)
{
    model.replyText("I would rather not.");
    EXPECT_EQ(titlesOf(QCoro::waitFor(TaskOrchestrator::generatePlanOptions(&context, "x", model.profile(), {}))),
              kDefaultPlanRows);

    // Replaces the earlier reply with a server error. The caller sees no failure, just the same
    // defaults.
    model.http().setReply("POST", "/api/chat", FakeHttpServer::json("{}", 500));
    EXPECT_EQ(titlesOf(QCoro::waitFor(TaskOrchestrator::generatePlanOptions(&context, "x", model.profile(), {}))),
              kDefaultPlanRows);
}

TEST_F(TaskOrchestratorPlanOptionsTest, AnAnswerJustInsideEightSecondsIsTaken)
{
    QCoro::Task<QList<PlanOption>> task = heldUntilTheLastMillisecond("1. Quick\n- a\n2. Thorough\n- b");
    // The clock stands at 7999 ms and stays there, so the answer wins. Its two plans are enough to
    // be used.
    model.http().releaseHeld();

    EXPECT_EQ(titlesOf(QCoro::waitFor(std::move(task))), (QStringList{"1|Quick|- a", "2|Thorough|- b"}));
}

TEST_F(TaskOrchestratorPlanOptionsTest, SlowArchitectLosesTheRaceAtEightSeconds)
{
    QCoro::Task<QList<PlanOption>> task = heldUntilTheLastMillisecond("1. Late\n- a\n2. Later\n- b");
    // 7999 + 1 = 8000 ms, so the limit is reached exactly. The held answer is never released, and
    // its titles must not appear.
    clockScope.clock().advance(1ms);
    const QList<PlanOption> plans = QCoro::waitFor(std::move(task));

    EXPECT_EQ(titlesOf(plans), kDefaultPlanRows);
    // The cancelled call had closed its connection when the plans came back.
    EXPECT_EQ(model.http().openClientConnections(), 0);
    // Checks the same thing from the server's side, where the closing may be noticed a little
    // later and has to be waited for.
    EXPECT_TRUE(model.http().waitForDroppedConnections(1));
}

} // namespace
