/*
 * Checks how one model step falls back from a profile whose server hangs or fails to the next one.
 * A step runs as a coroutine against two fake servers; for a time-out, the test clock is moved
 * once the held request has arrived. The outcome is a reply, a time-out or a client error, the
 * servers' request lists show who was asked, and the route thoughts show what was reported.
 * Fallback depends on the shared use-all-models preference, which the fixture saves and puts back.
 */
#include "routing/RoutingServers.h"

#include "platform/WorkPool.h"
#include "services/ai/AgentStepTimeout.h"
#include "services/engine/AgentEngine.h"
#include "services/foundation/StudioPreferences.h"
#include "support/FakeModelProviders.h"
#include "support/TestClock.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

const AIMessages kStepConversation{{{"role", "system"}, {"content", "You are the agent."}},
                                   {{"role", "user"}, {"content", "Say hello"}}};

// Two model servers that no other route reaches first (the local-network host lists no
// model): the primary profile's own server holds every chat request far past the step
// time-out; this machine's server, where the coding team's preset model is, answers.
class AgentEngineModelStepTest : public RoutingServersFixture {
protected:
    void SetUp() override
    {
        RoutingServersFixture::SetUp();
        setGateway(false);
        held.setReply("GET", "/api/tags", tags({"slow-model"}));
        // The 60 seconds are far longer than a test should take, so this reply coming back would
        // mean that the time-out had failed.
        held.setReply("POST", "/api/chat", FakeModelProviders::ollamaChat("too late", 60s));
        local.setReply("GET", "/api/tags", tags({"qwen3:14b"}));
        local.setReply("POST", "/api/chat", FakeModelProviders::ollamaChat("from the team"));
        slow = profileOf("Slow Box", AIProviderKind::ollama, "slow-model");
        slow.baseURL = held.baseUrl();
        registry->setProfiles({slow, ModelProfile::composerFast()});
        localStepTimeoutSeconds.set(2);
        engine = std::make_unique<AgentEngine>();
        engine->bindRegistry(registry.get());
        // Kept before a test changes it, since the preference object is shared and would carry the
        // change into later tests.
        usedAllModels = StudioPreferences::shared().useAllModelsEnabled();
    }

    void TearDown() override
    {
        StudioPreferences::shared().setUseAllModelsEnabled(usedAllModels);
        // The engine holds a plain pointer to the registry of the base fixture, so it has to go
        // before the base tears down.
        engine.reset();
        RoutingServersFixture::TearDown();
    }

    // Runs one step with the primary's chat request held until the test clock passes
    // the step time-out, and returns how it ended.
    ModelStepOutcome stepPastHeldPrimary()
    {
        // Asked for once and used for both the step and the clock, so the clock moves by the
        // step's own limit.
        const double timeout = stepTimeoutSeconds(AgentMode::fast);
        QCoro::Task<ModelStepOutcome> step
            = engine->callModelWithAllModelsFallback(slow, AgentMode::fast, kStepConversation, timeout, "Say hello");
        QElapsedTimer waited;
        waited.start();
        // The clock may not move before the request is out, or the step could time out with
        // nothing sent. The loop waits by real time, about 10 seconds at most, and processing
        // events lets the coroutine get on.
        while (held.requests("POST", "/api/chat").isEmpty() && waited.elapsed() < 10'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(held.requests("POST", "/api/chat").size(), 1);
        time.clock().advance(std::chrono::milliseconds(qint64(timeout * 1000)));
        return QCoro::waitFor(std::move(step));
    }

    QStringList routeThoughts() const
    {
        QStringList texts;
        for (const AgentThoughtEntry& entry : engine->live().thoughtLog()) {
            if (entry.phase == AgentThoughtPhase::route)
                texts.append(entry.text);
        }
        return texts;
    }

    // A second loopback host keeps this server apart from local, so each request list belongs to
    // one server.
    FakeHttpServer held{QStringLiteral("127.0.0.5")};
    TestClock::Scope time;
    ModelProfile slow;
    std::unique_ptr<AgentEngine> engine;
    bool usedAllModels = false;
};

} // namespace

TEST_F(AgentEngineModelStepTest, HeldRequestIsClosedAtTheTimeOutAndTheNextUsableProfileAnswers)
{
    StudioPreferences::shared().setUseAllModelsEnabled(true);
    QElapsedTimer elapsed;
    elapsed.start();

    const ModelStepOutcome outcome = stepPastHeldPrimary();

    ASSERT_TRUE(std::holds_alternative<AIChatResult>(outcome));
    EXPECT_EQ(std::get<AIChatResult>(outcome).content, "from the team");
    EXPECT_EQ(std::get<AIChatResult>(outcome).connectedVia, local.baseUrl());
    // The held request was given up, not waited out, and never sent again.
    EXPECT_LT(elapsed.elapsed(), 30'000);
    EXPECT_EQ(held.requests("POST", "/api/chat").size(), 1);
    ASSERT_EQ(local.requests("POST", "/api/chat").size(), 1);
    EXPECT_EQ(FakeModelProviders::bodyOf(local.requests("POST", "/api/chat").first())["model"], "qwen3:14b");
    // Lets pending events run first, so that thoughts delivered through the event loop are in the
    // log when it is read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(routeThoughts().contains("Use All Models — Slow Box unavailable, trying next…"));
}

TEST_F(AgentEngineModelStepTest, OneCandidateGivesItsOwnOutcomeAndNoFallbackThought)
{
    // "Use All Models" off: the primary alone.
    StudioPreferences::shared().setUseAllModelsEnabled(false);
    const ModelStepOutcome timedOut = stepPastHeldPrimary();
    EXPECT_TRUE(std::holds_alternative<StepTimeoutError>(timedOut));
    // The local server would have answered, so an empty list shows that it was not tried.
    EXPECT_TRUE(local.requests("POST", "/api/chat").isEmpty());

    // A stopped step is the client's cancellation, not a time-out.
    CancelToken stop;
    // Cancelled before the call, and the clock is not moved, so a time-out cannot be the cause.
    stop.cancel();
    const ModelStepOutcome stopped = QCoro::waitFor(
        engine->callModelWithAllModelsFallback(slow, AgentMode::fast, kStepConversation, 5, "Say hello", stop));
    ASSERT_TRUE(std::holds_alternative<AIClientError>(stopped));
    EXPECT_TRUE(std::get<AIClientError>(stopped).isCancelled());

    QCoreApplication::processEvents();
    for (const QString& thought : routeThoughts())
        EXPECT_FALSE(thought.startsWith("Use All Models")) << thought.toStdString();
}

TEST_F(AgentEngineModelStepTest, EveryCandidateFailingGivesTheLastErrorAfterAThoughtEach)
{
    StudioPreferences::shared().setUseAllModelsEnabled(true);
    // These replace the replies from SetUp before the step starts, so both servers fail without
    // any move of the clock.
    held.setReply("POST", "/api/chat", FakeModelProviders::errorReply(500, "held broke"));
    local.setReply("POST", "/api/chat", FakeModelProviders::errorReply(500, "local broke"));

    const ModelStepOutcome outcome = QCoro::waitFor(
        engine->callModelWithAllModelsFallback(slow, AgentMode::fast, kStepConversation, 5, "Say hello"));

    ASSERT_TRUE(std::holds_alternative<AIClientError>(outcome));
    EXPECT_TRUE(std::get<AIClientError>(outcome).description.startsWith("All AI endpoints failed"));
    QCoreApplication::processEvents();
    // The last candidate gets its thought too, although no profile follows it. Comparing the whole
    // list also fixes the order and the number.
    const QStringList expected{"Use All Models — Slow Box unavailable, trying next…",
                               "Use All Models — " + ModelProfile::composerFast().name
                                   + " unavailable, trying next…"};
    QStringList fallbacks;
    for (const QString& thought : routeThoughts()) {
        if (thought.startsWith("Use All Models"))
            fallbacks.append(thought);
    }
    EXPECT_EQ(fallbacks, expected);
}

