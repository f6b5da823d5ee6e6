/*
 * Checks how one model step moves from one profile to the next when a model is held up or fails,
 * and how its route notes reach the engine. The primary profile points at a server that replies
 * far too late, while a second server answers at once. A test clock passes the step time-out
 * without real waiting. Route notes are posted to the main loop, so the tests turn the event loop
 * before they read the thought log.
 */
#include "routing/RoutingServers.h"

#include "platform/WorkPool.h"
#include "services/ai/AgentStepTimeout.h"
#include "services/engine/AgentEngine.h"
#include "services/engine/loop/AgentLoop.h"
#include "services/engine/loop/ModelStepCaller.h"
#include "services/foundation/StudioPreferences.h"
#include "support/EventLoopWait.h"
#include "support/FakeModelProviders.h"
#include "support/TestClock.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The calls below also pass the user's text, "Say hello", as a separate argument.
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
        // The delay is longer than the 2-second step time-out and than the 30 seconds the first
        // test allows, so a client that waited for this reply would fail that test.
        held.setReply("POST", "/api/chat", FakeModelProviders::ollamaChat("too late", 60s));
        // The server has to list the model that the preset profile asks for; the first test finds
        // this name in the request's body.
        local.setReply("GET", "/api/tags", tags({"qwen3:14b"}));
        local.setReply("POST", "/api/chat", FakeModelProviders::ollamaChat("from the team"));
        slow = profileOf("Slow Box", AIProviderKind::ollama, "slow-model");
        slow.baseURL = held.baseUrl();
        // Candidates are tried in this order, the slow profile first and the preset second. The
        // expected fallback thoughts depend on it.
        registry->setProfiles({slow, ModelProfile::composerFast()});
        // The primary is the profile the user chose: no other is asked for it.
        registry->setActiveProfileID(slow.id);
        localStepTimeoutSeconds.set(2);
        engine = std::make_unique<AgentEngine>();
        engine->bindRegistry(registry.get());
        // The preferences object is shared by the whole process, so a test's change would reach
        // later tests. The value is saved here and put back in TearDown.
        usedAllModels = StudioPreferences::shared().useAllModelsEnabled();
    }

    void TearDown() override
    {
        StudioPreferences::shared().setUseAllModelsEnabled(usedAllModels);
        // The engine was given a raw pointer to the base fixture's registry, so it has to go
        // before the base fixture is torn down.
        engine.reset();
        RoutingServersFixture::TearDown();
    }

    // Runs one step with the primary's chat request held until the test clock passes
    // the step time-out, and returns how it ended.
    ModelStepOutcome stepPastHeldPrimary()
    {
        const double timeout = stepTimeoutSeconds(AgentMode::fast);
        // The task starts at once and stays suspended on the held request while the lines below
        // drive the server and the clock.
        QCoro::Task<ModelStepOutcome> step
            = engine->agentLoop().modelStep().callModelWithAllModelsFallback(slow, AgentMode::fast, kStepConversation, timeout, "Say hello");
        // The request has to reach the server before the clock moves, so that the time-out hits a
        // request in flight and not one still to be sent.
        processEventsUntil([&] { return !held.requests("POST", "/api/chat").isEmpty(); });
        EXPECT_EQ(held.requests("POST", "/api/chat").size(), 1);
        // With the setting of 2 seconds this is 2 * 1000 = 2000 ms.
        time.clock().advance(std::chrono::milliseconds(qint64(timeout * 1000)));
        // A QCoro task can be moved but not copied, hence the move.
        return QCoro::waitFor(std::move(step));
    }

    QStringList routeThoughts() const
    {
        QStringList texts;
        for (const AgentThoughtEntry& entry : engine->live().thoughtLog()) {
            // Other phases write to the same log. Without this filter their thoughts would mix
            // with the route notes.
            if (entry.phase == AgentThoughtPhase::route)
                texts.append(entry.text);
        }
        return texts;
    }

    // It has a loopback address of its own, so the base URL in a result tells which server
    // answered.
    FakeHttpServer held{QStringLiteral("127.0.0.5")};
    // As a member, the test clock is in place before SetUp makes the engine and lasts until after
    // TearDown has destroyed it.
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

    // The assertion stops the test here on another outcome; std::get would throw on it.
    ASSERT_TRUE(std::holds_alternative<AIChatResult>(outcome));
    EXPECT_EQ(std::get<AIChatResult>(outcome).content, "from the team");
    // The content alone could come from any route. The address shows that the second server gave
    // it.
    EXPECT_EQ(std::get<AIChatResult>(outcome).connectedVia, local.baseUrl());
    // The held request was given up, not waited out, and never sent again.
    EXPECT_LT(elapsed.elapsed(), 30'000);
    EXPECT_EQ(held.requests("POST", "/api/chat").size(), 1);
    ASSERT_EQ(local.requests("POST", "/api/chat").size(), 1);
    // The request has to carry the second profile's model. Sending the conversation on with
    // "slow-model" would ask this server for a model it does not list.
    EXPECT_EQ(FakeModelProviders::bodyOf(local.requests("POST", "/api/chat").first())["model"], "qwen3:14b");
    // The fallback thought may still be queued for the main loop when the step returns.
    QCoreApplication::processEvents();
    EXPECT_TRUE(routeThoughts().contains("Use All Models — Slow Box unavailable, trying next…"));
}

TEST_F(AgentEngineModelStepTest, OneCandidateGivesItsOwnOutcomeAndNoFallbackThought)
{
    // "Use All Models" off: the primary alone.
    StudioPreferences::shared().setUseAllModelsEnabled(false);
    const ModelStepOutcome timedOut = stepPastHeldPrimary();
    EXPECT_TRUE(std::holds_alternative<StepTimeoutError>(timedOut));
    // This server would have answered, so an empty list shows that the setting kept the step from
    // asking it.
    EXPECT_TRUE(local.requests("POST", "/api/chat").isEmpty());

    // A stopped step is the client's cancellation, not a time-out.
    CancelToken stop;
    // The token is cancelled before the call, so the step ends without any move of the clock.
    stop.cancel();
    const ModelStepOutcome stopped = QCoro::waitFor(
        engine->agentLoop().modelStep().callModelWithAllModelsFallback(slow, AgentMode::fast, kStepConversation, 5, "Say hello", stop));
    ASSERT_TRUE(std::holds_alternative<AIClientError>(stopped));
    // Callers can tell a stop by the user from a slow model: the first is a client error with
    // isCancelled, the second a StepTimeoutError.
    EXPECT_TRUE(std::get<AIClientError>(stopped).isCancelled());

    QCoreApplication::processEvents();
    // The log holds the thoughts of both steps, the timed-out one and the stopped one, so this
    // loop checks them together.
    for (const QString& thought : routeThoughts())
        EXPECT_FALSE(thought.startsWith("Use All Models")) << thought.toStdString();
}

TEST_F(AgentEngineModelStepTest, EveryCandidateFailingGivesTheLastErrorAfterAThoughtEach)
{
    StudioPreferences::shared().setUseAllModelsEnabled(true);
    // These replies replace the ones from SetUp. They come at once, so the 5-second limit plays no
    // part and the clock is left alone.
    held.setReply("POST", "/api/chat", FakeModelProviders::errorReply(500, "held broke"));
    local.setReply("POST", "/api/chat", FakeModelProviders::errorReply(500, "local broke"));

    const ModelStepOutcome outcome = QCoro::waitFor(
        engine->agentLoop().modelStep().callModelWithAllModelsFallback(slow, AgentMode::fast, kStepConversation, 5, "Say hello"));

    ASSERT_TRUE(std::holds_alternative<AIClientError>(outcome));
    EXPECT_TRUE(std::get<AIClientError>(outcome).description.startsWith("All AI endpoints failed"));
    QCoreApplication::processEvents();
    // Each failed candidate writes a thought, the last one included, so two candidates give two
    // lines in the order of the profiles.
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

TEST_F(AgentEngineModelStepTest, RouteLoggerDropsKeyTextsAndAnythingAfterTheEngineIsGone)
{
    struct Case {
        const char* text;
        bool shown;
    };
    // A text about a bad key is dropped whatever its case or provider, and the other route texts
    // pass. The emoji checks that characters outside the basic plane arrive unchanged.
    const Case cases[] = {
        {"Connected via http://127.0.0.2:11434 · qwen3:14b", true},
        {"Frontier key rejected — fix API key in Settings → Models", false},
        {"Legacy 8443 skipped — INVALID KEY", false},
        {"gateway: HTTP 401 Unauthorized", false},
        {"Trying Ollama 😀 at http://127.0.0.1…", true},
    };
    // The callback is taken once and used for all the cases, then kept beyond the life of the
    // engine.
    const AITextCallback logger = engine->agentLoop().modelStep().aiRouteLogger();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        // The cases share one engine, so its lists grow. Comparing with the sizes before the call
        // shows what this one text added.
        const qsizetype thoughts = engine->live().thoughtLog().size();
        const qsizetype thinking = engine->live().thinkingLines().size();
        const qsizetype chat = engine->live().messages().size();
        // Called from a worker thread, as the model client does.
        WorkPool::run([logger, text] { logger(text); }).waitForFinished();
        EXPECT_EQ(engine->live().thoughtLog().size(), thoughts); // nothing before the main loop turns
        // Now the posted call runs on the main thread and adds the text to the thoughts, the
        // thinking lines and the chat, or to none of them.
        QCoreApplication::processEvents();
        EXPECT_EQ(engine->live().thoughtLog().size(), thoughts + (c.shown ? 1 : 0));
        EXPECT_EQ(engine->live().thinkingLines().size(), thinking + (c.shown ? 1 : 0));
        EXPECT_EQ(engine->live().messages().size(), chat + (c.shown ? 1 : 0));
        if (c.shown) {
            EXPECT_EQ(engine->live().thoughtLog().last().text, text);
            EXPECT_EQ(engine->live().messages().last().text, "↪ " + text);
        }
    }

    // A route posted before the engine went away, and one after, reach nothing.
    logger(QStringLiteral("Connected via late route"));
    // The engine goes before the event loop turns, so the first route is still queued at this
    // point and the second is logged when no engine is left.
    engine.reset();
    WorkPool::run([logger] { logger(QStringLiteral("Connected via later route")); }).waitForFinished();
    // This delivers what is still queued. The test has no expectation after it: a call that
    // touched the destroyed engine would show up as a crash or a memory error.
    QCoreApplication::processEvents();
}
