#include "services/cloud/StudioCompanionBridge.h"

#include "platform/HttpClient.h"
#include "platform/ProcessRunner.h"
#include "platform/WorkPool.h"
#include "services/foundation/StudioLog.h"
#include "support/EventLoopWait.h"
#include "support/FakeHttpServer.h"
#include "support/LoopbackListener.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int bridgeListeningLines()
{
    int count = 0;
    for (const StudioLogEntry& entry : StudioLog::entries())
        count += entry.message.startsWith(QStringLiteral("Companion bridge listening on 127.0.0.1:")) ? 1 : 0;
    return count;
}

HttpClient::Response bridgeRequest(quint16 port, const QString& method, const QString& path, const QByteArray& body = {})
{
    HttpClient::Request request;
    request.method = method;
    request.url = QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path);
    request.body = body;
    request.timeout = std::chrono::seconds(5);
    return HttpClient::send(request);
}

// Sends raw bytes and reads until the server closes the connection.
QByteArray bridgeRaw(quint16 port, const QByteArray& bytes)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QByteArray answer;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        (void)::send(fd, bytes.constData(), size_t(bytes.size()), 0);
        timeval limit{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        char buffer[4096];
        for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
            answer.append(buffer, n);
    }
    ::close(fd);
    return answer;
}

// A bridge of its own on a port of its own (tests run side by side), with its cache in a
// folder whose name needs escaping in the script.
class StudioCompanionBridgeTest : public TestHomeFixture {
protected:
    void SetUp() override
    {
        folder = testHome.path(QStringLiteral("run/a \"quoted\\\" folder\n"));
        StudioCompanionBridge::setFolder(folder);
        StudioCompanionBridge::setPort(port);
    }
    void TearDown() override
    {
        StudioCompanionBridge::stop();
        WorkPool::pool()->waitForDone();
        QCoreApplication::processEvents();
        StudioCompanionBridge::setFolder({});
        StudioCompanionBridge::setPort(StudioCompanionBridge::kDefaultPort);
    }

    void startListening()
    {
        StudioCompanionBridge::start();
        ASSERT_TRUE(processEventsUntil(
            [] { return StudioCompanionBridge::state() != StudioCompanionBridge::State::Starting; }));
        ASSERT_EQ(StudioCompanionBridge::state(), StudioCompanionBridge::State::Listening)
            << StudioLog::entries().first().message.toStdString();
    }

    QString folder;
    const quint16 port = LoopbackListener::unusedPort();
};

TEST_F(StudioCompanionBridgeTest, AnswersHealthAndFramesExactlyAndRefusesTheRest)
{
    ASSERT_NO_FATAL_FAILURE(startListening());
    StudioCompanionBridge::writeFrameCache(QString(), QStringLiteral("UFJPSkVDVA=="));
    const QString cache = StudioCompanionBridge::frameCachePath();
    EXPECT_TRUE(cache.startsWith(folder));
    EXPECT_EQ(QFileInfo(cache).permissions() & 0x0077, 0) << "owner-only";

    struct Case {
        const char* method;
        const char* path;
        QByteArray body;
        int status;
        const char* answer; // exact body, or nullptr for the server's error page
    };
    const Case cases[] = {
        {"GET", "/health?probe=1", {}, 200, R"({"status": "ok", "service": "duzive-companion"})"},
        {"GET", "/api/studio/live/frame", {}, 404, nullptr},
        {"POST", "/elsewhere", R"({"kind": "project"})", 404, nullptr},
        {"POST", "/api/studio/live/frame", R"({"kind": " Project "})", 200,
         R"({"ok": true, "live": true, "frame_b64": "UFJPSkVDVA==", "kind": "project"})"},
        {"POST", "/api/studio/live/frame?x=1", {}, 200, R"({"ok": true, "live": false, "frame_b64": "", "kind": "desktop"})"},
        {"POST", "/api/studio/live/frame", R"({"kind": "window"})", 200,
         R"({"ok": true, "live": false, "frame_b64": "", "kind": "desktop"})"},
        {"POST", "/api/studio/live/frame", "not json", 200,
         R"({"ok": true, "live": false, "frame_b64": "", "kind": "desktop"})"},
        {"POST", "/api/studio/live/frame", "[1]", 200, R"({"ok": true, "live": false, "frame_b64": "", "kind": "desktop"})"},
    };
    for (const Case& c : cases) {
        const HttpClient::Response response = bridgeRequest(port, c.method, c.path, c.body);
        EXPECT_EQ(response.status, c.status) << c.method << " " << c.path;
        if (c.answer) {
            EXPECT_EQ(response.body, QByteArray(c.answer)) << c.path;
            EXPECT_EQ(response.header("Content-Type"), "application/json");
            EXPECT_EQ(response.header("Content-Length").toInt(), response.body.size());
        }
    }

    // A Content-Length that is no number ends that request without an answer; the next
    // one is served.
    EXPECT_FALSE(bridgeRaw(port, "POST /api/studio/live/frame HTTP/1.1\r\nHost: x\r\nContent-Length: many\r\n\r\n")
                     .contains("HTTP/"));
    EXPECT_EQ(bridgeRequest(port, "GET", "/health").status, 200);

    // An unreadable cache answers "live": false.
    QFile broken(cache);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("{broken");
    broken.close();
    EXPECT_EQ(bridgeRequest(port, "POST", "/api/studio/live/frame", R"({"kind":"project"})").body,
              QByteArray(R"({"ok": true, "live": false, "frame_b64": "", "kind": "project"})"));
}

TEST_F(StudioCompanionBridgeTest, TheCacheHoldsBothKeysAndStopEmptiesIt)
{
    StudioCompanionBridge::writeFrameCache(QString(), QString());
    QFile file(StudioCompanionBridge::frameCachePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray(R"({"frame_b64":"","project_frame_b64":""})"));
    file.close();
    StudioCompanionBridge::stop();
    EXPECT_FALSE(QFile::exists(StudioCompanionBridge::frameCachePath()));
}

TEST_F(StudioCompanionBridgeTest, TwoStartsRunOneProcessAndStopEndsIt)
{
    const int linesBefore = bridgeListeningLines();
    StudioCompanionBridge::start();
    StudioCompanionBridge::start();
    ASSERT_NO_FATAL_FAILURE(startListening());
    StudioCompanionBridge::start();
    EXPECT_EQ(bridgeListeningLines(), linesBefore + 1);
    const qint64 pid = StudioCompanionBridge::pid();
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(ProcessRunner::isDetachedRunning(pid));

    StudioCompanionBridge::stop();
    EXPECT_FALSE(StudioCompanionBridge::isRunning());
    EXPECT_TRUE(ProcessRunner::waitForDetached(pid, std::chrono::seconds(5)).has_value());
}

TEST_F(StudioCompanionBridgeTest, ATakenPortIsNoticedAndALaterStartWorks)
{
    const quint16 taken = LoopbackListener::unusedPort();
    StudioCompanionBridge::setPort(taken);
    {
        // Another program holds the port (and never answers).
        const int squatter = ::socket(AF_INET, SOCK_STREAM, 0);
        const int reuse = 1; // what an earlier run left in TIME_WAIT does not count
        ::setsockopt(squatter, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(taken);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(squatter, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(squatter, 4), 0);
        StudioCompanionBridge::start();
        ASSERT_TRUE(processEventsUntil(
            [] { return StudioCompanionBridge::state() != StudioCompanionBridge::State::Starting; }));
        EXPECT_EQ(StudioCompanionBridge::state(), StudioCompanionBridge::State::Stopped);
        EXPECT_TRUE(StudioLog::entries().first().message.startsWith(QStringLiteral("Companion bridge failed: ")))
            << StudioLog::entries().first().message.toStdString();
        ::close(squatter);
    }
    ASSERT_NO_FATAL_FAILURE(startListening());
    EXPECT_EQ(bridgeRequest(taken, "GET", "/health").status, 200);

    // A bridge that ends by itself is forgotten, and the next start brings it back.
    const qint64 pid = StudioCompanionBridge::pid();
    ::kill(pid_t(pid), SIGKILL);
    ASSERT_TRUE(processEventsUntil([] { return !StudioCompanionBridge::isRunning(); }));
    ASSERT_NO_FATAL_FAILURE(startListening());
    EXPECT_NE(StudioCompanionBridge::pid(), pid);
}

TEST_F(StudioCompanionBridgeTest, AnotherServerAnsweringHealthIsNotTheBridge)
{
    // An earlier bridge left running, say: it holds the port and answers as ours would.
    FakeHttpServer earlier(QStringLiteral("127.0.0.1"), port);
    ASSERT_EQ(earlier.port(), port);
    earlier.setReply("GET", "/health", FakeHttpServer::json(R"({"status": "ok", "service": "duzive-companion"})"));
    StudioCompanionBridge::start();
    ASSERT_TRUE(processEventsUntil([] { return StudioCompanionBridge::state() != StudioCompanionBridge::State::Starting; }));
    EXPECT_EQ(StudioCompanionBridge::state(), StudioCompanionBridge::State::Stopped);
    EXPECT_FALSE(StudioCompanionBridge::isRunning());
    EXPECT_EQ(StudioLog::entries().first().message,
              QStringLiteral("Companion bridge failed: port %1 is held by a program DUZIVE did not start (an earlier "
                             "bridge left running?); it is not used")
                  .arg(port));
}

TEST(StudioCompanionBridgeScript, NamesTheServiceAndEndsWithTheServerLine)
{
    const QString script = StudioCompanionBridge::script(QStringLiteral("/x/frames.json"), 18787);
    EXPECT_TRUE(script.startsWith(QStringLiteral("import json, os\n")));
    EXPECT_TRUE(script.contains(QStringLiteral("CACHE = \"/x/frames.json\"\n")));
    EXPECT_TRUE(script.contains(QStringLiteral("duzive-companion")));
    EXPECT_TRUE(script.endsWith(QStringLiteral("ThreadingHTTPServer((\"127.0.0.1\", 18787), H).serve_forever()")));
}

} // namespace
