#include "RoutingServers.h"

#include "platform/UserDefaults.h"
#include "services/foundation/StudioPreferences.h"
#include "services/foundation/StudioSettings.h"
#include "support/TestClock.h"

#include <QCoroTask>

using namespace std::chrono_literals;

namespace {

// A server of the user's own beside the presets' two: the profile that names it is what
// the registry keeps, resolves and tests, whatever the presets' servers offer.
class ChosenServerTest : public RoutingServersFixture {
protected:
    void SetUp() override
    {
        RoutingServersFixture::SetUp();
        setGateway(false);
        setOllama(QStringList{"qwen2.5-coder:7b", "qwen3:14b"});
        own.setReply("GET", "/api/tags", tags({"gemma-local:2b"}));
        chosen = profileOf("Gemma", AIProviderKind::ollama, "gemma-local:2b");
        chosen.baseURL = own.baseUrl();
        QList<ModelProfile> profiles = ModelProfile::allPresets();
        profiles.append(chosen);
        registry->setProfiles(profiles);
    }

    TestClock::Scope time;
    FakeHttpServer own{QStringLiteral("127.0.0.6")};
    ModelProfile chosen;
};

TEST_F(ChosenServerTest, ResolvingKeepsTheProfileOnItsOwnServer)
{
    EXPECT_EQ(QCoro::waitFor(registry->resolvedProfile(chosen)), chosen);

    // Without the model there, the first server of the chain with it or the fallback model
    // takes over, renamed to say so; the chosen server is asked first even so.
    own.setReply("GET", "/api/tags", tags({"llama3"}));
    const ModelProfile moved = QCoro::waitFor(registry->resolvedProfile(chosen));
    EXPECT_EQ(moved.baseURL, lan.baseUrl());
    EXPECT_EQ(moved.modelID, "qwen3:14b");
    EXPECT_EQ(moved.name, "Gemma → qwen3:14b");
    EXPECT_FALSE(own.requests("GET", "/api/tags").isEmpty());
}

TEST_F(ChosenServerTest, AvailabilityJudgesTheProfileByItsOwnServerAndSaysWhy)
{
    QSet<QUuid> online = QCoro::waitFor(cache->refresh(registry.get()));
    EXPECT_TRUE(online.contains(chosen.id));
    EXPECT_TRUE(online.contains(ModelProfile::composerFast().id));
    EXPECT_TRUE(cache->offlineReasons().isEmpty());

    // The presets' servers answering does not make a profile whose server lacks its model
    // online.
    own.setReply("GET", "/api/tags", tags({"llama3"}));
    time.clock().advance(10s);
    online = QCoro::waitFor(cache->refresh(registry.get()));
    EXPECT_FALSE(online.contains(chosen.id));
    EXPECT_EQ(cache->offlineReasons().value(chosen.id), own.baseUrl() + " does not list gemma-local:2b");

    own.setReply("GET", "/api/tags", FakeHttpServer::json("{}", 500));
    time.clock().advance(10s);
    QCoro::waitFor(cache->refresh(registry.get()));
    EXPECT_EQ(cache->offlineReasons().value(chosen.id), own.baseUrl() + " did not answer: Ollama HTTP 500");
}

// The picker's choice of a profile that names a server stays, online or not, and the
// automatic route is left as the user set it.
TEST_F(ChosenServerTest, ChoosingAProfileWithAServerKeepsTheChoice)
{
    StudioPreferences::shared().setAutoModelRoute(false);
    own.setReply("GET", "/api/tags", FakeHttpServer::json("{}", 500));
    EXPECT_EQ(QCoro::waitFor(registry->setActiveSafely(chosen.id)), chosen.id);
    EXPECT_EQ(registry->activeProfileID(), chosen.id);
    EXPECT_FALSE(StudioPreferences::shared().autoModelRoute());
}

// The choice made in the settings or the picker outlives the program: a fresh registry
// reading the same defaults has the same profile active, with the same server and model.
TEST_F(ChosenServerTest, TheChoiceSurvivesARestart)
{
    registry->setActive(chosen.id);
    registry->setAgentMode(AgentMode::fast);
    registry->save();

    ModelRegistry restarted;
    EXPECT_EQ(restarted.activeProfileID(), chosen.id);
    EXPECT_EQ(restarted.activeProfile(), chosen);
    EXPECT_EQ(restarted.agentMode(), AgentMode::fast);
    EXPECT_EQ(restarted.profileForTask(QStringLiteral("write notes.md with my list"), false), chosen);
    EXPECT_EQ(QCoro::waitFor(restarted.resolvedProfile(restarted.activeProfile())), chosen);
}

} // namespace
