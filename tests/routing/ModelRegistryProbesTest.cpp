#include "RoutingServers.h"

#include <QCoroTask>

namespace {

class ModelRegistryProbesTest : public RoutingServersFixture {
protected:
    // waitFor() needs a result it can default-construct.
    static QCoro::Task<std::optional<AIOutcome<QStringList>>> listedOn(ModelRegistry* registry)
    {
        AIOutcome<QStringList> listed = co_await registry->listOllamaOnAnyEndpoint();
        co_return listed;
    }

    const QString fallbackModel = ModelProfile::composerFast().modelID;
};

} // namespace

TEST_F(ModelRegistryProbesTest, ResolvedProfileMovesToTheFirstEndpointWithTheModelOrTheFallback)
{
    ModelProfile big = profileOf("Big", AIProviderKind::ollama, "qwen2.5-coder:32B");
    big.baseURL = QStringLiteral("http://127.0.0.9:1");
    ModelProfile mine = profileOf("Mine", AIProviderKind::ollama, "llama3");
    mine.baseURL = big.baseURL;

    // Nothing answers: only the 32b rule applies.
    setOllama(std::nullopt);
    ModelProfile expected = big;
    expected.modelID = fallbackModel;
    EXPECT_EQ(QCoro::waitFor(registry->resolvedProfile(big)), expected);
    EXPECT_EQ(QCoro::waitFor(registry->resolvedProfile(mine)), mine);

    // The model on the second endpoint.
    lan.setReply("GET", "/api/tags", tags({"mistral"}));
    local.setReply("GET", "/api/tags", tags({"llama3:latest"}));
    expected = mine;
    expected.baseURL = local.baseUrl();
    EXPECT_EQ(QCoro::waitFor(registry->resolvedProfile(mine)), expected);

    // The fallback model on an endpoint comes before the model on a later one.
    lan.setReply("GET", "/api/tags", tags({fallbackModel}));
    expected = mine;
    expected.baseURL = lan.baseUrl();
    expected.modelID = fallbackModel;
    expected.name = QStringLiteral("Mine → ") + fallbackModel;
    EXPECT_EQ(QCoro::waitFor(registry->resolvedProfile(mine)), expected);

    // Other providers are not touched.
    ModelProfile remote = big;
    remote.provider = AIProviderKind::openAICompatible;
    EXPECT_EQ(QCoro::waitFor(registry->resolvedProfile(remote)), remote);
}

TEST_F(ModelRegistryProbesTest, ModelListsAndAvailability)
{
    lan.setReply("GET", "/api/tags", FakeHttpServer::json("{}", 503));
    local.setReply("GET", "/api/tags", FakeHttpServer::json("{}", 500));
    EXPECT_FALSE(QCoro::waitFor(registry->anyOllamaReachable()));
    const auto failed = QCoro::waitFor(listedOn(registry.get()));
    ASSERT_TRUE(failed && !failed->ok());
    EXPECT_EQ(failed->error().description, "Ollama HTTP 500"); // the last endpoint's error

    local.setReply("GET", "/api/tags", tags({}));
    EXPECT_TRUE(QCoro::waitFor(registry->anyOllamaReachable())); // an empty list answers too

    lan.setReply("GET", "/api/tags", tags({"llama3:latest", "qwen3:8b"}));
    struct Case {
        const char* model;
        bool available;
    };
    const Case cases[] = {{"llama3", true}, {"LLAMA3:latest", true}, {"qwen3:14b", false}, {"qwen3", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        EXPECT_EQ(QCoro::waitFor(registry->isModelAvailableOnLAN(QString::fromUtf8(c.model))), c.available);
    }
    // One named server only.
    EXPECT_FALSE(QCoro::waitFor(registry->isModelAvailableOnLAN("llama3", local.baseUrl())));
}

TEST_F(ModelRegistryProbesTest, ConnectionTest)
{
    lan.setReply("GET", "/api/tags", tags({}));
    local.setReply("GET", "/api/tags", tags({"d", "c", "b", "a"}));
    const ModelProfile bare = profileOf("Bare", AIProviderKind::ollama, "llama3");
    EXPECT_EQ(QCoro::waitFor(registry->testConnection(bare)), "OK — LAN " + local.baseUrl() + " (a, b, c)");

    setOllama(std::nullopt);
    EXPECT_EQ(QCoro::waitFor(registry->testConnection(bare)), OllamaChainProbe::localOnlyText());

    openAI.setReply("GET", "/v1/models", FakeModelProviders::openAIModels({"m1", "m2"}));
    ModelProfile remote = bare;
    remote.baseURL = QStringLiteral("http://127.0.0.9:1");
    remote.fallbackURL = openAI.baseUrl() + "/v1";
    remote.apiKey = QStringLiteral("sk-main");
    // The profile's own server is named first, then what answers meanwhile.
    EXPECT_EQ(QCoro::waitFor(registry->testConnection(remote)),
              "❌ http://127.0.0.9:1 did not answer: cannot connect to server · meanwhile OK — remote "
                  + AIClient::publicChatHost() + " (2 models)");
    ASSERT_FALSE(openAI.requests().isEmpty());
    EXPECT_EQ(openAI.requests().last().header("Authorization"), "Bearer sk-main");

    remote.fallbackApiKey = QStringLiteral("sk-fallback"); // preferred over the key
    QCoro::waitFor(registry->testConnection(remote));
    EXPECT_EQ(openAI.requests().last().header("Authorization"), "Bearer sk-fallback");

    openAI.setReply("GET", "/v1/models", FakeModelProviders::openAIModels({}));
    EXPECT_TRUE(QCoro::waitFor(registry->testConnection(remote)).endsWith(" · meanwhile " + OllamaChainProbe::localOnlyText()));
}

// The test asks the server the profile names, and says what is wrong with it by name:
// down, listing nothing, or listing other models. A preset on the local-network host is
// "LAN".
TEST_F(ModelRegistryProbesTest, ConnectionTestAsksTheProfilesOwnServer)
{
    FakeHttpServer own(QStringLiteral("127.0.0.6"));
    setOllama(QStringList{"qwen3:14b", "qwen2.5-coder:7b"});
    ModelProfile chosen = profileOf("Gemma", AIProviderKind::ollama, "gemma-local:2b");
    chosen.baseURL = own.baseUrl();
    const struct {
        const char* name;
        FakeHttpServer::Reply tagsReply;
        QString expected;
    } cases[] = {
        {"listsItsModelFirst", tags({"a", "b", "gemma-local:2b", "z"}),
         "OK — " + own.baseUrl() + " (gemma-local:2b, a, b)"},
        {"listsOthers", tags({"llama3"}),
         "⚠️ " + own.baseUrl() + " answers but does not list gemma-local:2b (it has llama3) · meanwhile OK — LAN "
             + lan.baseUrl() + " (qwen2.5-coder:7b, qwen3:14b)"},
        {"listsNothing", tags({}),
         "⚠️ " + own.baseUrl() + " answers but lists no models · meanwhile OK — LAN " + lan.baseUrl()
             + " (qwen2.5-coder:7b, qwen3:14b)"},
        {"fails", FakeHttpServer::json("{}", 500),
         "❌ " + own.baseUrl() + " did not answer: Ollama HTTP 500 · meanwhile OK — LAN " + lan.baseUrl()
             + " (qwen2.5-coder:7b, qwen3:14b)"},
    };
    for (const auto& c : cases) {
        own.setReply("GET", "/api/tags", c.tagsReply);
        EXPECT_EQ(QCoro::waitFor(registry->testConnection(chosen)), c.expected) << c.name;
    }
    EXPECT_EQ(QCoro::waitFor(registry->testConnection(ModelProfile::composerFast())),
              "OK — LAN " + lan.baseUrl() + " (qwen3:14b, qwen2.5-coder:7b)");
}

TEST_F(ModelRegistryProbesTest, LanModelStatus)
{
    setOllama(std::nullopt);
    const auto unreachable = QCoro::waitFor(registry->lanModelStatus());
    EXPECT_TRUE(unreachable.loaded.isEmpty());
    EXPECT_EQ(unreachable.note,
              "Ollama unreachable — try: ollama serve (localhost) or check " + lan.host() + ":11434");

    const QStringList everything{"deepseek-r1:14b-q4", "qwen2.5-coder:7b", "qwen3:14b"};
    setOllama(everything);
    const auto complete = QCoro::waitFor(registry->lanModelStatus());
    EXPECT_EQ(complete.loaded, everything);
    EXPECT_EQ(complete.note, "All Ollama presets loaded");

    setOllama(QStringList{"qwen3:14b"});
    EXPECT_EQ(QCoro::waitFor(registry->lanModelStatus()).note,
              "Only on server: " + ModelProfile::opus48().name + ", " + ModelProfile::codex53().name + ", "
                  + ModelProfile::fable5().name + ". Others need: ollama pull <name>");
}
