/*
 * Checks how Ollama servers and models are chosen: the order of the endpoint chain, the model list
 * read from /api/tags, reachability, the server picked for a turn and the models to try on it. The
 * tests script /api/tags on the fixture's LAN and local servers and compare the choice that
 * follows. Replacing a server's standing reply between two calls shows how the same call reacts to
 * a different list.
 */
#include "OllamaServers.h"

#include "services/ai/OllamaEndpoints.h"

namespace {

class OllamaEndpointsTest : public OllamaServersFixture {};

} // namespace

TEST_F(OllamaEndpointsTest, ChainStartsWithTheLanHostAndHoldsEachServerOnce)
{
    // The given base goes between the LAN host and the local server. The local address, even with
    // a trailing slash, is recognised as one already in the chain, and an empty base adds nothing.
    const QStringList expected{lan.baseUrl(), local.baseUrl()};
    EXPECT_EQ(AIClient::ollamaEndpointChain(local.baseUrl() + "/"), expected);
    EXPECT_EQ(AIClient::ollamaEndpointChain(QString()), expected);
    EXPECT_EQ(AIClient::ollamaEndpointChain("http://127.0.0.3:7/"),
              QStringList({lan.baseUrl(), "http://127.0.0.3:7", local.baseUrl()}));
}

TEST_F(OllamaEndpointsTest, ModelListIsSortedAndSkipsNamelessEntries)
{
    // The entry without a name is left out and does not spoil the rest of the list.
    local.setReply("GET", "/api/tags",
                   FakeHttpServer::json(R"({"models": [{"name": "b"}, {"name": "a"}, {"size": 1}]})"));
    const auto listed = AIClient::listOllamaModels(local.baseUrl() + "//");
    ASSERT_TRUE(listed.ok()) << listed.error().description.toStdString();
    EXPECT_EQ(listed.value(), QStringList({"a", "b"}));

    // Valid JSON without a models key counts as a server with no models, not as a failure.
    local.setReply("GET", "/api/tags", FakeHttpServer::json(R"({"other": 1})"));
    EXPECT_EQ(AIClient::listOllamaModels(local.baseUrl()).value(), QStringList());
}

TEST_F(OllamaEndpointsTest, ModelListFailures)
{
    // The error text has the status alone; the server's "boom" is not repeated.
    local.setReply("GET", "/api/tags", FakeHttpServer::json(R"({"error": "boom"})", 500));
    const auto failed = AIClient::listOllamaModels(local.baseUrl());
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().description, "Ollama HTTP 500");

    local.setReply("GET", "/api/tags", FakeHttpServer::json("not json"));
    EXPECT_EQ(AIClient::listOllamaModels(local.baseUrl()).error().domain, AIClientError::Domain::Json);

    EXPECT_EQ(AIClient::listOllamaModels("not a url").error().description, "Bad URL");
}

TEST_F(OllamaEndpointsTest, Reachability)
{
    local.setReply("GET", "/api/tags", tags({"a"}));
    EXPECT_TRUE(AIClient::isOllamaReachable(local.baseUrl()));
    // A server that answers with an error status counts as unreachable, just like a closed port.
    local.setReply("GET", "/api/tags", FakeHttpServer::json("{}", 503));
    EXPECT_FALSE(AIClient::isOllamaReachable(local.baseUrl()));
    EXPECT_FALSE(AIClient::isOllamaReachable("http://127.0.0.1:9"));
}

TEST_F(OllamaEndpointsTest, ResolveTargetSkipsALanHostWithOnly32bModels)
{
    // A 32b tag rules a model out on the LAN host whether the b is small or capital. With nothing
    // else on offer there, the local server is chosen.
    lan.setReply("GET", "/api/tags", tags({"qwen2.5-coder:32b", "deepseek-coder:32B"}));
    local.setReply("GET", "/api/tags", tags({"llama3.2:latest"}));
    EXPECT_EQ(AIClient::resolveOllamaTarget("anything", QString()), local.baseUrl());

    // One model of another size is enough to bring the LAN host back, although "anything" matches
    // no listed name.
    lan.setReply("GET", "/api/tags", tags({"qwen2.5-coder:32b", "qwen3:14b"}));
    EXPECT_EQ(AIClient::resolveOllamaTarget("anything", QString()), lan.baseUrl());
}

TEST_F(OllamaEndpointsTest, ResolveTargetSkipsServersWithoutModels)
{
    // An empty list and a failed listing both rule a server out, and with none left there is no
    // target.
    lan.setReply("GET", "/api/tags", tags({}));
    local.setReply("GET", "/api/tags", FakeHttpServer::json("{}", 500));
    EXPECT_EQ(AIClient::resolveOllamaTarget("qwen3:14b", QString()), std::nullopt);
}

TEST_F(OllamaEndpointsTest, ModelsToTry)
{
    const QString big = "qwen2.5-coder:32b";
    // On the LAN host the 32b model is dropped even though it was asked for, and qwen3:14b comes
    // before llama3.2:latest despite the alphabet.
    lan.setReply("GET", "/api/tags", tags({"llama3.2:latest", big, "qwen3:14b"}));
    EXPECT_EQ(AIClient::modelsToTry(big, lan.baseUrl()), QStringList({"qwen3:14b", "llama3.2:latest"}));

    // Elsewhere the 32b model stays in the pool and comes first as the preferred one.
    local.setReply("GET", "/api/tags", tags({"llama3.2:latest", big, "mistral:7b", "zeta"}));
    EXPECT_EQ(AIClient::modelsToTry(big, local.baseUrl()),
              QStringList({big, "llama3.2:latest", "mistral:7b", "zeta"}));

    // Without a list there is nothing to choose from: the 32b name is replaced by qwen3:14b, and
    // any other name such as phi4 is tried as it stands.
    local.setReply("GET", "/api/tags", FakeHttpServer::json("{}", 500));
    EXPECT_EQ(AIClient::modelsToTry(big, local.baseUrl()), QStringList({"qwen3:14b"}));
    EXPECT_EQ(AIClient::modelsToTry("phi4", local.baseUrl()), QStringList({"phi4"}));
}

TEST(OllamaModelMatching, Rules)
{
    // Case is ignored. A wanted name without a tag matches whatever tag is listed, and a prefix
    // such as library/ may be missing. When both names have a tag, the tags must agree, and an
    // empty name matches nothing.
    EXPECT_TRUE(AIClient::ollamaModelMatches("Llama3.2:latest", "llama3.2"));
    EXPECT_TRUE(AIClient::ollamaModelMatches("qwen3:14b", "qwen3"));
    EXPECT_TRUE(AIClient::ollamaModelMatches("library/mistral:7b", "mistral"));
    EXPECT_FALSE(AIClient::ollamaModelMatches("qwen3:14b", "qwen3:8b"));
    EXPECT_FALSE(AIClient::ollamaModelMatches("qwen3:14b", ""));
}
