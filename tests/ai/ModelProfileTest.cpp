/*
 * Covers the life of a model profile: strict decoding from JSON, encoding back, the built-in
 * presets and the texts and fallback derived from them. Presets have fixed ids but take their URLs
 * from the endpoint settings each time they are built, so tests change a setting first and then
 * ask for the preset. The JSON tests start from one minimal object and alter a single key per
 * case, which ties a failure to that key.
 */
#include "models/AIProviderKind.h"
#include "models/AgentMode.h"
#include "models/ModelProfile.h"
#include "platform/UserDefaults.h"
#include "services/ai/AIEndpoints.h"
#include "support/TestHome.h"

#include <QJsonDocument>

namespace {

// Holds just the keys without a default; taking away one of the five must make decoding fail. The
// id is in lower case on purpose, while the encoder writes upper case.
QJsonObject requiredOnly()
{
    return QJsonObject{{"id", "b1000001-0000-4000-8000-000000000001"},
                       {"name", "Mine"},
                       {"provider", "ollama"},
                       {"baseURL", "http://127.0.0.1:11434"},
                       {"modelID", "qwen3:14b"}};
}

// The object is passed by value, so the caller's copy stays unchanged. An undefined value stands
// for a missing key; a null is inserted as null, which the decoder may treat differently.
QJsonObject with(QJsonObject json, const QString& key, const QJsonValue& value)
{
    if (value.isUndefined())
        json.remove(key);
    else
        json.insert(key, value);
    return json;
}

class ModelProfileTest : public TestHomeFixture {
protected:
    // Presets read their URLs through AIClient, so its endpoints are installed before a test asks
    // for one.
    void SetUp() override { AIClient::installPresetEndpoints(); }
};

} // namespace

TEST_F(ModelProfileTest, RequiredKeysOnlyTakeTheDefaults)
{
    const auto profile = ModelProfile::fromJson(requiredOnly());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->id, ModelProfile::composerFast().id); // either letter case reads
    EXPECT_EQ(profile->provider, AIProviderKind::ollama);
    EXPECT_EQ(profile->apiKey, QString());
    EXPECT_EQ(profile->fallbackURL, QString());
    EXPECT_EQ(profile->fallbackApiKey, QString());
    EXPECT_EQ(profile->qualityTag, QString());
    EXPECT_EQ(profile->fallbackProvider, AIProviderKind::openAICompatible);
    EXPECT_FALSE(profile->smartRoute);
}

TEST_F(ModelProfileTest, DecodingTable)
{
    struct Case {
        const char* label;
        QString key;
        QJsonValue value; // undefined: key removed
        bool decodes;
    };
    // Null is an error for a required key but means "use the default" for an optional one. A wrong
    // type fails in both: the number 5 as apiKey is not turned into text. QUuid itself would read
    // the id in braces, so its refusal is a rule of the decoder.
    const QList<Case> cases{
        {"no id", "id", QJsonValue::Undefined, false},
        {"no name", "name", QJsonValue::Undefined, false},
        {"no provider", "provider", QJsonValue::Undefined, false},
        {"no baseURL", "baseURL", QJsonValue::Undefined, false},
        {"no modelID", "modelID", QJsonValue::Undefined, false},
        {"null modelID", "modelID", QJsonValue::Null, false},
        {"numeric name", "name", 7, false},
        {"unknown provider", "provider", "openai", false},
        {"provider in other case", "provider", "Ollama", false},
        {"id not a UUID", "id", "B1000001", false},
        {"id with braces", "id", "{B1000001-0000-4000-8000-000000000001}", false},
        {"unknown fallback provider", "fallbackProvider", "bogus", false},
        {"null fallback provider", "fallbackProvider", QJsonValue::Null, true},
        {"null api key", "apiKey", QJsonValue::Null, true},
        {"numeric api key", "apiKey", 5, false},
        {"smartRoute as text", "smartRoute", "yes", false},
        {"unknown extra key", "colour", "red", true},
    };
    for (const Case& c : cases) {
        QString error;
        const auto profile = ModelProfile::fromJson(with(requiredOnly(), c.key, c.value), &error);
        EXPECT_EQ(profile.has_value(), c.decodes) << c.label;
        // The error text must be filled exactly when decoding fails; a success that leaves a
        // message behind fails here too.
        EXPECT_EQ(error.isEmpty(), c.decodes) << c.label << ": " << error.toStdString();
    }
}

TEST_F(ModelProfileTest, EncodingWritesAllElevenKeysAndReadsBackEqual)
{
    ModelProfile empty;
    empty.id = QUuid::createUuid();
    const QJsonObject json = empty.toJson();
    // A blank profile still writes its empty strings and false values, so a missing key never has
    // to be told from an empty one in saved data.
    EXPECT_EQ(json.keys().size(), 11);
    EXPECT_EQ(json.value("id").toString(), empty.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(json.value("apiKey"), QJsonValue(QString()));
    EXPECT_EQ(json.value("smartRoute"), QJsonValue(false));
    EXPECT_EQ(json.value("fallbackProvider"), QJsonValue("openAICompatible"));

    ModelProfile full = ModelProfile::codex53();
    // Provider and keys are moved away from their defaults; a field lost in encoding would
    // otherwise come back as the default and still compare equal.
    full.provider = AIProviderKind::anthropic;
    full.apiKey = "k1";
    full.fallbackApiKey = "k2";
    // Goes through real bytes and not just the object, so the values must survive JSON text as
    // well.
    const QByteArray stored = QJsonDocument(full.toJson()).toJson();
    EXPECT_EQ(ModelProfile::fromJson(QJsonDocument::fromJson(stored).object()), full);
}

TEST_F(ModelProfileTest, PresetsCarryTheirFixedIdsAndEndpoints)
{
    UserDefaults::standard().setString(QLatin1String(AIClient::EndpointKeys::lanHost), "10.1.2.3");
    UserDefaults::standard().setString(QLatin1String(AIClient::EndpointKeys::publicChatBase),
                                       "https://gateway.example.test");
    const QList<ModelProfile> presets = ModelProfile::allPresets();
    const QStringList ids{"B1000001-0000-4000-8000-000000000001", "B1000002-0000-4000-8000-000000000002",
                          "B1000003-0000-4000-8000-000000000003", "B1000004-0000-4000-8000-000000000004",
                          "B1000005-0000-4000-8000-000000000005", "B1000006-0000-4000-8000-000000000006"};
    ASSERT_EQ(presets.size(), 6);
    for (int i = 0; i < presets.size(); ++i) {
        // The ids are compared as text and in order. A profile is recognised by its id, as the
        // subtitle test shows, so a changed id would cut it off from its preset.
        EXPECT_EQ(presets[i].toJson().value("id").toString(), ids[i]);
        EXPECT_EQ(presets[i].baseURL, "http://10.1.2.3:11434");
        EXPECT_EQ(presets[i].fallbackURL, "https://gateway.example.test");
        EXPECT_TRUE(presets[i].smartRoute);
        EXPECT_FALSE(presets[i].isExcludedFromCodeTeam());
        EXPECT_TRUE(ModelProfile::codingTeamPresetIDs().contains(presets[i].id));
    }
    EXPECT_EQ(presets[0].modelID, "qwen3:14b");
    EXPECT_EQ(presets[4].name, "Codex 5.3");
    // Two names for one and the same preset, equal in all compared fields.
    EXPECT_EQ(ModelProfile::composerFast(), ModelProfile::vodozevHome());
    // The endpoints are read on every use, so a changed setting moves the presets.
    UserDefaults::standard().setInteger(QLatin1String(AIClient::EndpointKeys::lanOllamaPort), 8080);
    EXPECT_EQ(ModelProfile::opus48().baseURL, "http://10.1.2.3:8080");
    EXPECT_EQ(ModelProfile::removedAdultPresetIDs().size(), 7);
    EXPECT_TRUE(ModelProfile::removedAdultPresetIDs().contains(
        QUuid::fromString(QStringLiteral("C1000007-0000-4000-8000-000000000007"))));
}

TEST_F(ModelProfileTest, FallbackProfileOfAPreset)
{
    // The fallback URL becomes the base URL, and the copy has no fallback URL and no smart routing
    // of its own, so it cannot lead on to a further fallback. The id stays that of the original;
    // the name gets " (remote)".
    const ModelProfile fallback = ModelProfile::sonnet46().fallbackProfile();
    EXPECT_EQ(fallback.id, ModelProfile::sonnet46().id);
    EXPECT_EQ(fallback.name, "Sonnet 4.6 (remote)");
    EXPECT_EQ(fallback.provider, AIProviderKind::openAICompatible);
    EXPECT_EQ(fallback.baseURL, AIClient::publicChatBase());
    EXPECT_EQ(fallback.modelID, "qwen3:14b");
    EXPECT_EQ(fallback.apiKey, QString());
    EXPECT_EQ(fallback.fallbackURL, QString());
    EXPECT_FALSE(fallback.smartRoute);

    // The fallback's own key goes first, and the primary key is used when that is empty: "primary"
    // at first, "secondary" once both are set.
    ModelProfile keyed = ModelProfile::sonnet46();
    keyed.apiKey = "primary";
    EXPECT_EQ(keyed.fallbackProfile().apiKey, "primary");
    keyed.fallbackApiKey = "secondary";
    EXPECT_EQ(keyed.fallbackProfile().apiKey, "secondary");
}

TEST_F(ModelProfileTest, Subtitles)
{
    // The closing slash checks that the subtitle shows the bare host, without scheme or path.
    UserDefaults::standard().setString(QLatin1String(AIClient::EndpointKeys::publicChatBase),
                                       "https://gateway.example.test/");
    EXPECT_EQ(ModelProfile::vodozevHome().presetSubtitle(),
              QStringLiteral("Default · dual GPU LAN → gateway.example.test"));
    EXPECT_EQ(ModelProfile::gpt55().presetSubtitle(),
              QStringLiteral("Remote gateway.example.test · review"));
    EXPECT_EQ(ModelProfile::fable5().presetSubtitle(), QStringLiteral("Reasoning · planning & stories"));

    // An id that belongs to no preset gets a generic subtitle: the model and its URL, or "LAN +
    // fallback" in place of the URL once smartRoute is on.
    ModelProfile mine;
    mine.id = QUuid::createUuid();
    mine.modelID = "llama3.2";
    mine.baseURL = "http://127.0.0.1:11434";
    EXPECT_EQ(mine.presetSubtitle(), QStringLiteral("llama3.2 · http://127.0.0.1:11434"));
    mine.smartRoute = true;
    EXPECT_EQ(mine.presetSubtitle(), QStringLiteral("llama3.2 · LAN + fallback"));
    // An empty model name is not replaced or skipped, so the text begins with the separator.
    mine.modelID.clear();
    EXPECT_TRUE(mine.presetSubtitle().startsWith(QStringLiteral(" · ")));

    mine.id = ModelProfile::codex53().id; // the id alone decides
    EXPECT_EQ(mine.presetSubtitle(), QStringLiteral("7B · fast terminal edits"));
}

TEST_F(ModelProfileTest, RawValuesMatchExactly)
{
    EXPECT_EQ(aiProviderKindFromRaw("openAICompatible"), AIProviderKind::openAICompatible);
    // Raw texts are neither trimmed nor matched across letter case; "Ollama" and "max " give
    // nullopt, and the caller decides what to do then.
    EXPECT_EQ(aiProviderKindFromRaw("Ollama"), std::nullopt);
    EXPECT_EQ(agentModeFromRaw("max"), AgentMode::max);
    EXPECT_EQ(agentModeFromRaw("max "), std::nullopt);
    EXPECT_EQ(toRaw(AgentMode::fast), "fast");
}
