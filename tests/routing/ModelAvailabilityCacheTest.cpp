#include "RoutingServers.h"

#include "services/foundation/StudioPreferences.h"
#include "services/foundation/StudioSettings.h"
#include "services/routing/AllModelsOrchestrator.h"
#include "support/TestClock.h"

#include <QCoroTask>
#include <QSignalSpy>

using namespace std::chrono_literals;

namespace {

class ModelAvailabilityCacheTest : public RoutingServersFixture {
protected:
    QSet<QUuid> refresh() { return QCoro::waitFor(cache->refresh(registry.get())); }

    TestClock::Scope time;
};

} // namespace

TEST_F(ModelAvailabilityCacheTest, EachProviderIsJudgedByItsOwnRule)
{
    openAI.setReply("GET", "/full/v1/models", FakeModelProviders::openAIModels({"gpt-4o"}));
    openAI.setReply("GET", "/empty/v1/models", FakeModelProviders::openAIModels({}));

    ModelProfile anthropicKey = profileOf("Claude", AIProviderKind::anthropic, "claude");
    anthropicKey.apiKey = QStringLiteral("sk-ant");
    const ModelProfile anthropicNoKey = profileOf("Claude, no key", AIProviderKind::anthropic, "claude");
    const ModelProfile openAINoKey = profileOf("OpenAI, no key", AIProviderKind::openAICompatible, "gpt-4o");
    ModelProfile openAIListing = profileOf("OpenAI", AIProviderKind::openAICompatible, "gpt-4o");
    openAIListing.baseURL = openAI.baseUrl() + "/full/v1";
    openAIListing.apiKey = QStringLiteral("sk-1");
    ModelProfile openAIEmpty = openAIListing;
    openAIEmpty.id = QUuid::createUuid();
    openAIEmpty.baseURL = openAI.baseUrl() + "/empty/v1";
    const ModelProfile ollamaListed = profileOf("Listed", AIProviderKind::ollama, "llama3");
    const ModelProfile ollamaPlain = profileOf("Unlisted", AIProviderKind::ollama, "mistral:7b");
    ModelProfile ollamaSmart = ollamaPlain;
    ollamaSmart.id = QUuid::createUuid();
    ollamaSmart.smartRoute = true;
    ModelProfile ollamaSmartKey = ollamaSmart;
    ollamaSmartKey.id = QUuid::createUuid();
    ollamaSmartKey.fallbackApiKey = QStringLiteral("sk-2");
    registry->setProfiles({anthropicKey, anthropicNoKey, openAINoKey, openAIListing, openAIEmpty, ollamaListed,
                           ollamaPlain, ollamaSmart, ollamaSmartKey});

    struct Case {
        const char* label;
        bool gatewayUp;
        std::optional<QStringList> ollama;
        QSet<QUuid> expected;
    };
    const Case cases[] = {
        {"everything up", true, QStringList{"llama3:latest"},
         {anthropicKey.id, openAINoKey.id, openAIListing.id, openAIEmpty.id, ollamaListed.id, ollamaPlain.id,
          ollamaSmart.id, ollamaSmartKey.id}},
        {"only Ollama", false, QStringList{"llama3:latest"},
         {anthropicKey.id, openAIListing.id, ollamaListed.id, ollamaPlain.id, ollamaSmart.id, ollamaSmartKey.id}},
        // The list of the earlier refresh is not kept.
        {"only the gateway", true, std::nullopt,
         {anthropicKey.id, openAINoKey.id, openAIListing.id, openAIEmpty.id, ollamaSmart.id, ollamaSmartKey.id}},
        {"nothing but keys", false, std::nullopt, {anthropicKey.id, openAIListing.id, ollamaSmartKey.id}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        setGateway(c.gatewayUp);
        setOllama(c.ollama);
        time.clock().advance(10s);
        EXPECT_EQ(refresh(), c.expected);
        EXPECT_EQ(cache->onlineProfileIDs(), c.expected);
        EXPECT_FALSE(cache->isRefreshing());
    }
}

TEST_F(ModelAvailabilityCacheTest, AnAnswerWithSomethingOnlineIsReusedForEightSeconds)
{
    setGateway(false);
    setOllama(QStringList{"qwen3:14b"});
    QSignalSpy refreshing(cache.get(), &ModelAvailabilityCache::isRefreshingChanged);
    const QSet<QUuid> first = refresh();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(refreshing.count(), 2);
    const qsizetype asked = lan.requests().size();

    setOllama(std::nullopt);
    time.clock().advance(3s);
    EXPECT_EQ(refresh(), first);
    EXPECT_EQ(cache->onlineProfileIDs(), first);
    EXPECT_EQ(lan.requests().size(), asked);
    EXPECT_EQ(refreshing.count(), 2);

    time.clock().advance(5s); // 8 s after the first
    EXPECT_TRUE(refresh().isEmpty());
    EXPECT_GT(lan.requests().size(), asked);
}

TEST_F(ModelAvailabilityCacheTest, AnEmptyAnswerIsNeverReused)
{
    setGateway(false);
    setOllama(std::nullopt);
    registry->setProfiles({profileOf("Local", AIProviderKind::ollama, "llama3")});
    EXPECT_TRUE(refresh().isEmpty());
    const qsizetype asked = lan.requests().size();
    time.clock().advance(3s);
    EXPECT_TRUE(refresh().isEmpty());
    EXPECT_GT(lan.requests().size(), asked);
}

TEST_F(ModelAvailabilityCacheTest, FirstUsableProfilePrefersTheFastCoder)
{
    setGateway(false);
    setOllama(QStringList{"qwen3:14b"});
    ModelProfile offline = profileOf("Offline", AIProviderKind::anthropic, "claude");
    ModelProfile online = profileOf("Online", AIProviderKind::anthropic, "claude");
    online.apiKey = QStringLiteral("sk-ant");
    const ModelProfile composer = ModelProfile::composerFast();
    registry->setProfiles({offline, online, composer});
    EXPECT_EQ(QCoro::waitFor(cache->firstUsableProfile(registry.get())), composer);

    setOllama(std::nullopt);
    time.clock().advance(10s);
    ModelProfile composerOffline = composer;
    composerOffline.smartRoute = false;
    registry->setProfiles({offline, composerOffline, online});
    EXPECT_EQ(QCoro::waitFor(cache->firstUsableProfile(registry.get())), online);

    time.clock().advance(10s);
    registry->setProfiles({offline});
    EXPECT_EQ(QCoro::waitFor(cache->firstUsableProfile(registry.get())), std::nullopt);
}

TEST_F(ModelAvailabilityCacheTest, SafeActivationFallsBackToAnOnlineProfile)
{
    setGateway(false);
    setOllama(std::nullopt);
    StudioPreferences::shared().setAutoModelRoute(false);
    const ModelProfile offline = profileOf("Offline", AIProviderKind::anthropic, "claude");
    ModelProfile online = profileOf("Online", AIProviderKind::anthropic, "claude");
    online.apiKey = QStringLiteral("sk-ant");
    registry->setProfiles({offline, online});

    EXPECT_EQ(QCoro::waitFor(registry->setActiveSafely(offline.id)), online.id);
    EXPECT_EQ(registry->activeProfileID(), online.id);
    EXPECT_TRUE(StudioPreferences::shared().autoModelRoute());
    EXPECT_EQ(StudioSettings::autoModelRoute.stored(), true);

    // An online profile is taken as asked.
    ModelProfile second = online;
    second.id = QUuid::createUuid();
    registry->setProfiles({offline, online, second});
    time.clock().advance(10s);
    EXPECT_EQ(QCoro::waitFor(registry->setActiveSafely(second.id)), second.id);
    EXPECT_EQ(registry->activeProfileID(), second.id);
}

TEST_F(ModelAvailabilityCacheTest, UsableProfilesKeepOrderDropOfflineAndResolve)
{
    setGateway(false);
    lan.setReply("GET", "/api/tags", tags({"llama3"}));
    local.setReply("GET", "/api/tags", tags({"deepseek-r1:14b", "qwen3:14b"}));
    ModelProfile outsider = profileOf("Claude", AIProviderKind::anthropic, "claude");
    outsider.apiKey = QStringLiteral("sk-ant");
    ModelProfile opus = ModelProfile::opus48(); // both presets are listed on this machine's server only
    ModelProfile offline = profileOf("Offline", AIProviderKind::anthropic, "claude");
    const ModelProfile composer = ModelProfile::composerFast();
    registry->setProfiles({outsider, opus, offline, composer});

    const QList<ModelProfile> all =
        QCoro::waitFor(AllModelsOrchestrator::usableProfiles(registry->profiles(), registry.get(), false));
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0], outsider);
    EXPECT_EQ(all[1].id, opus.id);
    EXPECT_EQ(all[1].baseURL, local.baseUrl());
    EXPECT_EQ(all[2].baseURL, local.baseUrl());

    const QList<ModelProfile> team =
        QCoro::waitFor(AllModelsOrchestrator::usableProfiles(registry->profiles(), registry.get(), true));
    ASSERT_EQ(team.size(), 2);
    EXPECT_EQ(team[0].id, opus.id);
    EXPECT_EQ(team[1].id, composer.id);

    EXPECT_TRUE(QCoro::waitFor(AllModelsOrchestrator::isUsable(outsider, registry.get())));
    EXPECT_FALSE(QCoro::waitFor(AllModelsOrchestrator::isUsable(offline, registry.get())));
    EXPECT_TRUE(QCoro::waitFor(AllModelsOrchestrator::usableProfiles({}, registry.get(), false)).isEmpty());
}
