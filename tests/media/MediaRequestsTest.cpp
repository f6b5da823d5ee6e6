/*
 * Checks the blocking HTTP helpers of MediaGenerator against a fake local server: which results
 * count as an answer, which addresses give none, and what is reported while an answer is pending.
 * For the last, a fixture holds the request at a gate, moves the test clock and reads the recorded
 * notices. The order matters there: the request must have arrived before the clock moves, and the
 * notices are copied before the gate opens.
 */
#include "services/media/MediaRequests.h"

#include "MediaServers.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(MediaRequestsTest, AnyAnswerIsAnAnswerAndNoAnswerIsNone)
{
    FakeHttpServer server;
    server.setReply("GET", "/missing", FakeHttpServer::Reply{404, {}, {}, "text/plain"});
    server.setReply("POST", "/prompt", FakeHttpServer::json(R"({"prompt_id":"p1"})", 500));

    const auto missing = MediaGenerator::getSync(server.baseUrl() + "/missing", 5);
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->status, 404);
    EXPECT_TRUE(missing->body.isEmpty());

    const auto posted = MediaGenerator::postSync(server.baseUrl() + "/prompt", R"({"a":1})", 5);
    ASSERT_TRUE(posted.has_value());
    EXPECT_EQ(posted->status, 500);
    EXPECT_EQ(posted->body, R"({"prompt_id":"p1"})");
    const auto received = server.requests("POST", "/prompt");
    // Exactly one request: postSync hands the 500 back and does not ask again. The call passes a
    // body and no headers, so the content type is postSync's own.
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.first().header("Content-Type"), "application/json");
    EXPECT_EQ(received.first().body, R"({"a":1})");

    // Nothing listens on port 1; a file or other scheme is never fetched.
    EXPECT_FALSE(MediaGenerator::getSync("http://127.0.0.1:1/health", 5));
    for (const char* address : {"", "not a url", "file:///etc/hostname", "/sdapi/v1/sd-models", "http:///x"})
        EXPECT_FALSE(MediaGenerator::getSync(address, 5)) << address;
}

TEST(MediaRequestsTest, ServerBaseDropsSlashesAtBothEnds)
{
    EXPECT_EQ(MediaGenerator::serverBase("http://127.0.0.1:7860///"), "http://127.0.0.1:7860");
    EXPECT_EQ(MediaGenerator::serverBase("/"), "");
}

class MediaProgressTest : public ::testing::Test {
protected:
    // Ticks of a render held at the server while the clock moves on by `steps`.
    QList<QVariantMap> ticksWhileHeld(double timeout, QList<std::chrono::milliseconds> steps)
    {
        server.setHandler([this](const FakeHttpServer::RecordedRequest&) {
            gate.wait();
            return FakeHttpServer::json(R"({"images":[]})");
        });
        auto answer = offMainThread([this, timeout] {
            return MediaGenerator::postSyncWithProgress(server.baseUrl() + "/sdapi/v1/txt2img", "{}", timeout,
                                                        "Generating image", "Hint", 0.35, 0.92);
        });
        // Moving the clock before the request is under way could miss ticks, so the steps wait for
        // its arrival.
        if (!gate.waitUntilArrived()) {
            ADD_FAILURE() << "the request never reached the server";
            return {};
        }
        for (std::chrono::milliseconds step : steps)
            time.clock().advance(step);
        const QList<QVariantMap> held = notices.progress();
        gate.open();
        // get() also waits for the worker to end. Only then does a further 10 s, room for five
        // ticks, prove that ticking has stopped.
        EXPECT_TRUE(answer.get().has_value());
        // The ticker is gone with the answer: moving on posts nothing.
        time.clock().advance(10s);
        EXPECT_EQ(notices.progress().size(), held.size());
        return held;
    }

    FakeHttpServer server;
    RequestGate gate;
    TestClock::Scope time;
    NotificationRecorder notices;
};

TEST_F(MediaProgressTest, TicksMoveTowardsTheEndWhileTheAnswerIsAwaited)
{
    // The first step ends 1 ms short of the first tick. The 58 s step alone must bring 29 ticks,
    // one for each 2 s passed, which makes 31 with the two before it.
    const QList<QVariantMap> ticks = ticksWhileHeld(120, {1499ms, 1ms, 2s, 58s});
    // 1.5 s, 3.5 s, then every 2 s up to 61.5 s.
    ASSERT_EQ(ticks.size(), 31);
    EXPECT_EQ(ticks.first().value("detail").toString(), "Hint · 1s elapsed");
    // The share of the timeout used is mapped onto 0.35 to 0.92: 0.35 + 0.57 * 0.0125 = 0.357125.
    // The text drops part seconds, so 1.5 s reads "1s".
    EXPECT_DOUBLE_EQ(ticks.first().value("fraction").toDouble(), 0.35 + 0.57 * 1.5 / 120);
    EXPECT_EQ(ticks.first().value("phase").toString(), "Generating image");
    EXPECT_EQ(ticks.first().value("model").toString(), "");
    EXPECT_EQ(ticks.at(1).value("detail").toString(), "Hint · 3s elapsed");
    EXPECT_EQ(ticks.last().value("detail").toString(), "Hint · 1m 1s elapsed");
}

} // namespace
