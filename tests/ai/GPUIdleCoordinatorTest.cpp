/*
 * Drives the coordinator that unloads Ollama models when the app has been idle, against two fake
 * servers, `lan` and `local`, and a clock moved by hand. A pass comes after 30 seconds of clock
 * time; if no work is running and the idle time is over, it asks the servers for their loaded
 * models and posts an unload for them. The HTTP traffic needs the event loop, so the tests first
 * advance the clock and then process events until the quiet state is reached. The quiet state is
 * kept both in the coordinator and as a stored flag, and the tests check that the two agree.
 */
#include "OllamaServers.h"

#include "platform/NotificationHub.h"
#include "services/ai/GPUComputePolicy.h"
#include "services/ai/GPUIdleCoordinator.h"
#include "services/ai/OllamaGPUUnload.h"
#include "services/engine/AgentEngine.h"
#include "services/jobs/AgentTaskManager.h"
#include "support/EventLoopWait.h"
#include "support/TestClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>

using namespace std::chrono_literals;

namespace {

const QByteArray kUnloadBody = R"({"keep_alive":0,"model":"%1","prompt":""})";

class GPUIdleCoordinatorTest : public OllamaServersFixture {
protected:
    void SetUp() override
    {
        OllamaServersFixture::SetUp();
        lan.setReply("GET", "/api/ps",
                     FakeHttpServer::json(R"({"models": [{"name": "qwen3:14b"}, {"name": "llama3.2"}]})"));
        lan.setReply("POST", "/api/generate", FakeHttpServer::json("{}"));
        // This machine's server refuses the first unload path and accepts the second.
        local.setReply("GET", "/api/ps", FakeHttpServer::json(R"({"models": [{"name": "phi4"}]})"));
        local.setReply("POST", "/api/generate", FakeHttpServer::json(R"({"error":"nope"})", 500));
        local.setReply("POST", "/api/chat", FakeHttpServer::json("{}"));
    }

    // An empty prompt with keep_alive 0 is Ollama's way to drop a model from memory. The same body
    // is expected on /api/generate and on /api/chat.
    static QJsonObject unloadBody(const char* model)
    {
        return QJsonObject{{"model", model}, {"prompt", ""}, {"keep_alive", 0}};
    }

    // Reads the stored flag that GPUComputePolicy uses for its options, not the coordinator's own
    // state, so both sides of a change can be checked.
    bool quietFlag() const
    {
        return UserDefaults::standard().boolOr(GPUComputePolicy::Keys::gpuIsQuietIdle, false);
    }

    // Declared before the engine and the coordinator, so the test clock is in place when they are
    // built and is removed after they are destroyed.
    TestClock::Scope time;
    AgentEngine engine;
    GPUIdleCoordinator coordinator;
};

} // namespace

TEST_F(GPUIdleCoordinatorTest, FirstPassAfterStartUnloadsEveryLoadedModel)
{
    coordinator.start([this] { return engine.runs().hasRunningWork(); });
    // 29 seconds and then 1 more show that the first pass comes at 30 seconds and not earlier.
    time.clock().advance(29s);
    EXPECT_TRUE(lan.requests().isEmpty());
    time.clock().advance(1s);
    ASSERT_TRUE(processEventsUntil([&] { return coordinator.isQuietIdle(); }));

    const auto lanUnloads = lan.requests("POST", "/api/generate");
    ASSERT_EQ(lanUnloads.size(), 2);
    EXPECT_EQ(bodyOf(lanUnloads[0]), unloadBody("qwen3:14b"));
    EXPECT_EQ(bodyOf(lanUnloads[1]), unloadBody("llama3.2"));
    EXPECT_EQ(lanUnloads[0].header("Content-Type"), "application/json");
    // The second path is a fallback: `lan` accepted /api/generate, so nothing went to /api/chat,
    // whereas `local` answered 500 and got its phi4 unload there.
    EXPECT_TRUE(lan.requests("POST", "/api/chat").isEmpty());
    ASSERT_EQ(local.requests("POST", "/api/chat").size(), 1);
    EXPECT_EQ(bodyOf(local.requests("POST", "/api/chat")[0]), unloadBody("phi4"));

    EXPECT_EQ(coordinator.lastQuietSummary(),
              QStringLiteral("2 model(s) @ 127.0.0.2 · 1 model(s) @ 127.0.0.1"));
    EXPECT_TRUE(quietFlag());
    EXPECT_EQ(coordinator.displayStatus(),
              QStringLiteral("GPUs quiet · 2 model(s) @ 127.0.0.2 · 1 model(s) @ 127.0.0.1"));

    // Quiet: later passes send nothing.
    lan.clearRequests();
    time.clock().advance(60s);
    QCoreApplication::processEvents();
    EXPECT_TRUE(lan.requests().isEmpty());

    // Activity ends the quiet state at once, without waiting for a pass, and clears the summary
    // and the stored flag with it.
    coordinator.recordActivity("chat");
    EXPECT_FALSE(coordinator.isQuietIdle());
    EXPECT_EQ(coordinator.lastQuietSummary(), QString());
    EXPECT_FALSE(quietFlag());
}

TEST_F(GPUIdleCoordinatorTest, BusyEngineKeepsTheModelsLoaded)
{
    coordinator.start([this] { return engine.runs().hasRunningWork(); });
    // Two sources of work are tried in turn for 90 seconds each, time enough for three passes:
    // first the running status line alone, then a running task alone.
    engine.runStatusLine().setRunning(true);
    time.clock().advance(90s);
    engine.runStatusLine().setRunning(false);
    AgentTaskManager::ManagedTask worker;
    worker.id = QUuid::createUuid();
    worker.title = QStringLiteral("worker");
    worker.status = DerozuTaskRunStatus::running;
    // A finished task in the list must not count as work, which is why runningCount() stays at 1.
    AgentTaskManager::ManagedTask old;
    old.id = QUuid::createUuid();
    old.title = QStringLiteral("old");
    old.status = DerozuTaskRunStatus::done;
    engine.taskManager().setTasks({worker, old});
    EXPECT_EQ(engine.taskManager().runningCount(), 1);
    time.clock().advance(90s);
    // Gives a wrongly started unload the chance to send its request before the check that nothing
    // arrived.
    QCoreApplication::processEvents();
    EXPECT_TRUE(lan.requests().isEmpty());
    EXPECT_FALSE(coordinator.isQuietIdle());

    engine.taskManager().setTasks({});
    time.clock().advance(30s);
    EXPECT_TRUE(processEventsUntil([&] { return coordinator.isQuietIdle(); }));
}

TEST_F(GPUIdleCoordinatorTest, ActivityNotificationPostponesTheUnload)
{
    UserDefaults::standard().setInteger("duzive.gpuIdleMinutes", 5);
    coordinator.start();
    // Before the first activity there is no idle time to wait out, so the status already announces
    // the release although five minutes are configured.
    EXPECT_EQ(coordinator.displayStatus(), QStringLiteral("Releasing GPU…"));
    NotificationHub::shared().post(GPUIdleCoordinator::activityNotification);
    // The notification takes effect through the event loop, so the status is polled until it
    // changes.
    ASSERT_TRUE(processEventsUntil([&] { return coordinator.displayStatus().startsWith("Active"); }));
    EXPECT_EQ(coordinator.displayStatus(), QStringLiteral("Active · quiet in 5m 0s"));
    // Five minutes are 300 seconds: after 299 the countdown shows 0m 1s, and the next second ends
    // it.
    time.clock().advance(299s);
    QCoreApplication::processEvents();
    EXPECT_EQ(coordinator.displayStatus(), QStringLiteral("Active · quiet in 0m 1s"));
    EXPECT_TRUE(lan.requests().isEmpty());
    time.clock().advance(1s);
    EXPECT_EQ(coordinator.displayStatus(), QStringLiteral("Releasing GPU…"));
    EXPECT_TRUE(processEventsUntil([&] { return coordinator.isQuietIdle(); }));
}

TEST_F(GPUIdleCoordinatorTest, QuietModeOffLeavesTheQuietStateButEnterQuietNowStillUnloads)
{
    UserDefaults::standard().setBool(GPUComputePolicy::Keys::gpuQuietWhenIdle, false);
    coordinator.start([this] { return engine.runs().hasRunningWork(); });
    EXPECT_EQ(coordinator.displayStatus(), QStringLiteral("Idle quiet mode off"));
    time.clock().advance(60s);
    QCoreApplication::processEvents();
    EXPECT_TRUE(lan.requests().isEmpty());

    // A direct request ignores the switched-off setting and unloads anyway.
    coordinator.enterQuietNow();
    ASSERT_TRUE(processEventsUntil([&] { return coordinator.isQuietIdle(); }));
    EXPECT_TRUE(quietFlag());
    // The next pass finds quiet mode off and leaves the quiet state again, so a forced unload
    // lasts until that pass.
    time.clock().advance(30s);
    EXPECT_FALSE(coordinator.isQuietIdle());
    EXPECT_FALSE(quietFlag());
}

TEST_F(GPUIdleCoordinatorTest, SecondForcedUnloadReportsNothingLoaded)
{
    coordinator.enterQuietNow();
    ASSERT_TRUE(processEventsUntil([&] { return coordinator.isQuietIdle(); }));
    lan.setReply("GET", "/api/ps", FakeHttpServer::json(R"({"models": []})"));
    // A server that fails to list its models is treated like one with none loaded; it does not
    // turn the summary into an error.
    local.setReply("GET", "/api/ps", FakeHttpServer::json("{}", 500));
    coordinator.enterQuietNow();
    // isQuietIdle() is already true from the first unload and would end the wait too early, so the
    // new summary is awaited.
    ASSERT_TRUE(processEventsUntil([&] { return coordinator.lastQuietSummary() == "No Ollama models were loaded"; }));
    EXPECT_EQ(coordinator.displayStatus(), QStringLiteral("GPUs quiet · No Ollama models were loaded"));
}

TEST_F(GPUIdleCoordinatorTest, RefusedUnloadsAreNotCounted)
{
    // Now `local` refuses both paths, 500 on the first and 404 on the second. The summary leaves
    // that server out entirely and does not list it with 0 models.
    local.setReply("POST", "/api/chat", FakeHttpServer::json("{}", 404));
    EXPECT_FALSE(OllamaGPUUnload::unload("phi4", local.baseUrl()));
    EXPECT_EQ(OllamaGPUUnload::unloadAll(), QStringLiteral("2 model(s) @ 127.0.0.2"));
}

TEST_F(GPUIdleCoordinatorTest, BlockingUnloadGivesUpAtItsTimeLimit)
{
    FakeHttpServer::Reply slow = FakeHttpServer::json(R"({"models": [{"name": "m"}]})");
    // The reply takes 800 ms, longer than the limit of 0.1 passed below, so the call returns its
    // timeout text instead of a partial summary.
    slow.delay = 800ms;
    lan.setReply("GET", "/api/ps", slow);
    EXPECT_EQ(OllamaGPUUnload::unloadAllBlocking(0.1), QStringLiteral("GPU unload timed out"));
    lan.setReply("GET", "/api/ps", FakeHttpServer::json(R"({"models": []})"));
    EXPECT_EQ(OllamaGPUUnload::unloadAllBlocking(5), QStringLiteral("1 model(s) @ 127.0.0.1"));
}
