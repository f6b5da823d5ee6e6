#include "engine/EngineFixture.h"
#include "services/routing/OllamaChainProbe.h"

#include "platform/UserDefaults.h"
#include "platform/WorkPool.h"
#include "services/ai/AIEndpoints.h"
#include "services/engine/live/ConnectionLine.h"
#include "services/routing/ModelRegistry.h"
#include "support/EventLoopWait.h"
#include "support/FakeHttpServer.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QSemaphore>
#include <chrono>
#include <memory>
#include <vector>

namespace {

class ConnectionCheckTest : public EngineFixture {
protected:
    static void deliverQueuedEvents()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};

TEST_F(ConnectionCheckTest, ConnectionLineFromTheStatusText)
{
    // A server that lists models is reachable; only a model's answer makes the line green.
    EXPECT_EQ(ConnectionLine::connectionLineFor(QStringLiteral("OK — LAN x")),
              QStringLiteral("○ LAN x reachable — no model has answered yet; tools run on this computer"));
    EXPECT_EQ(ConnectionLine::connectionLineFor(OllamaChainProbe::localOnlyText()),
              QStringLiteral("○ No model reachable — tools still run on this computer"));
    EXPECT_EQ(ConnectionLine::answeredLine("http://127.0.0.1:11434", "qwen2.5-coder:7b"),
              QStringLiteral("● http://127.0.0.1:11434 · qwen2.5-coder:7b"));
    EXPECT_EQ(ConnectionLine::answeredLine("", "gpt-4o"), QStringLiteral("● gpt-4o"));
    EXPECT_EQ(ConnectionLine::unansweredLine("timed out"), QStringLiteral("○ No model answered — timed out"));
    // Characters, not UTF-16 units, are counted.
    const QString failure = emoji(50) + QStringLiteral("x").repeated(100);
    EXPECT_EQ(ConnectionLine::connectionLineFor(failure),
              QStringLiteral("○ ") + emoji(50) + QStringLiteral("x").repeated(50));
    EXPECT_EQ(ConnectionLine::connectionLineFor(QStringLiteral("ok lowercase")), QStringLiteral("○ ok lowercase"));
}

// The registry's endpoints all point at `port` on this machine.
void streamTestPointOllamaAt(int port)
{
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setString(QLatin1String(AIClient::EndpointKeys::lanHost), QStringLiteral("127.0.0.1"));
    defaults.setInteger(QLatin1String(AIClient::EndpointKeys::lanOllamaPort), port);
    defaults.setInteger(QLatin1String(AIClient::EndpointKeys::localOllamaPort), port);
    defaults.setString(QLatin1String(AIClient::EndpointKeys::publicChatBase), QStringLiteral("http://127.0.0.1:9"));
    AIClient::installPresetEndpoints();
}

TEST_F(ConnectionCheckTest, PingServerSetsTheConnectionLineOnlyWithARegistry)
{
    engine.connectionCheck().showLine(QStringLiteral("before"));
    QCoro::waitFor(engine.connectionCheck().pingServer());
    EXPECT_EQ(engine.live().connectionLine(), QStringLiteral("before"));

    FakeHttpServer ollama;
    ollama.setReply(QStringLiteral("GET"), QStringLiteral("/api/tags"),
                    FakeHttpServer::json(R"({"models":[{"name":"llama3:latest"},{"name":"qwen3:14b"}]})"));
    streamTestPointOllamaAt(ollama.port());
    ModelRegistry registry;
    engine.bindRegistry(&registry); // starts a check of its own
    QCoro::waitFor(engine.connectionCheck().pingServer());
    // The active preset's own server, with its model first.
    EXPECT_EQ(engine.live().connectionLine(), "○ LAN " + ollama.baseUrl()
                                                  + " (qwen3:14b, llama3:latest) reachable — no model has answered yet; "
                                                    "tools run on this computer");
    EXPECT_FALSE(ollama.requests(QStringLiteral("GET"), QStringLiteral("/api/tags")).isEmpty());

    // Once a model answered, a test that finds the server still listing models keeps
    // the answer's line.
    engine.connectionCheck().showLine(ConnectionLine::answeredLine(ollama.baseUrl(), "llama3:latest"));
    QCoro::waitFor(engine.connectionCheck().pingServer());
    EXPECT_EQ(engine.live().connectionLine(), "● " + ollama.baseUrl() + " · llama3:latest");

    // A closed port: the test names the profile's server that did not answer, which is
    // no model, and replaces even an answer's line.
    streamTestPointOllamaAt(9);
    registry.setProfiles(ModelProfile::allPresets());
    QCoro::waitFor(engine.connectionCheck().pingServer());
    EXPECT_TRUE(engine.live().connectionLine().startsWith(
        QStringLiteral("○ ❌ http://127.0.0.1:9 did not answer: cannot connect to server · meanwhile OK — local tools")))
        << engine.live().connectionLine().toStdString();
}

// A server started after DUZIVE: the line that said it did not answer is tested again
// until it does, and the tests stop once it lists its models.
TEST_F(ConnectionCheckTest, ANoServerLineIsTestedAgainUntilTheServerAnswers)
{
    int port = 0;
    {
        const FakeHttpServer probe;
        port = probe.port();
    }
    streamTestPointOllamaAt(port);
    ModelRegistry registry;
    engine.bindRegistry(&registry);
    std::vector<QCoro::Task<void>> retries;
    engine.connectionCheck().setRetry(
        [&] { retries.push_back(engine.connectionCheck().pingServer()); }, std::chrono::milliseconds(20));
    QCoro::waitFor(engine.connectionCheck().pingServer());
    ASSERT_TRUE(engine.live().connectionLine().contains(QStringLiteral("did not answer")))
        << engine.live().connectionLine().toStdString();

    FakeHttpServer ollama(QStringLiteral("127.0.0.1"), port);
    ollama.setReply(QStringLiteral("GET"), QStringLiteral("/api/tags"),
                    FakeHttpServer::json(R"({"models":[{"name":"qwen3:14b"}]})"));
    ASSERT_TRUE(processEventsUntil(
        [&] { return engine.live().connectionLine().contains(QStringLiteral("reachable")); }))
        << engine.live().connectionLine().toStdString();
    const std::size_t tests = retries.size();
    // Well past the retry time, no further test starts.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    processEventsUntil([&] { return std::chrono::steady_clock::now() > until; });
    EXPECT_EQ(retries.size(), tests);
}

TEST_F(ConnectionCheckTest, PingOutlivedByNeitherEngineNorRegistry)
{
    streamTestPointOllamaAt(9);
    // Every worker waits until both owners are gone, so the checks are surely still in
    // flight then (a refused port would otherwise answer before the reset).
    QSemaphore ownersGone;
    const int workers = WorkPool::pool()->maxThreadCount();
    for (int i = 0; i < workers; ++i)
        WorkPool::run([&ownersGone] { ownersGone.acquire(); });
    auto registry = std::make_unique<ModelRegistry>();
    auto doomed = std::make_unique<AgentEngine>();
    doomed->bindRegistry(registry.get());
    doomed.reset(); // the check in flight must not touch it
    engine.bindRegistry(registry.get());
    registry.reset(); // nor this one
    ownersGone.release(workers);
    WorkPool::pool()->waitForDone();
    deliverQueuedEvents();
    EXPECT_EQ(engine.live().connectionLine(), QString());
}

} // namespace
