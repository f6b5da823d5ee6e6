/*
 * Drives whole chat turns against fake HTTP servers and checks which route answers, what the user
 * is told and what is logged. A test scripts the replies, then calls turn(), which gathers the
 * route messages in routes; the requests each server recorded show who was asked and how often.
 * The walk goes from the frontier provider through the Ollama servers to the gateways, with
 * cooldown, key handling and cancellation on the way. The log path, the environment variable and
 * the cooldown outlast a test, so the fixture resets them.
 */
#include "OllamaServers.h"

#include "platform/CancelToken.h"
#include "services/ai/AIClient.h"
#include "services/ai/FrontierCooldown.h"
#include "services/ai/FrontierModelStore.h"
#include "services/ai/RouteLog.h"
#include "support/FakeModelProviders.h"
#include "support/TestClock.h"

#include <QCoroTask>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <thread>

using namespace std::chrono_literals;
using namespace FakeModelProviders;

namespace {

// The lengths of these two texts feed the token estimate in the route log, so changing a word can
// change the "~4 tok" that FrontierAnswersFirst expects.
const AIMessages kRouteConversation{{{"role", "system"}, {"content", "Be brief."}},
                               {{"role", "user"}, {"content", "hi there"}}};
// The display name that route messages and errors use for the provider that activateFrontier()
// stores as "custom".
const QString kRouteProviderName = QStringLiteral("Custom OpenAI-compatible");

// A loopback port that nothing listens on.
int unusedLoopbackPort(const QString& host)
{
    // The probe holds the port only until this function returns; its destructor then frees it, and
    // a later connection is refused.
    FakeHttpServer probe(host);
    return probe.port();
}

// The whole route: two Ollama servers (local network and this machine), the vendor
// gateway, the legacy gateway and a remote provider, each a fake on its own loopback
// address; the route log written to a file of the test's own.
class AIClientRouteTest : public OllamaServersFixture {
protected:
    void SetUp() override
    {
        OllamaServersFixture::SetUp();
        UserDefaults& defaults = UserDefaults::standard();
        defaults.setString(QLatin1String(AIClient::EndpointKeys::publicChatBase), gateway.baseUrl());
        // The client appends "/chat/completions" to this base, which is why tests script the
        // legacy gateway at "/api/v1/chat/completions". The public base above has no path, and its
        // requests go to "/api/chat" and "/api/chat/status".
        defaults.setString(QLatin1String(AIClient::EndpointKeys::legacyGatewayBase), legacy.baseUrl() + "/api/v1");
        FrontierCooldown::reset();
        RouteLog::setPath(testHome.path("route.log"));
        // RouteLog writes nothing while this variable is unset, and logLines() would then come
        // back empty.
        qputenv(RouteLog::kEnvironmentVariable, "");
    }

    // A cooldown left over from a rate-limit test would make the next test skip the frontier, and
    // a leftover path would send its log lines to this test's file.
    void TearDown() override
    {
        qunsetenv(RouteLog::kEnvironmentVariable);
        RouteLog::setPath(QString());
        FrontierCooldown::reset();
    }

    // Makes the remote fake the frontier provider, so later turns ask it before any Ollama server.
    // The stored key comes back in the request as a Bearer header.
    void activateFrontier()
    {
        UserDefaults& defaults = UserDefaults::standard();
        defaults.setBool(FrontierModelStore::Keys::enabled, true);
        defaults.setString(FrontierModelStore::Keys::provider, "custom");
        defaults.setString(FrontierModelStore::Keys::customBaseURL, remote.baseUrl() + "/v1");
        defaults.setString(FrontierModelStore::Keys::model, "m1");
        FrontierModelStore::setApiKey("sk-remote");
    }

    // Nothing answers on either Ollama port.
    void closeOllama()
    {
        UserDefaults& defaults = UserDefaults::standard();
        defaults.setInteger(QLatin1String(AIClient::EndpointKeys::lanOllamaPort), unusedLoopbackPort(lan.host()));
        defaults.setInteger(QLatin1String(AIClient::EndpointKeys::localOllamaPort), unusedLoopbackPort(local.host()));
        // Comes after both ports are stored, so the presets are installed with the dead ports
        // already in place.
        AIClient::installPresetEndpoints();
    }

    // The model list and the chat reply are set apart, so a server can list a model and then fail
    // to chat, or list nothing and still answer.
    void serveOllama(FakeHttpServer& server, const QStringList& models, const FakeHttpServer::Reply& chat)
    {
        server.setReply("GET", "/api/tags", tags(models));
        server.setReply("POST", "/api/chat", chat);
    }

    AIOutcome<AIChatResult> turn(const ModelProfile& profile = ModelProfile::composerFast(),
                                 const std::optional<QJsonArray>& tools = std::nullopt)
    {
        // Only the messages of the latest turn are kept. The servers' recorded requests are not
        // cleared, so in tests with several turns their counts add up.
        routes.clear();
        return AIClient::chat(profile, AgentMode::max, kRouteConversation, tools, {},
                              [this](const QString& message) { routes.append(message); });
    }

    QStringList logLines() const
    {
        // A log that was never written counts as no lines, which lets a test check that nothing
        // was logged.
        QFile file(testHome.path("route.log"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
        static const QRegularExpression stamp(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \+0000\] )");
        for (QString& line : lines) {
            // The stamp is checked before it is removed: remove() leaves a line without a match
            // untouched, so a malformed stamp would otherwise show up only as a puzzling text
            // difference.
            EXPECT_TRUE(stamp.match(line).hasMatch()) << line.toStdString();
            line.remove(stamp);
        }
        return lines;
    }

    // Counts chat posts only, leaving out the "/api/tags" requests that list a server's models.
    int chatRequests(const FakeHttpServer& server) const { return server.requests("POST", "/api/chat").size(); }

    FakeHttpServer gateway{QStringLiteral("127.0.0.3")};
    FakeHttpServer legacy{QStringLiteral("127.0.0.4")};
    FakeHttpServer remote{QStringLiteral("127.0.0.5")};
    // Stands for a server named in a profile's baseURL; neither SetUp() nor activateFrontier()
    // points a preference at it.
    FakeHttpServer own{QStringLiteral("127.0.0.6")};
    QStringList routes;
};

} // namespace

TEST_F(AIClientRouteTest, FrontierAnswersFirst)
{
    activateFrontier();
    remote.setReply("POST", "/v1/chat/completions", openAIText("from the frontier"));
    serveOllama(lan, {"qwen3:14b"}, FakeModelProviders::ollamaChat("from ollama"));

    const auto outcome = turn();
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome.value().content, "from the frontier");
    EXPECT_EQ(outcome.value().connectedVia, "");
    EXPECT_EQ(routes, QStringList({"Frontier: " + kRouteProviderName + " · m1",
                                   "Connected via " + kRouteProviderName + " (m1)"}));
    EXPECT_EQ(remote.requests().first().header("authorization"), "Bearer sk-remote");
    // The lan server was scripted to answer, so its empty record shows that a frontier success
    // ends the walk before any Ollama server is even asked for its models.
    EXPECT_TRUE(lan.requests().isEmpty());
    // 9 + 8 characters of content make 4 estimated tokens.
    EXPECT_EQ(logLines(), QStringList({"CALL frontier m1 ~4 tok, tools=0", "OK frontier m1 — wrote real reply"}));
}

TEST_F(AIClientRouteTest, RateLimitCoolsTheFrontierDownFor75Seconds)
{
    // The cooldown is measured on this clock, so the test moves through 75 seconds without
    // waiting.
    TestClock::Scope clock;
    activateFrontier();
    remote.setReply("POST", "/v1/chat/completions", errorReply(429, "Rate limit reached for tokens per minute"));
    serveOllama(lan, {"qwen3:14b"}, FakeModelProviders::ollamaChat("local answer"));

    auto outcome = turn();
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome.value().connectedVia, lan.baseUrl());
    // Only the first two messages are compared here; the Ollama attempt that follows them is
    // covered by the last one below.
    EXPECT_EQ(routes.mid(0, 2), QStringList({"Frontier: " + kRouteProviderName + " · m1",
                                             "Frontier " + kRouteProviderName
                                                 + " hit its rate limit — local models for 75 s…"}));
    EXPECT_EQ(routes.last(), "Connected via " + lan.baseUrl() + " · qwen3:14b");
    EXPECT_EQ(logLines().last(),
              "RATE-LIMIT frontier: OpenAI HTTP 429: Rate limit reached for tokens per minute");
    EXPECT_EQ(remote.requests().size(), 1);

    // At 74 s the frontier is still resting: it is skipped, the skip is logged, and the remote
    // count stays at 1.
    clock.clock().advance(74s);
    ASSERT_TRUE(turn().ok());
    EXPECT_EQ(routes.first(), "Frontier " + kRouteProviderName + " over quota — using local models this step");
    EXPECT_EQ(logLines().last(), "SKIP frontier (cooldown)");
    EXPECT_EQ(remote.requests().size(), 1);

    // This makes exactly 75 s, and the frontier is asked again, so the rest is over at the limit
    // itself and not after it. The remote still replies 429, but the local server carries the
    // turn.
    clock.clock().advance(1s);
    ASSERT_TRUE(turn().ok());
    EXPECT_EQ(remote.requests().size(), 2);
}

TEST_F(AIClientRouteTest, RateLimitRestsAsLongAsTheProviderAsks)
{
    TestClock::Scope clock;
    activateFrontier();
    FakeHttpServer::Reply limited = errorReply(429, R"({"error":{"message":"Rate limit reached"}})");
    // Replaces the 75 s used when the reply has no such header; the message and the rest both
    // follow the 20 s given here.
    limited.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray("20")));
    remote.setReply("POST", "/v1/chat/completions", limited);
    serveOllama(lan, {"qwen3:14b"}, FakeModelProviders::ollamaChat("local answer"));

    ASSERT_TRUE(turn().ok());
    EXPECT_EQ(routes[1], "Frontier " + kRouteProviderName + " hit its rate limit — local models for 20 s…");
    // The same edge as before: after 19 s the remote has had one request, and one second later the
    // next turn brings the second.
    clock.clock().advance(19s);
    ASSERT_TRUE(turn().ok());
    EXPECT_EQ(remote.requests().size(), 1);
    clock.clock().advance(1s);
    ASSERT_TRUE(turn().ok());
    EXPECT_EQ(remote.requests().size(), 2);
}

TEST_F(AIClientRouteTest, EveryFailedRouteIsNamed)
{
    activateFrontier();
    closeOllama();
    // Points the public gateway at a dead port too, so no later route can rescue the turn.
    UserDefaults::standard().setString(QLatin1String(AIClient::EndpointKeys::publicChatBase),
                                       QStringLiteral("http://127.0.0.3:%1").arg(unusedLoopbackPort("127.0.0.3")));
    remote.setReply("POST", "/v1/chat/completions", errorReply(500, "model is overloaded"));

    const auto outcome = turn();
    ASSERT_FALSE(outcome.ok());
    // Read after closeOllama(), because the address carries the port that was just replaced.
    const QString lanBase = AIClient::lanOllamaBaseURL();
    // The failures stand in the order the walk met them, frontier first and then Ollama, joined by
    // semicolons. Only the start is compared, as general advice follows the parenthesis.
    EXPECT_TRUE(outcome.error().description.startsWith(
        "All AI endpoints failed (" + kRouteProviderName + ": OpenAI HTTP 500: model is overloaded; Ollama qwen3:14b @ "
        + lanBase + ": cannot connect to server). "))
        << outcome.error().description.toStdString();
}

TEST_F(AIClientRouteTest, ABusyServerIsAskedFiveTimesInATurn)
{
    // The waits between busy retries run on this clock, so five attempts cost no real time.
    TestClock::Scope clock;
    serveOllama(lan, {"qwen3:14b"}, errorReply(503, "server busy"));
    gateway.setReply("GET", "/api/chat/status", gatewayStatus(false));

    ASSERT_FALSE(turn().ok());
    EXPECT_EQ(chatRequests(lan), 5);

    // A missing model is asked for once.
    lan.clearRequests();
    // The model stays in the tag list, so the server is still picked and asked. A 404 is not a
    // busy error, however, and gets no retries: one request instead of five.
    lan.setReply("POST", "/api/chat", errorReply(404, R"({"error":"model \"qwen3:14b\" not found"})"));
    ASSERT_FALSE(turn().ok());
    EXPECT_EQ(chatRequests(lan), 1);
}

// A rejected key ends the turn with an error that tells the user where to mend it. Falling back,
// as for 429 or 500, would leave the user with local answers and a key that still does not work.
TEST_F(AIClientRouteTest, RejectedKeyFailsAtOnce)
{
    activateFrontier();
    remote.setReply("POST", "/v1/chat/completions", errorReply(401, "bad key"));
    serveOllama(lan, {"qwen3:14b"}, FakeModelProviders::ollamaChat("local answer"));

    const auto outcome = turn();
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().description, kRouteProviderName
                                               + " rejected the API key (HTTP 401: bad key) — check Settings → Models → "
                                                 "Frontier Model → API key");
    EXPECT_EQ(routes.last(), QStringLiteral("Frontier key rejected — fix API key in Settings → Models"));
    // This server would have answered, so its empty record proves that the walk stopped and did
    // not just fail further on.
    EXPECT_TRUE(lan.requests().isEmpty());
    EXPECT_TRUE(local.requests().isEmpty());
    EXPECT_TRUE(gateway.requests().isEmpty());
    // No rest is started, so once the key is corrected the very next turn asks the frontier again.
    EXPECT_FALSE(FrontierCooldown::active());
}

TEST_F(AIClientRouteTest, OtherFrontierFailuresGoOnToOllama)
{
    activateFrontier();
    remote.setReply("POST", "/v1/chat/completions", errorReply(500, "overloaded"));
    serveOllama(lan, {"qwen3:14b"}, FakeModelProviders::ollamaChat("local answer"));

    ASSERT_TRUE(turn().ok());
    EXPECT_EQ(routes[1], "Frontier " + kRouteProviderName + " failed (OpenAI HTTP 500: overloaded) — trying local models…");
    EXPECT_EQ(logLines().last(), "FAIL frontier: OpenAI HTTP 500: overloaded");
    // Only a rate limit starts the cooldown; after a plain 500 the next turn tries the frontier
    // again.
    EXPECT_FALSE(FrontierCooldown::active());
}

TEST_F(AIClientRouteTest, NothingListening)
{
    closeOllama();
    UserDefaults::standard().setString(QLatin1String(AIClient::EndpointKeys::publicChatBase),
                                       QStringLiteral("http://127.0.0.3:%1").arg(unusedLoopbackPort("127.0.0.3")));
    const QString lanBase = AIClient::lanOllamaBaseURL();

    const auto outcome = turn();
    ASSERT_FALSE(outcome.ok());
    // The preset's own server is the local-network host: asked first, and not again by
    // the chain attempt once it could not even list its models.
    EXPECT_EQ(routes, QStringList({"qwen3:14b @ " + lanBase + ": cannot connect to server"}));
    EXPECT_EQ(outcome.error().description,
              "All AI endpoints failed (Ollama qwen3:14b @ " + lanBase + ": cannot connect to server). Local "
              "file/Xcode UI tools still run, but model "
              "inference stays on the server. Fix Ollama at "
                  + lanBase.mid(7) + " or use 127.0.0.3 when online.");
    EXPECT_TRUE(logLines().isEmpty()); // only the frontier steps are logged
}

TEST_F(AIClientRouteTest, FirstOllamaServerAnswers)
{
    // The local-network host lists no models, so this machine's server is chosen; the
    // turn's model comes from what that server has installed.
    lan.setReply("GET", "/api/tags", tags({}));
    // Neither model is the preset's qwen3:14b. The turn settles on the second entry,
    // qwen2.5-coder:7b, so the pick is not simply the first one listed.
    serveOllama(local, {"llama3", "qwen2.5-coder:7b"}, FakeModelProviders::ollamaChat("done"));
    const QJsonArray tools{QJsonObject{{"type", "function"}, {"function", QJsonObject{{"name", "read_file"}}}}};

    const auto outcome = turn(ModelProfile::composerFast(), tools);
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome.value().connectedVia, local.baseUrl());
    EXPECT_EQ(routes, QStringList({lan.baseUrl() + " does not list qwen3:14b",
                                   "Ollama qwen2.5-coder:7b @ " + local.baseUrl(),
                                   "Connected via " + local.baseUrl() + " · qwen2.5-coder:7b"}));
    // The tools reach the server in the request body exactly as the caller passed them.
    EXPECT_EQ(bodyOf(local.requests("POST", "/api/chat").first())["tools"], tools);
}

TEST_F(AIClientRouteTest, AnAnthropicProfileUsesTheLocalPresetForOllama)
{
    serveOllama(lan, {"qwen3:14b"}, FakeModelProviders::ollamaChat("local answer"));
    own.setReply("POST", "/v1/chat/completions", openAIText("own"));
    ModelProfile profile = ModelProfile::composerFast();
    // The profile names a server that would answer, but with this provider kind the turn neither
    // asks it nor sends its model name: the preset's qwen3:14b goes to the lan server instead.
    profile.provider = AIProviderKind::anthropic;
    profile.baseURL = own.baseUrl();
    profile.modelID = "claude-x";
    profile.apiKey = "k";
    const auto outcome = turn(profile);
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome.value().connectedVia, lan.baseUrl());
    EXPECT_EQ(bodyOf(lan.requests("POST", "/api/chat").last())["model"], "qwen3:14b");
    EXPECT_TRUE(own.requests().isEmpty());
}

// The server and model the user chose come first, whatever the local-network host offers;
// the walk goes on to it only when the chosen one does not answer, and says why.
TEST_F(AIClientRouteTest, TheChosenServerIsAskedFirstWithItsOwnModel)
{
    serveOllama(lan, {"qwen2.5-coder:7b", "qwen3:14b"}, FakeModelProviders::ollamaChat("from the presets' server"));
    ModelProfile chosen = ModelProfile::composerFast();
    // A fresh id keeps this profile apart from the composerFast preset it was copied from.
    chosen.id = QUuid::createUuid();
    chosen.name = "gemma-local:2b";
    chosen.modelID = "gemma-local:2b";
    // The trailing slash is there on purpose: route messages and connectedVia are expected to give
    // the address without it.
    chosen.baseURL = own.baseUrl() + "/";
    chosen.smartRoute = false;
    const QJsonArray tools{QJsonObject{{"type", "function"}, {"function", QJsonObject{{"name", "read_file"}}}}};

    serveOllama(own, {"gemma-local:2b"}, FakeModelProviders::ollamaChat("from the chosen server"));
    auto outcome = turn(chosen, tools);
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome.value().content, "from the chosen server");
    EXPECT_EQ(outcome.value().connectedVia, own.baseUrl());
    EXPECT_EQ(bodyOf(own.requests("POST", "/api/chat").last())["model"], "gemma-local:2b");
    // The lan server lists a model that the presets use, and still gets no chat request while the
    // chosen server answers.
    EXPECT_EQ(chatRequests(lan), 0);

    // Listing other models only: the walk finds a server that answers, and the route says
    // the chosen one lacks the model.
    own.setReply("GET", "/api/tags", tags({"llama3"}));
    outcome = turn(chosen, tools);
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome.value().connectedVia, lan.baseUrl());
    EXPECT_EQ(routes.first(), own.baseUrl() + " does not list gemma-local:2b");

    // Down: the walk answers from the presets' server; when nothing answers, the error
    // names the chosen server first.
    chosen.baseURL = QStringLiteral("http://127.0.0.6:%1").arg(unusedLoopbackPort("127.0.0.6"));
    outcome = turn(chosen, tools);
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(routes.first(), "gemma-local:2b @ " + chosen.baseURL + ": cannot connect to server");
    // Until now the lan server carried the turn; with both Ollama ports dead as well, the turn has
    // to fail.
    closeOllama();
    outcome = turn(chosen, tools);
    ASSERT_FALSE(outcome.ok());
    // The expected text stops before the closing parenthesis, because other failures may follow
    // the chosen server's.
    EXPECT_TRUE(outcome.error().description.startsWith("All AI endpoints failed (Ollama gemma-local:2b @ "
                                                       + chosen.baseURL + ": cannot connect to server"))
        << outcome.error().description.toStdString();
}

TEST_F(AIClientRouteTest, BusyOllamaTriesTheGatewayFirst)
{
    TestClock::Scope clock; // the busy retries wait on this clock
    serveOllama(lan, {"qwen3:14b"}, errorReply(503, "server busy"));
    gateway.setReply("GET", "/api/chat/status", gatewayStatus(true));
    gateway.setReply("POST", "/api/chat", gatewayText("gateway answer"));

    const auto outcome = turn();
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome.value().content, "gateway answer");
    EXPECT_EQ(outcome.value().connectedVia, gateway.baseUrl());
    // Five requests, but only one attempt and one failure in the routes below: retries on the same
    // server are not reported to the user.
    EXPECT_EQ(chatRequests(lan), 5);
    EXPECT_EQ(routes, QStringList({"Ollama qwen3:14b @ " + lan.baseUrl(),
                                   "qwen3:14b @ " + lan.baseUrl() + ": Ollama HTTP 503: server busy",
                                   "Ollama busy — trying 127.0.0.3…",
                                   "Connected via 127.0.0.3 (Ollama busy fallback)"}));
}

TEST_F(AIClientRouteTest, AFailedChainAttemptGoesToTheGateway)
{
    // The local-network host fails its one chain attempt; this machine's server, which
    // would answer, is not tried after it.
    serveOllama(lan, {}, errorReply(404, "model not found"));
    // This server lists no models either, so neither one is picked from its list, and the walk
    // falls back to a single attempt on the lan server.
    serveOllama(local, {}, FakeModelProviders::ollamaChat("unused"));
    gateway.setReply("GET", "/api/chat/status", gatewayStatus(true));
    gateway.setReply("POST", "/api/chat", gatewayText("gateway answer"));

    const auto outcome = turn();
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome.value().connectedVia, gateway.baseUrl());
    EXPECT_EQ(chatRequests(local), 0);
    // Compare BusyOllamaTriesTheGatewayFirst: there the gateway is announced as a busy fallback,
    // here as standing in for unavailable models, and the final message differs too.
    EXPECT_EQ(routes, QStringList({lan.baseUrl() + " does not list qwen3:14b",
                                   "Trying Ollama qwen3:14b at " + lan.baseUrl() + "…",
                                   "qwen3:14b @ " + lan.baseUrl() + ": Ollama HTTP 404: model not found",
                                   "LAN models unavailable — trying 127.0.0.3…", "Connected via 127.0.0.3"}));
}

TEST_F(AIClientRouteTest, LegacyGatewayAndOwnServer)
{
    closeOllama();
    gateway.setReply("GET", "/api/chat/status", gatewayStatus(false));
    legacy.setReply("POST", "/api/v1/chat/completions", errorReply(401, ""));
    own.setReply("POST", "/v1/chat/completions", openAIText("own answer"));
    // Messages and connectedVia name the legacy gateway by host and port alone, without scheme or
    // path.
    const QString legacyHost = QStringLiteral("127.0.0.4:%1").arg(legacy.port());

    ModelProfile profile = ModelProfile::composerFast();
    profile.provider = AIProviderKind::openAICompatible;
    // connectedVia and the routes repeat this address as written, slash included, while the
    // request still arrives at "/v1/chat/completions" with no doubled slash.
    profile.baseURL = own.baseUrl() + "/v1/";
    profile.modelID = "own-model";
    profile.apiKey = "own-key";

    // The profile's own server is what the user chose: asked first, with its key.
    auto outcome = turn(profile);
    ASSERT_TRUE(outcome.ok());
    EXPECT_TRUE(legacy.requests().isEmpty());
    EXPECT_EQ(outcome.value().connectedVia, profile.baseURL);
    EXPECT_EQ(routes, QStringList({"Trying " + profile.baseURL + "…", "Connected via " + profile.baseURL}));
    EXPECT_EQ(own.requests().last().header("authorization"), "Bearer own-key");
    EXPECT_EQ(bodyOf(own.requests().last())["model"], "own-model");

    // When it fails, the walk goes on; without a fallback key the legacy gateway is left
    // out (the profile's key is only for its own server), and it is not asked twice.
    own.setReply("POST", "/v1/chat/completions", errorReply(500, "own down"));
    outcome = turn(profile);
    ASSERT_FALSE(outcome.ok());
    EXPECT_TRUE(legacy.requests().isEmpty());
    // One request from the first turn and one from this one, so the failed server is not tried
    // again at the end of the walk.
    EXPECT_EQ(own.requests("POST", "/v1/chat/completions").size(), 2);

    // The fallback key is what opens the legacy route; the header check below makes sure that it
    // is sent there and not the profile's own key.
    profile.fallbackApiKey = "fallback-key";
    outcome = turn(profile);
    ASSERT_FALSE(outcome.ok());
    ASSERT_EQ(legacy.requests().size(), 1);
    EXPECT_EQ(legacy.requests().first().header("authorization"), "Bearer fallback-key");
    // Unlike a rejected frontier key, a 401 here only skips this route, with a message of its own.
    // The 8443 is fixed wording and does not follow the fake's port.
    EXPECT_EQ(routes.mid(routes.size() - 2), QStringList({"Trying legacy " + legacyHost + " (Open WebUI key)…",
                                                          "Legacy 8443 skipped — invalid API key (local tools still work)"}));

    legacy.setReply("POST", "/api/v1/chat/completions", openAIText("legacy answer"));
    // The profile's server still replies 500, so this success can only come from the legacy
    // gateway.
    outcome = turn(profile);
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome.value().connectedVia, legacyHost);
    EXPECT_EQ(routes.last(), "Connected via " + legacyHost);
}

TEST_F(AIClientRouteTest, TheAggregateErrorNamesTheFailedRoute)
{
    closeOllama();
    legacy.setReply("POST", "/api/v1/chat/completions", errorReply(500, "down"));
    ModelProfile profile = ModelProfile::composerFast();
    profile.provider = AIProviderKind::openAICompatible;
    profile.baseURL = "https://example.test:8443/api/v1"; // the legacy gateway itself: not asked twice
    profile.apiKey = "k";
    // Without a fallback key the legacy gateway would be left out, and its failure could not
    // appear in the error.
    profile.fallbackApiKey = "fb";

    const auto outcome = turn(profile);
    ASSERT_FALSE(outcome.ok());
    // A failure other than a rejected key is reported with its reason, not as a skipped route.
    EXPECT_EQ(routes.last(), QStringLiteral("Legacy 127.0.0.4:%1 failed: OpenAI HTTP 500: down").arg(legacy.port()));
    // Only Ollama and the legacy gateway stand between the parentheses. Had the profile's address
    // been tried as a server of its own, it would be a third entry.
    EXPECT_TRUE(outcome.error().description.startsWith(
        "All AI endpoints failed (Ollama qwen3:14b @ " + AIClient::lanOllamaBaseURL()
        + QStringLiteral(": cannot connect to server; legacy 127.0.0.4:%1: OpenAI HTTP 500: down). ").arg(legacy.port())))
        << outcome.error().description.toStdString();
    EXPECT_EQ(legacy.requests().size(), 1);
}

TEST_F(AIClientRouteTest, CancelledTurnStops)
{
    closeOllama();
    gateway.setReply("GET", "/api/chat/status", gatewayStatus(true));
    CancelToken cancel;
    // Cancelled before the call, so the turn has to notice the token itself instead of being
    // interrupted while it waits.
    cancel.cancel();
    const auto outcome = AIClient::chat(ModelProfile::composerFast(), AgentMode::fast, kRouteConversation, std::nullopt, {},
                                        {}, &cancel);
    ASSERT_FALSE(outcome.ok());
    EXPECT_TRUE(outcome.error().isCancelled());
    // Only chat requests are ruled out; the test leaves open whether the gateway's status was
    // asked for.
    EXPECT_TRUE(gateway.requests("POST", "/api/chat").isEmpty());
}

// Stop while a server holds its answer: the turn ends cancelled as soon as the token is,
// asks no other route in its place though every one would answer, and names no server as
// having failed.
TEST_F(AIClientRouteTest, ACancelDuringAHeldAnswerEndsTheTurnAndAsksNoOtherRoute)
{
    serveOllama(local, {"qwen3:14b"}, FakeModelProviders::ollamaChat("from this machine"));
    gateway.setReply("GET", "/api/chat/status", gatewayStatus(true));
    gateway.setReply("POST", "/api/chat", gatewayText("gateway answer"));
    // Takes the reply by value and marks the copy, so the server accepts the request but keeps its
    // answer back.
    const auto held = [](FakeHttpServer::Reply reply) {
        reply.held = true;
        return reply;
    };
    // Cancels once `server` holds the answer, while the turn waits for it.
    const auto cancelledTurn = [this](FakeHttpServer& server) {
        CancelToken cancel;
        // Started before the chat call because that call blocks this thread, which could then no
        // longer cancel anything.
        std::thread canceller([&] {
            // If no request arrives within 10 s the check fails but execution goes on to cancel(),
            // so the turn below does not wait forever.
            EXPECT_TRUE(server.waitForWaitingReplies(1, 10s));
            cancel.cancel();
        });
        routes.clear();
        const auto outcome = AIClient::chat(ModelProfile::composerFast(), AgentMode::max, kRouteConversation,
                                            std::nullopt, {}, [this](const QString& line) { routes.append(line); },
                                            &cancel);
        // The thread uses cancel and server by reference, so it must end before this lambda
        // returns and the token is destroyed.
        canceller.join();
        // The client has to close the connection, not just ignore a late answer and leave the
        // server holding it.
        EXPECT_TRUE(server.waitForDroppedConnections(1, 10s));
        return outcome;
    };

    {
        SCOPED_TRACE("the chosen Ollama server holds");
        serveOllama(lan, {"qwen3:14b"}, held(FakeModelProviders::ollamaChat("too late")));
        const auto outcome = cancelledTurn(lan);
        ASSERT_FALSE(outcome.ok());
        EXPECT_TRUE(outcome.error().isCancelled()) << outcome.error().description.toStdString();
        // A single request: cancellation is not treated like a busy server, which would be asked
        // five times.
        EXPECT_EQ(chatRequests(lan), 1);
        // The attempt is the last message. A line saying that the server failed would mean the
        // cancellation was taken for an error of the server.
        EXPECT_EQ(routes, QStringList({"Ollama qwen3:14b @ " + lan.baseUrl()}));
    }
    // From here the lan server answers at once, so a walk that went on after the frontier's
    // cancellation would succeed and give itself away.
    lan.setReply("POST", "/api/chat", FakeModelProviders::ollamaChat("from the network host"));
    {
        SCOPED_TRACE("the remote provider holds");
        activateFrontier();
        remote.setReply("POST", "/v1/chat/completions", held(openAIText("too late")));
        const auto outcome = cancelledTurn(remote);
        ASSERT_FALSE(outcome.ok());
        EXPECT_TRUE(outcome.error().isCancelled()) << outcome.error().description.toStdString();
        EXPECT_EQ(remote.requests("POST", "/v1/chat/completions").size(), 1);
        EXPECT_EQ(routes, QStringList({"Frontier: " + kRouteProviderName + " · m1"}));
    }
    // The count covers both turns: the one request is from the first, and the cancelled frontier
    // turn added none.
    EXPECT_EQ(chatRequests(lan), 1);
    EXPECT_EQ(chatRequests(local), 0);
    EXPECT_TRUE(gateway.requests("POST", "/api/chat").isEmpty());
}

namespace {

// finished is kept apart from result so that a failed turn, which leaves result unset, still ends
// the wait.
struct TaskOutcome {
    bool finished = false;
    std::optional<AIChatResult> result;
};

// A QCoro task starts running when called and goes on after the first co_await once the event loop
// resumes it. context and outcome must therefore outlive the turn, while the callbacks are taken
// by value and live in the coroutine.
QCoro::Task<> awaitTurn(QObject* context, AITextCallback onDelta, AITextCallback onRoute, TaskOutcome* outcome)
{
    const AIOutcome<AIChatResult> answer
        = co_await AIClient::chatTask(context, ModelProfile::composerFast(), AgentMode::fast, kRouteConversation,
                                      std::nullopt, std::move(onDelta), std::move(onRoute), CancelToken());
    if (answer.ok())
        outcome->result = answer.value();
    // Set last, so whoever sees finished finds result already filled.
    outcome->finished = true;
}

} // namespace

TEST_F(AIClientRouteTest, ChatTaskDeliversCallbacksOnTheCallersThread)
{
    activateFrontier();
    remote.setReply("POST", "/v1/chat/completions", openAIText("hello"));
    QObject context;
    QStringList seen;
    QStringList deltas;
    bool onCallerThread = true;
    // Builds a callback that appends to one of the lists above. into refers to the test's own
    // list, so the callback stays valid after note returns.
    const auto note = [&](QStringList& into) -> AITextCallback {
        return [&onCallerThread, &context, &into](const QString& text) {
            // Once false it stays false, so a single delivery on another thread fails the check at
            // the end, whichever callback it was.
            onCallerThread = onCallerThread && QThread::currentThread() == context.thread();
            into.append(text);
        };
    };
    TaskOutcome outcome;
    awaitTurn(&context, note(deltas), note(seen), &outcome);
    // qWaitFor() keeps the event loop running, without which nothing would be delivered to this
    // thread. It waits for both the outcome and the second route message, so the test does not
    // depend on which comes last.
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.finished && seen.size() == 2; }, 10000));
    ASSERT_TRUE(outcome.result);
    EXPECT_EQ(outcome.result->content, "hello");
    EXPECT_EQ(deltas, QStringList{"hello"});
    EXPECT_EQ(seen, QStringList({"Frontier: " + kRouteProviderName + " · m1",
                                 "Connected via " + kRouteProviderName + " (m1)"}));
    EXPECT_TRUE(onCallerThread);
}

TEST(RouteLog, WritesOnlyWithTheVariableAndOnlyToARegularFileOfItsOwn)
{
    TestHome home;
    const QString path = home.path("route.log");
    RouteLog::setPath(path);
    // Unset explicitly, since the environment the tests run in may already have it. The first
    // append must then not even create the file.
    qunsetenv(RouteLog::kEnvironmentVariable);
    RouteLog::append("nothing");
    EXPECT_FALSE(QFile::exists(path));

    qputenv(RouteLog::kEnvironmentVariable, "");
    RouteLog::append("first");
    RouteLog::append("second");
    // Only the owner may read or write the log, which can hold error texts from providers.
    EXPECT_EQ(fileMode(path), 0600);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    // Each entry ends in a newline, so two entries split into three parts, the last one empty; a
    // missing final newline would give two.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith("+0000] first"));
    EXPECT_TRUE(lines[1].endsWith("+0000] second"));
    EXPECT_EQ(lines[2], "");

    // A link planted at the path is not followed.
    const QString target = home.path("target");
    // The target has to exist with known content before the append, so that a write through the
    // link would show as a change.
    ASSERT_TRUE(writeTestFile(target, "keep"));
    const QString link = home.path("link.log");
    ASSERT_TRUE(QFile::link(target, link));
    RouteLog::setPath(link);
    RouteLog::append("through the link");
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // append() reports nothing here, so the unchanged target is the evidence that the link was not
    // written through.
    EXPECT_EQ(kept.readAll(), "keep");

    // This test does not use the fixture, so it has to put the variable and the path back itself
    // for the tests that run after it.
    qunsetenv(RouteLog::kEnvironmentVariable);
    RouteLog::setPath(QString());
}
