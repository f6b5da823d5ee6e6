/*
 * Checks the Anthropic and OpenAI-style chat clients, the model listing, the frontier layer that
 * picks a client and retries, and the connection test, with one fake server playing each provider.
 * A test scripts the reply for the path it expects, makes the call, then compares the recorded
 * request and the result. Text passed to the fixture's onDelta gathers in deltas, so its order and
 * absence can be checked too. The frontier tests also read UsageAnalytics to see which turns were
 * counted.
 */
#include "services/ai/AIEndpoints.h"
#include "services/ai/AnthropicChatClient.h"
#include "services/ai/FrontierChat.h"
#include "services/ai/FrontierModelStore.h"
#include "services/ai/OpenAIChatClient.h"
#include "services/ai/UsageAnalytics.h"
#include "support/FakeModelProviders.h"
#include "support/TestHome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

using namespace FakeModelProviders;

namespace {

// Two system messages and a tool message are here because the Anthropic client has to reshape
// them: its request has one system text and just user and assistant roles.
const AIMessages kRemoteConversation{{{"role", "system"}, {"content", "Be brief."}},
                               {{"role", "system"}, {"content", "Use tools."}},
                               {{"role", "user"}, {"content", "hi"}},
                               {{"role", "assistant"}, {"content", "hello"}},
                               {{"role", "tool"}, {"content", "result"}}};

const QJsonObject kRemoteReadFileSchema{{"type", "object"},
                                  {"properties", QJsonObject{{"path", QJsonObject{{"type", "string"}}}}}};

// Gives three shapes of tool entry: a complete one, a bare one without the function wrapper, and
// one without a name. The two clients treat the last two differently.
QJsonArray sampleRemoteTools()
{
    return {QJsonObject{{"type", "function"},
                        {"function", QJsonObject{{"name", "read_file"},
                                                 {"description", "Reads a file"},
                                                 {"parameters", kRemoteReadFileSchema}}}},
            QJsonObject{{"name", "list_files"}}, // the inner form, without parameters
            QJsonObject{{"type", "function"}, {"function", QJsonObject{{"description", "no name"}}}}};
}

class RemoteProviderClientsTest : public TestHomeFixture {
protected:
    void SetUp() override
    {
        // The fake provider does not use this address, but the OpenAI client names its host in the
        // message for a rejected key, which OpenAIErrors compares.
        UserDefaults::standard().setString(QLatin1String(AIClient::EndpointKeys::publicChatBase),
                                           QStringLiteral("https://gateway.example.test"));
    }

    // Fails the test when there is not exactly one request, but goes on with an empty one if there
    // is none, because ASSERT macros cannot be used in a function that returns a value. Tests that
    // make several calls must clear the requests in between.
    FakeHttpServer::RecordedRequest onlyRequest() const
    {
        const auto all = provider.requests();
        EXPECT_EQ(all.size(), 1);
        return all.isEmpty() ? FakeHttpServer::RecordedRequest{} : all.first();
    }

    FakeHttpServer provider;
    QStringList deltas;
    // Holds a pointer to the fixture and adds to deltas, so a test that passes it can see each
    // piece of text in order.
    AITextCallback onDelta = [this](const QString& text) { deltas.append(text); };
};

} // namespace

TEST_F(RemoteProviderClientsTest, AnthropicRequest)
{
    provider.setReply("POST", "/v1/messages", anthropicText("ok"));
    // The base already ends in /v1/, and the path check below makes sure that the part is not
    // doubled.
    const auto outcome = AIClient::anthropicChat(provider.baseUrl() + "/v1/", "claude-x", "sk-ant", AgentMode::max,
                                                 kRemoteConversation, sampleRemoteTools(), onDelta);
    ASSERT_TRUE(outcome.ok()) << outcome.error().description.toStdString();

    const auto request = onlyRequest();
    EXPECT_EQ(request.path, "/v1/messages");
    EXPECT_EQ(request.header("x-api-key"), "sk-ant");
    EXPECT_EQ(request.header("anthropic-version"), "2023-06-01");
    EXPECT_EQ(request.header("content-type"), "application/json");
    // The system messages are joined with a blank line and taken out of the list, and the tool
    // message becomes a user message. The nameless tool is left out, and list_files gets an empty
    // object schema because it came without parameters. Max mode stands for 8192 tokens and a
    // temperature of 0.12.
    const QJsonObject expected{
        {"model", "claude-x"},
        {"max_tokens", 8192},
        {"temperature", 0.12},
        {"system", "Be brief.\n\nUse tools."},
        {"messages", QJsonArray{QJsonObject{{"role", "user"}, {"content", "hi"}},
                                QJsonObject{{"role", "assistant"}, {"content", "hello"}},
                                QJsonObject{{"role", "user"}, {"content", "result"}}}},
        {"tools", QJsonArray{QJsonObject{{"name", "read_file"},
                                         {"description", "Reads a file"},
                                         {"input_schema", kRemoteReadFileSchema}},
                             QJsonObject{{"name", "list_files"},
                                         {"input_schema", QJsonObject{{"type", "object"},
                                                                      {"properties", QJsonObject()}}}}}}};
    EXPECT_EQ(bodyOf(request), expected);
}

TEST_F(RemoteProviderClientsTest, AnthropicSystemOnlyConversationAndEmptyTools)
{
    provider.setReply("POST", "/v1/messages", anthropicText("ok"));
    // Moving the system text out leaves no messages, so a "Hello" from the user takes their place.
    const AIMessages systemOnly{{{"role", "system"}, {"content", "S"}}};
    ASSERT_TRUE(AIClient::anthropicChat(provider.baseUrl(), "m", "", AgentMode::fast, systemOnly, QJsonArray(), {})
                    .ok());
    const auto request = onlyRequest();
    const QJsonObject body = bodyOf(request);
    EXPECT_EQ(body["system"], "S");
    EXPECT_EQ(body["messages"], QJsonArray{QJsonObject({{"role", "user"}, {"content", "Hello"}})});
    // An empty tool list is left out here, whereas the OpenAI client sends it.
    EXPECT_FALSE(body.contains("tools"));
    EXPECT_FALSE(body.contains("tool_choice"));
    // Fast mode halves the token limit of max mode, 4096 against 8192, and raises the temperature
    // from 0.12 to 0.35.
    EXPECT_EQ(body["max_tokens"], 4096);
    EXPECT_EQ(body["temperature"], 0.35);
}

TEST_F(RemoteProviderClientsTest, AnthropicReplies)
{
    provider.enqueue("POST", "/v1/messages", anthropicToolUse("toolu_1", "read_file", {{"path", "a"}}));
    const auto tool = AIClient::anthropicChat(provider.baseUrl() + "/v1", "m", "k", AgentMode::max, kRemoteConversation,
                                              std::nullopt, onDelta);
    ASSERT_TRUE(tool.ok());
    // The text block before the call says what the model is about to do.
    EXPECT_EQ(tool.value(), (AIChatResult{"", QString("read_file"), QJsonObject{{"path", "a"}}, QString("toolu_1"),
                                          "anthropic", {{"read_file", {{"path", "a"}}}}, "Let me look.",
                                          AIReplyEnd::complete, "m"}));
    EXPECT_TRUE(deltas.isEmpty());

    // The call is split over two text blocks, so it can be parsed only after they are joined. The
    // block between them has a text as well but is skipped because of its type; if it were
    // included, the JSON would break.
    const QByteArray twoBlocks = R"({"content": [{"type": "text", "text": " {\"name\": \"list_files\","},
        {"type": "thinking", "text": "ignored"},
        {"type": "text", "text": " \"arguments\": {}} "}]})";
    provider.enqueue("POST", "/v1/messages", FakeHttpServer::json(twoBlocks));
    const auto text = AIClient::anthropicChat(provider.baseUrl(), "m", "k", AgentMode::max, kRemoteConversation,
                                              std::nullopt, onDelta);
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(text.value().content, R"({"name": "list_files", "arguments": {}})");
    EXPECT_EQ(text.value().toolName, QString("list_files"));
    // A call found in the text leaves connectedVia empty, whereas the native call above sets it to
    // "anthropic".
    EXPECT_EQ(text.value().connectedVia, "");
    EXPECT_EQ(deltas, QStringList{R"( {"name": "list_files", "arguments": {}} )"});
}

TEST_F(RemoteProviderClientsTest, AnthropicErrors)
{
    // Longer than both limits, so that each cut shows: 200 characters are kept for a rejected key
    // and 300 for other statuses.
    const QByteArray longBody(400, 'x');
    struct Case {
        FakeHttpServer::Reply reply;
        QString expected;
    };
    // Both 401 and 403 count as a rejected key. The last three replies are valid JSON of the wrong
    // shape: content that is no array, an entry that is no object, and an array at the top.
    const QList<Case> cases{
        {errorReply(401, "bad key"), QStringLiteral("Anthropic HTTP 401 — invalid API key: bad key")},
        {errorReply(403, longBody), QStringLiteral("Anthropic HTTP 403 — invalid API key: ") + QString(200, 'x')},
        {errorReply(529, longBody), QStringLiteral("Anthropic HTTP 529: ") + QString(300, 'x')},
        {FakeHttpServer::json(R"({"content": "text"})"), "Bad Anthropic JSON"},
        {FakeHttpServer::json(R"({"content": [1]})"), "Bad Anthropic JSON"},
        {FakeHttpServer::json(R"([])"), "Bad Anthropic JSON"},
    };
    for (const Case& c : cases) {
        provider.enqueue("POST", "/v1/messages", c.reply);
        const auto outcome
            = AIClient::anthropicChat(provider.baseUrl(), "m", "k", AgentMode::max, kRemoteConversation, std::nullopt, {});
        ASSERT_FALSE(outcome.ok()) << c.expected.toStdString();
        EXPECT_EQ(outcome.error().description, c.expected);
        EXPECT_EQ(outcome.error().domain, AIClientError::Domain::AIClient);
    }
    // The check works from the description alone, so the wording of these messages matters to the
    // code that decides on a retry or a hint.
    EXPECT_TRUE(AIClient::isAuthFailure(AIClient::aiError("Anthropic HTTP 401 — invalid API key: x")));

    // A body that does not parse keeps the Json domain, unlike the wrongly shaped replies above.
    provider.enqueue("POST", "/v1/messages", FakeHttpServer::json("not json"));
    const auto notJson
        = AIClient::anthropicChat(provider.baseUrl(), "m", "k", AgentMode::max, kRemoteConversation, std::nullopt, {});
    ASSERT_FALSE(notJson.ok());
    EXPECT_EQ(notJson.error().domain, AIClientError::Domain::Json);

    const auto badURL = AIClient::anthropicChat("not a url", "m", "k", AgentMode::max, kRemoteConversation, std::nullopt, {});
    ASSERT_FALSE(badURL.ok());
    EXPECT_EQ(badURL.error().description, "Bad Anthropic URL");
}

TEST_F(RemoteProviderClientsTest, OpenAIURLJoins)
{
    // A handler for any path lets a wrongly joined address still get an answer, so the mistake
    // shows up in the path comparison.
    provider.setHandler([](const FakeHttpServer::RecordedRequest&) { return openAIText("ok"); });
    // A bare host and a base ending in /api get /v1 added, another path such as /openai is taken
    // as complete, and a full address ending in /chat/completions is left alone.
    const QList<QPair<QString, QString>> cases{
        {"", "/v1/chat/completions"},
        {"/v1/", "/v1/chat/completions"},
        {"/openai", "/openai/chat/completions"},
        {"/api", "/api/v1/chat/completions"},
        {"/x/chat/completions", "/x/chat/completions"},
    };
    for (const auto& [suffix, path] : cases) {
        provider.clearRequests();
        ASSERT_TRUE(AIClient::openAIChat(provider.baseUrl() + suffix, "m", "", AgentMode::fast, {}, std::nullopt, {})
                        .ok());
        EXPECT_EQ(onlyRequest().path, path) << suffix.toStdString();
    }
    // An address that parses but has a scheme other than HTTP is refused too.
    EXPECT_EQ(AIClient::openAIChat("ftp://host", "m", "", AgentMode::fast, {}, std::nullopt, {}).error().description,
              "Bad URL");
}

TEST_F(RemoteProviderClientsTest, OpenAIRequest)
{
    provider.setReply("POST", "/v1/chat/completions", openAIText("ok"));
    // As with the public chat client, a missing role becomes user, missing content becomes an
    // empty string and unknown keys are dropped.
    const AIMessages messages{{{"role", "system"}, {"content", "S"}},
                              {{"content", "no role"}, {"extra", "dropped"}},
                              {{"role", "assistant"}}};
    // A pasted key that ends in a line break still makes one header.
    ASSERT_TRUE(AIClient::openAIChat(provider.baseUrl(), "gpt-x", "sk-1\r\n", AgentMode::max, messages,
                                     sampleRemoteTools(), {})
                    .ok());
    const auto request = onlyRequest();
    EXPECT_EQ(request.header("authorization"), "Bearer sk-1");
    EXPECT_EQ(request.header("x-title"), "DUZIVE");
    EXPECT_EQ(request.header("http-referer"), AIClient::vendorWebAddress);
    const QJsonArray tools = sampleRemoteTools();
    // Tools pass through nearly untouched: the bare entry stays bare, and the nameless one is sent
    // on, where the Anthropic client drops it. A tool list also brings tool_choice with it.
    const QJsonObject expected{
        {"model", "gpt-x"},
        {"stream", false},
        {"max_tokens", 8192},
        {"temperature", 0.12},
        {"messages", QJsonArray{QJsonObject{{"role", "system"}, {"content", "S"}},
                                QJsonObject{{"role", "user"}, {"content", "no role"}},
                                QJsonObject{{"role", "assistant"}, {"content", ""}}}},
        {"tools", QJsonArray{QJsonObject{{"type", "function"}, {"function", tools[0]["function"]}}, tools[1],
                             QJsonObject{{"type", "function"}, {"function", tools[2]["function"]}}}},
        {"tool_choice", "auto"}};
    EXPECT_EQ(bodyOf(request), expected);

    // No key, no Bearer; an empty tool list is still sent, no tool list is not.
    provider.clearRequests();
    ASSERT_TRUE(AIClient::openAIChat(provider.baseUrl(), "m", "", AgentMode::fast, {}, QJsonArray(), {}).ok());
    auto body = bodyOf(onlyRequest());
    EXPECT_TRUE(onlyRequest().header("authorization").isEmpty());
    EXPECT_EQ(body["tools"], QJsonArray());
    EXPECT_EQ(body["tool_choice"], "auto");
    // An empty conversation stays empty here; no "Hello" is put in.
    EXPECT_EQ(body["messages"], QJsonArray());
    provider.clearRequests();
    ASSERT_TRUE(AIClient::openAIChat(provider.baseUrl(), "m", "", AgentMode::fast, {}, std::nullopt, {}).ok());
    body = bodyOf(onlyRequest());
    EXPECT_FALSE(body.contains("tools"));
    EXPECT_FALSE(body.contains("tool_choice"));
}

TEST_F(RemoteProviderClientsTest, OpenAIReplies)
{
    const auto turn = [&] {
        return AIClient::openAIChat(provider.baseUrl(), "m", "k", AgentMode::fast, kRemoteConversation, std::nullopt,
                                    onDelta);
    };
    // Arguments that are no JSON: a call that is answered, never one run without them.
    provider.enqueue("POST", "/v1/chat/completions", openAIToolCall("call_1", "write_file", "not json", "Sure."));
    // The broken call is kept in the list with its problem, so the model can be told about it,
    // while toolName stays empty so that code reading the single fields finds nothing to run.
    auto outcome = turn();
    ASSERT_TRUE(outcome.ok());
    ASSERT_EQ(outcome.value().toolCalls.size(), 1);
    EXPECT_EQ(outcome.value().toolCalls.first().name, "write_file");
    EXPECT_EQ(outcome.value().toolCalls.first().problem, "the arguments of write_file are not a valid JSON object");
    EXPECT_EQ(outcome.value().toolName, std::nullopt);
    EXPECT_EQ(outcome.value().content, "");
    // Text that comes with a call is reasoning, not an answer, so content and the deltas stay
    // empty.
    EXPECT_EQ(outcome.value().reasoning, "Sure.");
    EXPECT_TRUE(deltas.isEmpty());

    // The arguments come as a string of JSON and must be turned into an object.
    provider.enqueue("POST", "/v1/chat/completions", openAIToolCall("call_2", "read_file", R"({"path":"a"})"));
    outcome = turn();
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome.value().toolArgs, QJsonObject({{"path", "a"}}));

    provider.enqueue("POST", "/v1/chat/completions", openAIText("  Done.\n"));
    outcome = turn();
    ASSERT_TRUE(outcome.ok());
    // The result is trimmed while the delta below keeps its spaces and line break. A plain answer
    // has no tool fields and leaves connectedVia empty.
    EXPECT_EQ(outcome.value(),
              (AIChatResult{"Done.", std::nullopt, std::nullopt, std::nullopt, "", {}, {}, AIReplyEnd::complete, "m"}));
    EXPECT_EQ(deltas, QStringList{"  Done.\n"});
}

TEST_F(RemoteProviderClientsTest, OpenAIErrors)
{
    struct Case {
        FakeHttpServer::Reply reply;
        QString expected;
    };
    // Checks further down use the entries by index, so new ones belong at the end. The 401 text
    // names the host stored in SetUp and leaves out the server's body; other statuses keep up to
    // 300 characters of it.
    const QList<Case> cases{
        {errorReply(401, "no"), QStringLiteral("Need API key for gateway.example.test — paste in Settings → Models → "
                                               "Fallback API key")},
        {errorReply(404, QByteArray(350, 'y')), QStringLiteral("OpenAI HTTP 404: ") + QString(300, 'y')},
        {errorReply(429, "Rate limit reached"), QStringLiteral("OpenAI HTTP 429: Rate limit reached")},
        {FakeHttpServer::json(R"({"choices": []})"), "Bad OpenAI response"},
        {FakeHttpServer::json(R"({"choices": [{"text": "x"}]})"), "Bad OpenAI response"},
    };
    for (const Case& c : cases) {
        provider.enqueue("POST", "/v1/chat/completions", c.reply);
        const auto outcome = AIClient::openAIChat(provider.baseUrl(), "m", "k", AgentMode::fast, {}, std::nullopt, {});
        ASSERT_FALSE(outcome.ok());
        EXPECT_EQ(outcome.error().description, c.expected);
    }
    // Both checks read the description, so the 401 message must be recognised even though it
    // contains no status number.
    EXPECT_TRUE(AIClient::isAuthFailure(AIClient::aiError(cases[0].expected)));
    EXPECT_TRUE(AIClient::isRateLimitError(AIClient::aiError(cases[2].expected)));
    EXPECT_FALSE(AIClient::isAuthFailure(AIClient::aiError(cases[1].expected)));
}

TEST_F(RemoteProviderClientsTest, ModelLists)
{
    // One server offers two lists, so the path decides which is read. The first base already
    // contains /v1, and the second is the bare host, to which it has to be added.
    provider.setReply("GET", "/openai/v1/models", openAIModels({"b", "a"}));
    provider.setReply("GET", "/v1/models",
                      FakeHttpServer::json(R"({"data": [{"id": "b"}, {"id": "a"}, {"object": "x"}]})"));
    auto listed = AIClient::listOpenAIModels(provider.baseUrl() + "/openai/v1/", "k");
    ASSERT_TRUE(listed.ok());
    EXPECT_EQ(listed.value(), QStringList({"a", "b"}));
    EXPECT_EQ(provider.requests().last().header("authorization"), "Bearer k");

    listed = AIClient::listOpenAIModels(provider.baseUrl(), "");
    ASSERT_TRUE(listed.ok());
    EXPECT_EQ(listed.value(), QStringList({"a", "b"}));
    EXPECT_TRUE(provider.requests().last().header("authorization").isEmpty());

    // An object without an id was skipped above, but an element that is no object makes the whole
    // list empty, including the valid "a".
    provider.setReply("GET", "/v1/models", FakeHttpServer::json(R"({"data": [{"id": "a"}, 3]})"));
    EXPECT_EQ(AIClient::listOpenAIModels(provider.baseUrl(), "").value(), QStringList());
    // Listing has its own text for a rejected key, different from the one for a chat turn.
    provider.setReply("GET", "/v1/models", errorReply(401, "x"));
    EXPECT_EQ(AIClient::listOpenAIModels(provider.baseUrl(), "").error().description,
              QStringLiteral("Need API key — Open WebUI → Settings → Account → API key"));
    // The body "down" does not appear in the error, unlike in a failed chat.
    provider.setReply("GET", "/v1/models", errorReply(500, "down"));
    EXPECT_EQ(AIClient::listOpenAIModels(provider.baseUrl(), "").error().description, "OpenAI HTTP 500");
}

TEST_F(RemoteProviderClientsTest, FrontierRetriesOnceWithTheConfiguredModel)
{
    // The queue fixes the order: the attempt with the turn's model fails, and the one with the
    // configured model is answered.
    provider.enqueue("POST", "/v1/chat/completions", errorReply(404, "no such model"));
    provider.enqueue("POST", "/v1/chat/completions", openAIText("12345678"));
    const AIClient::FrontierTurnSettings settings{FrontierProvider::openai, provider.baseUrl(), "k", "fast-model",
                                                  "big-model"};
    const AIMessages messages{{{"role", "user"}, {"content", QString(4000, 'a')}}};
    const auto outcome = AIClient::frontierChat(settings, AgentMode::max, messages, std::nullopt, {});
    ASSERT_TRUE(outcome.ok());
    const auto requests = provider.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(bodyOf(requests[0])["model"], "fast-model");
    EXPECT_EQ(bodyOf(requests[1])["model"], "big-model");
    // Usage is estimated at four characters a token: 4000 characters sent give 1000, and the 8
    // received give 2. The single record belongs to the model that answered; the failed attempt is
    // not counted.
    EXPECT_EQ(UsageAnalytics::load(), QList<UsageAnalytics::Record>({{"big-model", 1, 1000, 2}}));
}

TEST_F(RemoteProviderClientsTest, FrontierFailsWithoutRetry)
{
    struct Case {
        const char* label;
        FrontierProvider provider;
        QString path;
        FakeHttpServer::Reply reply;
        QString turnModel;
    };
    // Each case rules out the retry for a different reason. A rejected key would fail with any
    // model, so the two different names do not help; in the other case the configured model is the
    // one that has just failed.
    const QList<Case> cases{
        {"rejected key", FrontierProvider::anthropic, "/v1/messages", errorReply(401, "invalid x-api-key"), "fast"},
        {"turn model is the configured one", FrontierProvider::groq, "/v1/chat/completions", errorReply(500, "down"),
         "big"},
    };
    for (const Case& c : cases) {
        provider.clearRequests();
        // A standing reply would answer a second attempt too, so a retry would show as two
        // requests.
        provider.setReply("POST", c.path, c.reply);
        const AIClient::FrontierTurnSettings settings{c.provider, provider.baseUrl(), "k", c.turnModel, "big"};
        const auto outcome = AIClient::frontierChat(settings, AgentMode::max, kRemoteConversation, std::nullopt, {});
        ASSERT_FALSE(outcome.ok()) << c.label;
        EXPECT_EQ(provider.requests().size(), 1) << c.label;
    }
    // Failed turns leave no usage record.
    EXPECT_TRUE(UsageAnalytics::load().isEmpty());
}

TEST_F(RemoteProviderClientsTest, FrontierTurnSettingsPickTheAdvisorOnAFirstBuildTurn)
{
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setString(FrontierModelStore::Keys::provider, "openai");
    defaults.setBool(FrontierModelStore::Keys::advisorEnabled, true);
    defaults.setBool(FrontierModelStore::Keys::fastMode, true);
    defaults.setString(FrontierModelStore::Keys::model, "gpt-4.1");
    FrontierModelStore::setApiKey("sk-9");
    const AIMessages fresh{{{"role", "user"}, {"content", "build"}}};
    // The same conversation with an assistant message added, which is enough for it to stop being
    // a first turn.
    AIMessages answered = fresh;
    answered.append({{"role", "assistant"}, {"content", "ok"}});
    const QJsonArray tools{QJsonObject{{"name", "t"}}};

    const auto first = AIClient::frontierTurnSettings(fresh, tools);
    // The advisor model is used when the conversation has no answer yet and there are tools. The
    // two checks at the end each take away one of these conditions and get the fast model instead.
    EXPECT_EQ(first.turnModel, "gpt-4o");
    // The stored model is kept beside the turn's model, which is what frontierChat falls back on
    // for its retry.
    EXPECT_EQ(first.configuredModel, "gpt-4.1");
    EXPECT_EQ(first.apiKey, "sk-9");
    // No address is stored in this test, so this is the provider's default.
    EXPECT_EQ(first.baseURL, "https://api.openai.com");
    EXPECT_EQ(AIClient::frontierTurnSettings(answered, tools).turnModel, "gpt-4o-mini");
    EXPECT_EQ(AIClient::frontierTurnSettings(fresh, QJsonArray()).turnModel, "gpt-4o-mini");
}

TEST_F(RemoteProviderClientsTest, SmokeTest)
{
    // The white space around the reply must not reach the status line.
    provider.enqueue("POST", "/v1/chat/completions", openAIText("\n OK \n"));
    auto status = AIClient::chatSmokeTest(FrontierProvider::groq, provider.baseUrl(), "llama", "k");
    ASSERT_TRUE(status.ok());
    EXPECT_EQ(status.value(), QStringLiteral("✅ Connected — llama replied: OK"));
    const QJsonObject body = bodyOf(provider.requests().last());
    EXPECT_EQ(body["messages"],
              QJsonArray{QJsonObject({{"role", "user"}, {"content", "Reply with exactly: OK"}})});
    // This is the temperature of max mode.
    EXPECT_EQ(body["temperature"], 0.12);

    // A reply that is a tool call has no content to quote, yet it proves the connection, so the
    // test passes with a placeholder text.
    provider.enqueue("POST", "/v1/messages", anthropicToolUse("t", "read_file", {}));
    status = AIClient::chatSmokeTest(FrontierProvider::anthropic, provider.baseUrl(), "claude", "k");
    ASSERT_TRUE(status.ok());
    EXPECT_EQ(status.value(), QStringLiteral("✅ Connected — claude replied: (tool/empty)"));

    provider.enqueue("POST", "/v1/chat/completions", errorReply(401, ""));
    EXPECT_FALSE(AIClient::chatSmokeTest(FrontierProvider::custom, provider.baseUrl(), "m", "k").ok());
    EXPECT_TRUE(UsageAnalytics::load().isEmpty()); // a key test is no usage
}
