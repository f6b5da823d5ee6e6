/*
 * Checks the public chat client against a fake gateway: the status probe, the body it posts and
 * how it turns replies into results or errors. SetUp points the stored base address at the
 * gateway, and tests that need a bad address overwrite that setting halfway through. Replies are
 * mostly queued one per call, so their order must follow the order of the turns.
 */
#include "services/ai/AIEndpoints.h"
#include "services/ai/PublicChatClient.h"
#include "support/FakeModelProviders.h"
#include "support/TestHome.h"

#include <QJsonArray>

using namespace FakeModelProviders;

namespace {

class PublicChatClientTest : public TestHomeFixture {
protected:
    void SetUp() override
    {
        // The slash at the end is deliberate: requests must still arrive at /api/chat, while
        // Answers expects the result to name the address with the slash, as stored.
        UserDefaults::standard().setString(QLatin1String(AIClient::EndpointKeys::publicChatBase),
                                           gateway.baseUrl() + "/");
    }

    FakeHttpServer gateway{QStringLiteral("127.0.0.3")};
};

} // namespace

TEST_F(PublicChatClientTest, StatusCheck)
{
    struct Case {
        FakeHttpServer::Reply reply;
        bool reachable;
    };
    // Within a JSON object, ok must be the boolean false to report the service as down. A missing
    // ok or the string "no" still counts as reachable, whereas a body that is no object, or an
    // error status, does not.
    const QList<Case> cases{
        {FakeHttpServer::json("{}"), true},
        {FakeHttpServer::json(R"({"ok": true})"), true},
        {FakeHttpServer::json(R"({"ok": "no"})"), true},
        {FakeHttpServer::json(R"({"ok": false})"), false},
        {FakeHttpServer::json("[]"), false},
        {FakeHttpServer::json("not json"), false},
        {errorReply(503, "{}"), false},
    };
    for (const Case& c : cases) {
        gateway.enqueue("GET", "/api/chat/status", c.reply);
        EXPECT_EQ(AIClient::isPublicChatReachable(), c.reachable) << c.reply.body.toStdString();
    }
    // A refused connection must give a plain false as well.
    UserDefaults::standard().setString(QLatin1String(AIClient::EndpointKeys::publicChatBase), "http://127.0.0.1:9");
    EXPECT_FALSE(AIClient::isPublicChatReachable());
}

TEST_F(PublicChatClientTest, RequestCarriesTheConversationOnly)
{
    gateway.setReply("POST", "/api/chat", gatewayText("hi"));
    // These messages are incomplete on purpose: the extra name key is dropped, a missing role
    // becomes user and missing content becomes an empty string.
    const AIMessages messages{{{"role", "system"}, {"content", "S"}, {"name", "extra"}},
                              {{"content", "no role"}},
                              {{"role", "assistant"}}};
    const QJsonArray tools{QJsonObject{{"name", "t"}}};
    ASSERT_TRUE(AIClient::publicChat(AgentMode::max, messages, tools, {}).ok());
    ASSERT_TRUE(AIClient::publicChat(AgentMode::fast, messages, std::nullopt, {}).ok());
    // An empty conversation is sent as a single "Hello" from the user, as the check on the third
    // request shows.
    ASSERT_TRUE(AIClient::publicChat(AgentMode::fast, {}, std::nullopt, {}).ok());

    const auto requests = gateway.requests("POST", "/api/chat");
    ASSERT_EQ(requests.size(), 3);
    const QJsonObject expected{{"stream", false},
                               {"messages", QJsonArray{QJsonObject{{"role", "system"}, {"content", "S"}},
                                                       QJsonObject{{"role", "user"}, {"content", "no role"}},
                                                       QJsonObject{{"role", "assistant"}, {"content", ""}}}}};
    EXPECT_EQ(bodyOf(requests[0]), expected);
    EXPECT_EQ(requests[1].body, requests[0].body); // mode and tools change nothing
    EXPECT_EQ(bodyOf(requests[2])["messages"],
              QJsonArray{QJsonObject({{"role", "user"}, {"content", "Hello"}})});
    EXPECT_EQ(requests[0].header("content-type"), "application/json");
    // The request to the gateway carries no key.
    EXPECT_TRUE(requests[0].header("authorization").isEmpty());
}

TEST_F(PublicChatClientTest, Answers)
{
    QStringList deltas;
    // Captures deltas by reference, so the list has to be cleared between turns whose text is
    // checked.
    const auto turn = [&] {
        return AIClient::publicChat(AgentMode::fast, {{{"role", "user"}, {"content", "x"}}}, std::nullopt,
                                    [&](const QString& text) { deltas.append(text); });
    };
    // The reply as a whole is a tool call written as text. It is parsed into the tool fields and
    // also stays in content without the line breaks around it, while the callback gets it with
    // them.
    const QString call = R"({"name": "read_file", "arguments": {"path": "a"}})";
    gateway.enqueue("POST", "/api/chat", gatewayText("\n" + call + "\n"));
    auto outcome = turn();
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome.value(), (AIChatResult{call, QString("read_file"), QJsonObject{{"path", "a"}}, std::nullopt,
                                             gateway.baseUrl() + "/", {{"read_file", {{"path", "a"}}}}}));
    EXPECT_EQ(deltas, QStringList{"\n" + call + "\n"});

    deltas.clear();
    // A reply that is ok but has no text is a success with empty content, and the callback is not
    // run.
    gateway.enqueue("POST", "/api/chat", FakeHttpServer::json(R"({"ok": true})"));
    outcome = turn();
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome.value().content, "");
    EXPECT_EQ(outcome.value().toolName, std::nullopt);
    EXPECT_TRUE(deltas.isEmpty());

    struct Failure {
        FakeHttpServer::Reply reply;
        QString expected;
    };
    // With ok false the server's own error is used when there is one, and a general text
    // otherwise. For an HTTP error the body is cut: of the 250 characters sent here, 200 remain.
    const QList<Failure> failures{
        {FakeHttpServer::json(R"({"ok": false})"), "Public chat failed"},
        {FakeHttpServer::json(R"({"ok": false, "error": "quota exhausted"})"), "quota exhausted"},
        {FakeHttpServer::json(R"(["x"])"), "Bad public chat JSON"},
        {errorReply(502, QByteArray(250, 'z')), QStringLiteral("Public chat HTTP 502: ") + QString(200, 'z')},
    };
    for (const Failure& f : failures) {
        gateway.enqueue("POST", "/api/chat", f.reply);
        outcome = turn();
        ASSERT_FALSE(outcome.ok());
        EXPECT_EQ(outcome.error().description, f.expected);
    }
    // Broken JSON is reported in the Json domain, unlike the array above, which parses but is no
    // object.
    gateway.enqueue("POST", "/api/chat", FakeHttpServer::json("{"));
    EXPECT_EQ(turn().error().domain, AIClientError::Domain::Json);

    // An address without a scheme is refused with an error of its own.
    UserDefaults::standard().setString(QLatin1String(AIClient::EndpointKeys::publicChatBase), "nowhere");
    EXPECT_EQ(turn().error().description, "Bad public chat URL");
}
