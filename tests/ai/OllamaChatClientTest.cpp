/*
 * Runs AIClient::ollamaChat against the loopback servers of OllamaServersFixture and checks what
 * it sends, how it reads replies, when it retries and how many turns a server sees at once. Tests
 * start turns through the fixture's turn(), which fills in the shared conversation and cancel
 * token. The retry tests put a TestClock scope in place first and compare the waits it recorded.
 * The concurrency tests install countConcurrency() as the server's handler, start turns from
 * threads and join them before reading the shared counters.
 */
#include "OllamaServers.h"

#include "platform/CancelToken.h"
#include "services/ai/GPUComputePolicy.h"
#include "services/ai/OllamaChatClient.h"
#include "services/ai/OllamaRequestGate.h"
#include "support/TestClock.h"

#include <QJsonArray>
#include <atomic>
#include <thread>

using namespace std::chrono_literals;

namespace {

// RequestBodies spells out these two messages again as the expected JSON, so a change here must be
// made there too.
const AIMessages kConversation{{{"role", "system"}, {"content", "Be brief."}},
                               {{"role", "user"}, {"content", "hi"}}};

class OllamaChatClientTest : public OllamaServersFixture {
protected:
    // Every turn started here shares the fixture's cancel token, so cancelling it reaches all of
    // them. A test that needs an independent turn calls ollamaChat itself with its own token.
    AIOutcome<AIChatResult> turn(const QString& base, const QString& model = "llama3.2",
                                 AgentMode mode = AgentMode::fast,
                                 const std::optional<QJsonArray>& tools = std::nullopt,
                                 const AITextCallback& onDelta = {})
    {
        return AIClient::ollamaChat(base, model, mode, kConversation, tools, onDelta, &cancel, 60s);
    }

    // Wraps a chat message in the single-object form of an Ollama reply that is not streamed,
    // matching the "stream": false that the client sends.
    static FakeHttpServer::Reply message(const QJsonObject& message)
    {
        return FakeHttpServer::json(
            QJsonDocument(QJsonObject{{"model", "m"}, {"message", message}, {"done", true}})
                .toJson(QJsonDocument::Compact));
    }

    // Answers every chat after `delay`, tracking how many were answered at once.
    void countConcurrency(FakeHttpServer& server, std::chrono::milliseconds delay)
    {
        // The handler keeps a pointer to the fixture, so the threads whose turns it answers must
        // be joined before the test returns.
        server.setHandler([this, delay](const FakeHttpServer::RecordedRequest&) {
            const int now = ++inFlight;
            int seen = maxInFlight.load();
            // Raises the maximum without a lock. A failed exchange reloads seen, so the loop ends
            // once this count is stored or another thread has stored one at least as high. With
            // now = 2 and seen = 1 it writes 2; if another thread wrote 2 first, seen becomes 2
            // and nothing is left to do.
            while (now > seen && !maxInFlight.compare_exchange_weak(seen, now)) {}
            // Holding the request open between the increment and the decrement is what makes
            // overlap visible. Without the pause a request could finish before the next arrives,
            // and the maximum would stay at 1 even with no limit in force.
            std::this_thread::sleep_for(delay);
            // Counted down before the reply goes out, so a turn that starts because this one was
            // answered cannot find it still counted.
            --inFlight;
            return message({{"role", "assistant"}, {"content", "ok"}});
        });
    }

    CancelToken cancel;
    std::atomic_int inFlight{0};
    std::atomic_int maxInFlight{0};
};

} // namespace

TEST_F(OllamaChatClientTest, RequestBodies)
{
    const QJsonArray messages{QJsonObject{{"role", "system"}, {"content", "Be brief."}},
                              QJsonObject{{"role", "user"}, {"content", "hi"}}};
    const QJsonObject gpuOptions{{"num_predict", 32768}, {"num_gpu", 999}, {"num_thread", 1}};
    struct Case {
        const char* label;
        // Stores the settings of one case, after the loop has removed the GPU preference.
        std::function<void(UserDefaults&)> store;
        QString model;
        AgentMode mode;
        std::optional<QJsonArray> tools;
        // The whole body is compared, so an unexpected extra key fails the case just as a missing
        // one does.
        QJsonObject expected;
    };
    // Together the cases pin down which keys depend on the input. "think": false is sent for the
    // qwen3 and deepseek-r1 models, whatever the capitals in "Qwen3", but not for llama3.2. An
    // empty tool array is sent as it is, while no tool list leaves the key out. Temperature is
    // 0.35 in fast mode and 0.12 in max mode, and num_gpu and num_thread disappear when the GPU
    // preference is off.
    const QList<Case> cases{
        {"fast mode, no tools, GPU preferred", [](UserDefaults&) {}, "llama3.2", AgentMode::fast,
         std::nullopt,
         QJsonObject{{"model", "llama3.2"},
                     {"messages", messages},
                     {"stream", false},
                     {"keep_alive", "30m"},
                     {"options", QJsonObject{{"num_ctx", 4096},
                                             {"temperature", 0.35},
                                             {"num_predict", 32768},
                                             {"num_gpu", 999},
                                             {"num_thread", 1}}}}},
        {"max mode, qwen3 in capitals, empty tools, GPU preference off",
         [](UserDefaults& d) { d.setBool(GPUComputePolicy::Keys::preferGPU, false); }, "Qwen3:14b",
         AgentMode::max, QJsonArray(),
         QJsonObject{{"model", "Qwen3:14b"},
                     {"messages", messages},
                     {"stream", false},
                     {"keep_alive", "30m"},
                     {"think", false},
                     {"tools", QJsonArray()},
                     {"options", QJsonObject{{"num_ctx", 4096}, {"temperature", 0.12}, {"num_predict", 32768}}}}},
        {"deepseek with tools, left over quiet flag is cleared by the activity",
         [](UserDefaults& d) { d.setBool(GPUComputePolicy::Keys::gpuIsQuietIdle, true); },
         "deepseek-r1:14b", AgentMode::fast,
         QJsonArray{QJsonObject{{"type", "function"}, {"function", QJsonObject{{"name", "ls"}}}}},
         QJsonObject{{"model", "deepseek-r1:14b"},
                     {"messages", messages},
                     {"stream", false},
                     {"keep_alive", "30m"},
                     {"think", false},
                     {"tools", QJsonArray{QJsonObject{{"type", "function"},
                                                      {"function", QJsonObject{{"name", "ls"}}}}}},
                     {"options", QJsonObject{{"num_ctx", 4096},
                                             {"temperature", 0.35},
                                             {"num_predict", 32768},
                                             {"num_gpu", 999},
                                             {"num_thread", 1}}}}},
    };
    local.setReply("POST", "/api/chat", message({{"role", "assistant"}, {"content", "ok"}}));
    for (const Case& c : cases) {
        // Forgets the previous case's request, so that the check for exactly one request below
        // counts this case alone.
        local.clearRequests();
        UserDefaults& defaults = UserDefaults::standard();
        // The second case stores false here. Without the removal that would carry over into the
        // third case, which expects the GPU options.
        defaults.remove(GPUComputePolicy::Keys::preferGPU);
        c.store(defaults);
        // The added slash checks that the base is normalised: the request must still arrive at
        // /api/chat, not at //api/chat.
        const auto result = turn(local.baseUrl() + "/", c.model, c.mode, c.tools);
        ASSERT_TRUE(result.ok()) << c.label << ": " << result.error().description.toStdString();
        const auto requests = local.requests("POST", "/api/chat");
        ASSERT_EQ(requests.size(), 1) << c.label;
        EXPECT_EQ(requests[0].header("Content-Type"), "application/json") << c.label;
        EXPECT_EQ(bodyOf(requests[0]), c.expected) << c.label << "\n  sent: " << requests[0].body.toStdString();
    }
}

TEST_F(OllamaChatClientTest, BusyServerGetsFiveAttemptsWithGrowingWaits)
{
    TestClock::Scope time;
    // A standing reply answers each attempt alike, so the client stops because it has run out of
    // attempts.
    local.setReply("POST", "/api/chat", FakeHttpServer::json("server busy, please retry", 503));
    const auto result = turn(local.baseUrl());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().description, "Ollama HTTP 503: server busy, please retry");
    EXPECT_EQ(local.requests("POST", "/api/chat").size(), 5);
    // Five attempts have four gaps between them. The wait starts at 500 ms and doubles each time,
    // and there is none after the last attempt.
    EXPECT_EQ(time.clock().sleeps(), QList<std::chrono::milliseconds>({500ms, 1000ms, 2000ms, 4000ms}));
    // A turn that fails must also give its slot in the shared gate back, or later turns would find
    // it taken.
    EXPECT_EQ(AIClient::OllamaRequestGate::shared().inFlight(), 0);
}

TEST_F(OllamaChatClientTest, BusyPhraseInAnotherStatusIsRetriedUntilAnswered)
{
    TestClock::Scope time;
    // The queued reply is used up by the first attempt and the standing reply below answers the
    // second. The status is 500 rather than 503, so it is the phrase in the body that brings about
    // the retry.
    local.enqueue("POST", "/api/chat", FakeHttpServer::json(R"({"error":"maximum sending requests"})", 500));
    local.setReply("POST", "/api/chat", message({{"role", "assistant"}, {"content", "done"}}));
    const auto result = turn(local.baseUrl());
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value().content, "done");
    EXPECT_EQ(local.requests("POST", "/api/chat").size(), 2);
    EXPECT_EQ(time.clock().sleeps(), QList<std::chrono::milliseconds>({500ms}));
}

TEST_F(OllamaChatClientTest, NotFoundFailsAtOnce)
{
    TestClock::Scope time;
    // The body is 362 bytes long: 60 of text, 300 of filler and 2 to close the JSON. The error
    // keeps the first 200, which is the text and 140 of the filler.
    const QByteArray body = R"({"error":"model 'llama3.2' not found, try pulling it first; )"
                            + QByteArray(300, 'x') + "\"}";
    local.setReply("POST", "/api/chat", FakeHttpServer::json(body, 404));
    const auto result = turn(local.baseUrl());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().description, "Ollama HTTP 404: " + QString::fromUtf8(body.left(200)));
    EXPECT_EQ(local.requests("POST", "/api/chat").size(), 1);
    // A 404 is not treated as a busy server, so there is one request and no wait.
    EXPECT_TRUE(time.clock().sleeps().isEmpty());
}

TEST_F(OllamaChatClientTest, BadUrlAndBadReplies)
{
    // The space makes the address invalid, and the turn must fail before anything is sent.
    EXPECT_EQ(turn("127.0.0.1 :11434").error().description, "Bad Ollama URL");
    EXPECT_TRUE(local.requests().isEmpty());

    // Two kinds of bad reply are told apart. Valid JSON without a message gets the client's own
    // description, while a body that is no JSON is reported in the Json domain.
    local.setReply("POST", "/api/chat", FakeHttpServer::json(R"({"done": true})"));
    EXPECT_EQ(turn(local.baseUrl()).error().description, "Bad Ollama response");
    local.setReply("POST", "/api/chat", FakeHttpServer::json("<html>"));
    EXPECT_EQ(turn(local.baseUrl()).error().domain, AIClientError::Domain::Json);
}

TEST_F(OllamaChatClientTest, ConnectionRefusedIsTheTransportError)
{
    const auto result = turn("http://127.0.0.1:9");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().domain, AIClientError::Domain::Transport);
    EXPECT_EQ(AIClient::friendly(result.error()), "cannot connect to server");
}

TEST_F(OllamaChatClientTest, NativeToolCall)
{
    // Arguments may come as an object or as a string holding JSON, and both forms must end up as
    // the same toolArgs. Just one of the calls has an id.
    const QJsonObject objectCall{{"function", QJsonObject{{"name", "read_file"},
                                                          {"arguments", QJsonObject{{"path", "a"}}}}}};
    const QJsonObject textCall{{"id", "call_7"},
                               {"function", QJsonObject{{"name", "read_file"},
                                                        {"arguments", R"({"path": "a"})"}}}};
    for (const QJsonObject& call : {objectCall, textCall}) {
        local.setReply("POST", "/api/chat",
                       message({{"role", "assistant"}, {"content", ""}, {"tool_calls", QJsonArray{call}}}));
        int deltas = 0;
        const auto result = turn(local.baseUrl(), "llama3.2", AgentMode::fast, std::nullopt,
                                 [&](const QString&) { ++deltas; });
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(result.value().content, QString());
        EXPECT_EQ(result.value().toolName, QString("read_file"));
        EXPECT_EQ(result.value().toolArgs, QJsonObject({{"path", "a"}}));
        // The id is passed on when the server sent one and stays empty otherwise; none is made up.
        EXPECT_EQ(result.value().rawToolCallID,
                  call.contains("id") ? std::optional<QString>("call_7") : std::nullopt);
        // A call that comes with empty content has no text to show, so the callback is not run.
        EXPECT_EQ(deltas, 0);
    }
}

TEST_F(OllamaChatClientTest, ToolCallWrittenInTheText)
{
    // The call is found inside the fenced block, but the block is not cut out of the answer:
    // content holds the whole reply without the outer white space, here the final line break. The
    // callback gets the reply exactly as it came.
    const QString reply = "I'll look first.\n```json\n{\"name\": \"list_files\", \"arguments\": {\"path\": \".\"}}\n```\n";
    local.setReply("POST", "/api/chat", message({{"role", "assistant"}, {"content", reply}}));
    QStringList deltas;
    const auto result = turn(local.baseUrl(), "llama3.2", AgentMode::fast, std::nullopt,
                             [&](const QString& text) { deltas.append(text); });
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value().toolName, QString("list_files"));
    EXPECT_EQ(result.value().toolArgs, QJsonObject({{"path", "."}}));
    EXPECT_EQ(result.value().content, reply.trimmed());
    EXPECT_EQ(deltas, QStringList({reply}));
}

TEST_F(OllamaChatClientTest, BlankReplyReachesOnDeltaUntrimmed)
{
    // Trimming leaves nothing of this reply for content, yet the callback still receives the white
    // space. It is the untrimmed text that decides whether the callback runs.
    local.setReply("POST", "/api/chat", message({{"role", "assistant"}, {"content", "  \n "}}));
    QStringList deltas;
    const auto result = turn(local.baseUrl(), "llama3.2", AgentMode::fast, std::nullopt,
                             [&](const QString& text) { deltas.append(text); });
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value().content, QString());
    EXPECT_EQ(deltas, QStringList({"  \n "}));
}

TEST_F(OllamaChatClientTest, TurnsToTheLanHostAreServedOneAfterTheOther)
{
    countConcurrency(lan, 150ms);
    std::thread first([&] { EXPECT_TRUE(turn(lan.baseUrl()).ok()); });
    std::thread second([&] { EXPECT_TRUE(turn(lan.baseUrl()).ok()); });
    first.join();
    second.join();
    EXPECT_EQ(lan.requests("POST", "/api/chat").size(), 2);
    // Both turns are started without waiting for each other and each is held for 150 ms, so a
    // maximum of 1 shows that the second was kept back until the first was answered.
    EXPECT_EQ(maxInFlight.load(), 1);
}

TEST_F(OllamaChatClientTest, TurnsElsewhereRunTwoAtATime)
{
    countConcurrency(local, 200ms);
    std::vector<std::thread> turns;
    // Three turns against a limit of two: the third has to wait for a slot.
    for (int i = 0; i < 3; ++i)
        turns.emplace_back([&] { EXPECT_TRUE(turn(local.baseUrl()).ok()); });
    for (std::thread& t : turns)
        t.join();
    EXPECT_EQ(local.requests("POST", "/api/chat").size(), 3);
    // The exact value checks both directions. A 3 would mean no limit, and a 1 would mean that
    // turns to this server are queued like those to the LAN host.
    EXPECT_EQ(maxInFlight.load(), 2);
}

TEST_F(OllamaChatClientTest, CancelEndsAWaitForTheGateAndFreesEverySlot)
{
    // The delay must outlast the 50 ms pause below, so that the slot is still taken when the
    // waiting turn is cancelled.
    countConcurrency(lan, 300ms);
    std::thread holder([&] {
        // A token of its own keeps the cancel below from ending this turn, which has to finish
        // normally.
        CancelToken own;
        EXPECT_TRUE(AIClient::ollamaChat(lan.baseUrl(), "m", AgentMode::fast, kConversation,
                                         std::nullopt, {}, &own, 60s)
                        .ok());
    });
    // Once the server has seen the request, the holder is known to have the slot. Starting the
    // waiter earlier could let it go first.
    ASSERT_TRUE(lan.waitForRequests(1));
    std::thread waiter([&] {
        const auto result = turn(lan.baseUrl());
        ASSERT_FALSE(result.ok());
        EXPECT_TRUE(result.error().isCancelled());
    });
    // Gives the waiter time to reach the gate, so that the cancel meets a turn that is already
    // waiting.
    std::this_thread::sleep_for(50ms);
    cancel.cancel();
    waiter.join();
    holder.join();
    // The one request is the holder's; the cancelled turn ended before it sent anything.
    EXPECT_EQ(lan.requests("POST", "/api/chat").size(), 1);
    // Checked after both joins, so neither the finished turn nor the cancelled one may still hold
    // a slot.
    EXPECT_EQ(AIClient::OllamaRequestGate::shared().inFlight(), 0);
}
