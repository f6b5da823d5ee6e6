#include "models/RecordJson.h"
#include "platform/SecretCache.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "services/foundation/StudioPreferences.h"
#include "services/foundation/StudioSettings.h"
#include "services/routing/ModelProfileKeys.h"
#include "services/routing/ModelRegistry.h"
#include "support/TestHome.h"

#include <QJsonDocument>
#include <QTest>

namespace {

class ModelRegistryTest : public TestHomeFixture {
protected:
    static UserDefaults& defaults() { return UserDefaults::standard(); }

    static ModelProfile custom(const char* name, const char* modelID)
    {
        ModelProfile profile;
        profile.id = QUuid::createUuid();
        profile.name = QString::fromUtf8(name);
        profile.provider = AIProviderKind::ollama;
        profile.baseURL = QStringLiteral("http://127.0.0.1:9");
        profile.modelID = QString::fromUtf8(modelID);
        return profile;
    }

    static void storeProfiles(const QList<ModelProfile>& profiles)
    {
        QJsonArray array;
        for (const ModelProfile& profile : profiles)
            array.append(profile.toJson());
        ModelRegistry::storedProfiles.set(QJsonDocument(array).toJson(QJsonDocument::Compact));
    }

    static void storeState(qint64 schema, const QList<ModelProfile>& profiles, const QString& activeID,
                           const QString& mode)
    {
        ModelRegistry::storedSchema.set(schema);
        storeProfiles(profiles);
        ModelRegistry::storedActiveProfileID.set(activeID);
        ModelRegistry::storedAgentMode.set(mode);
    }

    static QList<QUuid> idsOf(const QList<ModelProfile>& profiles)
    {
        QList<QUuid> ids;
        for (const ModelProfile& profile : profiles)
            ids.append(profile.id);
        return ids;
    }

    static QJsonArray storedArray()
    {
        return QJsonDocument::fromJson(ModelRegistry::storedProfiles.value()).array();
    }

    const QUuid composerID = ModelProfile::composerFast().id;
};

} // namespace

TEST_F(ModelRegistryTest, FirstLaunchTakesThePresetsAndWritesTheSuperUserPreferences)
{
    // Left behind by something else: a first launch reads none of it.
    storeProfiles({custom("Mine", "llama3")});
    ModelRegistry::storedActiveProfileID.set(RecordJson::uuidText(ModelProfile::opus48().id));
    ModelRegistry::storedAgentMode.set(QStringLiteral("fast"));
    // The preferences object exists already and holds other values.
    StudioPreferences::shared().setQueueMode(QueueSendMode::afterCurrent);
    StudioPreferences::shared().setStrictObedience(false);

    ModelRegistry registry;
    EXPECT_EQ(registry.profiles(), ModelProfile::allPresets());
    EXPECT_EQ(registry.activeProfileID(), composerID);
    EXPECT_EQ(registry.agentMode(), AgentMode::max);

    EXPECT_EQ(ModelRegistry::storedSchema.stored(), 11);
    EXPECT_EQ(ModelRegistry::storedActiveProfileID.stored(), RecordJson::uuidText(composerID));
    EXPECT_EQ(ModelRegistry::storedAgentMode.stored(), QStringLiteral("max"));
    EXPECT_EQ(storedArray().size(), ModelProfile::allPresets().size());
    EXPECT_EQ(StudioSettings::queueMode.stored(), QStringLiteral("multitask"));
    EXPECT_EQ(StudioSettings::superMaxEnabled.stored(), true);
    EXPECT_EQ(StudioSettings::strictObedience.stored(), true);
    EXPECT_EQ(StudioSettings::runMode.stored(), QStringLiteral("run_everything"));
    EXPECT_EQ(StudioPreferences::shared().queueMode(), QueueSendMode::multitask);
    EXPECT_TRUE(StudioPreferences::shared().strictObedience());

    // The next start takes the stored list and leaves the preferences alone.
    StudioSettings::queueMode.set(QStringLiteral("after_current"));
    ModelRegistry again;
    EXPECT_EQ(again.profiles(), ModelProfile::allPresets());
    EXPECT_EQ(StudioSettings::queueMode.stored(), QStringLiteral("after_current"));
}

TEST_F(ModelRegistryTest, SchemaTenMigratesLegacyModelIDsAndResetsActiveAndMode)
{
    ModelProfile legacy = custom("Old coder", "qwen2.5-coder:14b");
    ModelProfile other = custom("Other", "qwen2.5-coder:14b-instruct"); // not exactly a legacy id
    ModelProfile blocked = custom("Chat", "dolphin-mistral:7b");
    storeState(10, {legacy, other, blocked}, RecordJson::uuidText(other.id), QStringLiteral("fast"));

    ModelRegistry registry;
    ASSERT_EQ(registry.profiles().size(), 2);
    ModelProfile migrated = legacy;
    migrated.modelID = ModelProfile::composerFast().modelID;
    EXPECT_EQ(registry.profiles()[0], migrated);
    EXPECT_EQ(registry.profiles()[1], other);
    // The migration saves before the stored active id and mode are read.
    EXPECT_EQ(registry.activeProfileID(), composerID);
    EXPECT_EQ(registry.agentMode(), AgentMode::max);
    EXPECT_EQ(ModelRegistry::storedSchema.stored(), 11);
    EXPECT_EQ(storedArray().size(), 2);
    EXPECT_EQ(storedArray()[0].toObject().value("modelID").toString(), ModelProfile::composerFast().modelID);
}

TEST_F(ModelRegistryTest, SchemaElevenFallsBackToPresetsForAnEmptyOrBrokenList)
{
    for (const QByteArray& stored : {QByteArray("[]"), QByteArray("{\"not\": \"a list\"}"),
                                     QByteArray("[{\"id\": \"x\"}]")}) {
        SCOPED_TRACE(stored.toStdString());
        ModelRegistry::storedSchema.set(11);
        ModelRegistry::storedProfiles.set(stored);
        ModelRegistry::storedActiveProfileID.set(RecordJson::uuidText(ModelProfile::opus48().id));
        ModelRegistry::storedAgentMode.set(QStringLiteral("fast"));

        ModelRegistry registry;
        EXPECT_EQ(registry.profiles(), ModelProfile::allPresets());
        EXPECT_EQ(registry.activeProfileID(), composerID);
        EXPECT_EQ(registry.agentMode(), AgentMode::max);
        EXPECT_EQ(storedArray().size(), ModelProfile::allPresets().size()); // saved at once
    }
}

TEST_F(ModelRegistryTest, SchemaElevenFiltersWithoutSaving)
{
    ModelProfile kept = custom("Kept", "llama3");
    ModelProfile byModel = custom("Harmless name", "dolphin-mistral:latest");
    ModelProfile byName = custom("My NSFW helper", "llama3");
    ModelProfile removedPreset = custom("Old preset", "llama3");
    removedPreset.id = *ModelProfile::removedAdultPresetIDs().cbegin();
    storeState(11, {byModel, kept, byName, removedPreset}, RecordJson::uuidText(byName.id), QStringLiteral("fast"));

    ModelRegistry registry;
    EXPECT_EQ(idsOf(registry.profiles()), QList<QUuid>{kept.id});
    // The dropped profile was active: the initial id stays, and the first profile serves.
    EXPECT_EQ(registry.activeProfileID(), composerID);
    EXPECT_EQ(registry.activeProfile().id, kept.id);
    EXPECT_EQ(registry.agentMode(), AgentMode::fast);
    EXPECT_EQ(storedArray().size(), 4); // kept until the next save

    registry.save();
    EXPECT_EQ(storedArray().size(), 1);
}

TEST_F(ModelRegistryTest, StoredActiveIdAndMode)
{
    const QList<ModelProfile> presets = ModelProfile::allPresets();
    const QUuid opus = ModelProfile::opus48().id;
    const QUuid removed = *ModelProfile::removedAdultPresetIDs().cbegin();
    struct Case {
        const char* label;
        QString activeText;
        QString modeText;
        QUuid expectedActive;
        AgentMode expectedMode;
    };
    const Case cases[] = {
        {"listed id, lower case", RecordJson::uuidText(opus).toLower(), "fast", opus, AgentMode::fast},
        {"removed preset", RecordJson::uuidText(removed), "max", composerID, AgentMode::max},
        {"unknown id", RecordJson::uuidText(QUuid::createUuid()), "fast", composerID, AgentMode::fast},
        {"no uuid", "opus", "MAX", composerID, AgentMode::max},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        storeState(11, presets, c.activeText, c.modeText);
        ModelRegistry registry;
        EXPECT_EQ(registry.activeProfileID(), c.expectedActive);
        EXPECT_EQ(registry.agentMode(), c.expectedMode);
    }
}

TEST_F(ModelRegistryTest, ActiveProfileFallsBackToTheFirstThenTheHomePreset)
{
    ModelRegistry registry;
    const ModelProfile mine = custom("Mine", "llama3");
    registry.setProfiles({mine});
    EXPECT_EQ(registry.activeProfile(), mine);
    registry.setProfiles({});
    EXPECT_EQ(registry.activeProfile(), ModelProfile::vodozevHome());
}

TEST_F(ModelRegistryTest, UpdateAndSetActiveSaveOnlyForListedProfiles)
{
    ModelRegistry registry;
    const quint64 savedBefore = ModelRegistry::storedProfiles.value().size();
    ModelProfile stranger = custom("Stranger", "llama3");
    registry.updateProfile(stranger);
    registry.setActive(stranger.id);
    EXPECT_EQ(registry.activeProfileID(), composerID);
    EXPECT_EQ(quint64(ModelRegistry::storedProfiles.value().size()), savedBefore);

    ModelProfile renamed = ModelProfile::opus48();
    renamed.name = QStringLiteral("Big one");
    registry.updateProfile(renamed);
    registry.setActive(renamed.id);
    ModelRegistry reloaded;
    EXPECT_EQ(reloaded.profiles()[1].name, QStringLiteral("Big one"));
    EXPECT_EQ(reloaded.activeProfileID(), renamed.id);
}

TEST_F(ModelRegistryTest, KeysLiveInTheSecretStoreAndArriveAfterLoading)
{
    ModelProfile remote = custom("Remote", "gpt-4o");
    remote.provider = AIProviderKind::openAICompatible;
    remote.apiKey = QStringLiteral("sk-main");
    remote.fallbackApiKey = QStringLiteral("sk-fallback");
    {
        ModelRegistry registry;
        registry.setProfiles({remote});
        registry.save();
    }
    const QJsonObject stored = storedArray().first().toObject();
    EXPECT_EQ(stored.value("apiKey").toString(), QString());
    EXPECT_EQ(stored.value("fallbackApiKey").toString(), QString());
    EXPECT_FALSE(QString::fromUtf8(ModelRegistry::storedProfiles.value()).contains("sk-"));
    const SecretKey main = ModelProfileKeys::apiKeySecret(remote.id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return SecretStore::shared().read(main.service, main.account).value().has_value(); },
                                10000));
    EXPECT_EQ(SecretStore::shared().read(main.service, main.account).value(), QStringLiteral("sk-main"));

    // Another store, which the cache has not read yet: the keys arrive once it answered.
    std::shared_ptr<SecretStore> other = SecretStore::makeMemoryStore();
    const SecretKey fallback = ModelProfileKeys::fallbackApiKeySecret(remote.id);
    other->write(main.service, main.account, QStringLiteral("sk-main"));
    other->write(fallback.service, fallback.account, QStringLiteral("sk-fallback"));
    SecretStore::install(other);
    ModelRegistry reloaded;
    EXPECT_EQ(reloaded.profiles().first().apiKey, QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return reloaded.profiles().first().fallbackApiKey == "sk-fallback"; }, 10000));
    EXPECT_EQ(reloaded.profiles().first().apiKey, QStringLiteral("sk-main"));

    // Clearing a key removes it from the store.
    ModelProfile cleared = reloaded.profiles().first();
    cleared.apiKey.clear();
    reloaded.updateProfile(cleared);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !SecretStore::shared().read(main.service, main.account).value(); }, 10000));
}

TEST_F(ModelRegistryTest, PlainKeysOfAnOlderVersionMoveToTheSecretStore)
{
    ModelProfile remote = custom("Remote", "gpt-4o");
    remote.apiKey = QStringLiteral("sk-plain");
    storeState(11, {remote}, RecordJson::uuidText(remote.id), QStringLiteral("fast"));

    ModelRegistry registry;
    EXPECT_EQ(registry.profiles().first().apiKey, QStringLiteral("sk-plain"));
    EXPECT_EQ(storedArray().first().toObject().value("apiKey").toString(), QString());
    const SecretKey key = ModelProfileKeys::apiKeySecret(remote.id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return SecretStore::shared().read(key.service, key.account).value().has_value(); },
                                10000));
    EXPECT_EQ(SecretStore::shared().read(key.service, key.account).value(), QStringLiteral("sk-plain"));
}

TEST_F(ModelRegistryTest, ProfileForTaskRuleOrder)
{
    const ModelProfile composer = ModelProfile::composerFast();
    const ModelProfile opus = ModelProfile::opus48();
    const ModelProfile fable = ModelProfile::fable5();
    const ModelProfile mine = custom("Mine", "llama3");
    const QList<ModelProfile> all{mine, composer, opus, fable};
    const QList<ModelProfile> noComposer{mine, opus, fable};
    const QList<ModelProfile> onlyMine{mine};
    QString long101 = QStringLiteral("tell me about it ");
    while (long101.size() < 101)
        long101 += QLatin1Char('a');
    const QString scaffold = QStringLiteral("build a web browser");

    struct Case {
        const char* label;
        QString prompt;
        bool autoEnabled;
        std::optional<AgentMode> mode;
        QList<ModelProfile> profiles;
        QUuid expected;
    };
    // The active profile is `mine` throughout; the stored mode is fast.
    const Case cases[] = {
        {"scaffold beats auto off", scaffold, false, AgentMode::fast, all, composer.id},
        {"scaffold beats max", scaffold, true, AgentMode::max, all, composer.id},
        {"scaffold without composer", scaffold, true, AgentMode::fast, noComposer, mine.id},
        {"max asks the max router", "make a plan for my week", false, AgentMode::max, all, fable.id},
        {"no mode given: the registry's", "make a plan for my week", false, std::nullopt, all, mine.id},
        {"auto off", "make a plan for my week", false, AgentMode::fast, all, mine.id},
        {"build word", "rebuild the readme", true, AgentMode::fast, all, composer.id},
        {"build word, no composer", "rebuild the readme", true, AgentMode::fast, noComposer, opus.id},
        {"build word, neither", "rebuild the readme", true, AgentMode::fast, onlyMine, mine.id},
        {"101 characters", long101, true, AgentMode::fast, noComposer, opus.id},
        {"story", "tell me a story", true, AgentMode::fast, all, fable.id},
        {"planet counts as plan", "name a planet", true, AgentMode::fast, all, fable.id},
        {"reason, no fable", "the reason is", true, AgentMode::fast, onlyMine, mine.id},
        {"nothing special", "hello there", true, AgentMode::fast, all, composer.id},
        {"nothing special, no composer", "hello there", true, AgentMode::fast, noComposer, mine.id},
    };
    ModelRegistry registry;
    registry.setAgentMode(AgentMode::fast);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        registry.setProfiles(c.profiles);
        registry.setActiveProfileID(mine.id);
        EXPECT_EQ(registry.profileForTask(c.prompt, c.autoEnabled, c.mode).id, c.expected);
    }
}
