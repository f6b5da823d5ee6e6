#include "engine/EngineFixture.h"

#include "platform/UserDefaults.h"
#include "platform/WorkPool.h"
#include "services/ai/AIEndpoints.h"
#include "services/engine/live/ConnectionLine.h"
#include "services/routing/ModelRegistry.h"
#include "support/FakeHttpServer.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QSemaphore>
#include <memory>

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
    EXPECT_EQ(ConnectionLine::connectionLineFor(QStringLiteral("OK — LAN x")),
              QStringLiteral("● Connected — tools run on this computer automatically"));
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
                    FakeHttpServer::json(R"({"models":[{"name":"llama3:latest"}]})"));
    streamTestPointOllamaAt(ollama.port());
    ModelRegistry registry;
    engine.bindRegistry(&registry); // starts a check of its own
    QCoro::waitFor(engine.connectionCheck().pingServer());
    EXPECT_EQ(engine.live().connectionLine(), QStringLiteral("● Connected — tools run on this computer automatically"));
    EXPECT_FALSE(ollama.requests(QStringLiteral("GET"), QStringLiteral("/api/tags")).isEmpty());

    // A closed port: the registry answers with its local-only text, which still begins
    // with "OK".
    streamTestPointOllamaAt(9);
    engine.connectionCheck().showLine(QString());
    QCoro::waitFor(engine.connectionCheck().pingServer());
    EXPECT_EQ(engine.live().connectionLine(), QStringLiteral("● Connected — tools run on this computer automatically"));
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
