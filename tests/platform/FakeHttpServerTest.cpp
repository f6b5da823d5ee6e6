/*
 * Tests the fake HTTP server by sending it real requests through HttpClient over loopback. For
 * each method and path a reply comes from the queue first, then from a standing reply, then from
 * the handler, and a request that none of them covers gets a 404. The server records what it
 * receives, so tests can count requests by route or in total.
 */
#include "platform/HttpClient.h"
#include "support/FakeHttpServer.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

using namespace std::chrono_literals;

namespace {

// Sends one request and blocks until the response or the five-second timeout. The path is appended
// directly to the base URL, so it must begin with a slash.
HttpClient::Response call(const FakeHttpServer& server, const QString& method, const QString& path)
{
    HttpClient::Request request;
    request.method = method;
    request.url = server.baseUrl() + path;
    request.timeout = 5s;
    return HttpClient::send(request);
}

} // namespace

TEST(FakeHttpServer, AnswersQueuedRepliesThenTheStandingOneThenTheHandler)
{
    FakeHttpServer server;
    const QString get = QStringLiteral("GET");
    const QString path = QStringLiteral("/api/tags");
    server.enqueue(get, path, FakeHttpServer::json("first"));
    server.enqueue(get, path, FakeHttpServer::json("second", 500));
    // Installed before any request is sent, yet the two queued replies must still win. Its status
    // 202 differs from the others used here, so a reply from the handler is easy to recognise.
    server.setHandler([](const FakeHttpServer::RecordedRequest& request) {
        return FakeHttpServer::json("handled " + request.path.toUtf8(), 202);
    });

    const HttpClient::Response first = call(server, get, path);
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(first.body, QByteArray("first"));
    const HttpClient::Response second = call(server, get, path);
    EXPECT_EQ(second.status, 500);
    EXPECT_EQ(second.body, QByteArray("second"));
    // The queue is empty and no standing reply is set: the handler answers.
    EXPECT_EQ(call(server, get, path).body, QByteArray("handled /api/tags"));

    server.setReply(get, path, FakeHttpServer::json("standing"));
    // Asked twice because a standing reply, unlike a queued one, is not used up.
    EXPECT_EQ(call(server, get, path).body, QByteArray("standing"));
    EXPECT_EQ(call(server, get, path).body, QByteArray("standing"));
    // Routes are per method: a POST on the same path goes to the handler.
    EXPECT_EQ(call(server, QStringLiteral("POST"), path).status, 202);

    // Five GETs: two answered from the queue, one by the handler and two by the standing reply.
    // The POST brings the total to six.
    EXPECT_EQ(server.requests(get, path).size(), 5);
    EXPECT_EQ(server.requests(QStringLiteral("POST"), path).size(), 1);
    EXPECT_EQ(server.requests().size(), 6);
    server.clearRequests();
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(FakeHttpServer, UnscriptedRequestsGetA404WithAJsonError)
{
    FakeHttpServer server;
    const HttpClient::Response response = call(server, QStringLiteral("DELETE"), QStringLiteral("/missing"));
    EXPECT_EQ(response.status, 404);
    EXPECT_EQ(response.header("Content-Type"), QByteArray("application/json"));
    const QJsonObject body = QJsonDocument::fromJson(response.body).object();
    // The error text names the path, so a test that forgot to script a route can see which one.
    EXPECT_TRUE(body.value(QStringLiteral("error")).toString().contains(QStringLiteral("/missing")));
}

TEST(FakeHttpServer, SendsTheScriptedHeadersAndContentType)
{
    FakeHttpServer server;
    FakeHttpServer::Reply stream;
    stream.body = "data: {}\n\n";
    stream.contentType = "text/event-stream";
    stream.headers = {{"X-Request-Id", "r-1"}};
    server.setReply(QStringLiteral("POST"), QStringLiteral("/stream"), stream);
    // The reply already has a JSON content type; the header added below, in lower case, must
    // replace it.
    FakeHttpServer::Reply overridden = FakeHttpServer::json("<p/>");
    overridden.headers = {{"content-type", "text/html"}};
    server.setReply(QStringLiteral("GET"), QStringLiteral("/page"), overridden);

    const HttpClient::Response streamed = call(server, QStringLiteral("POST"), QStringLiteral("/stream"));
    EXPECT_EQ(streamed.header("content-type"), QByteArray("text/event-stream"));
    EXPECT_EQ(streamed.header("x-request-id"), QByteArray("r-1"));
    EXPECT_EQ(streamed.body, stream.body);

    const HttpClient::Response page = call(server, QStringLiteral("GET"), QStringLiteral("/page"));
    EXPECT_EQ(page.header("Content-Type"), QByteArray("text/html"));
    // Counts the header without regard to case, since a lookup by name would not reveal a second
    // copy with another value.
    int contentTypes = 0;
    for (const auto& header : page.headers)
        contentTypes += header.first.compare("Content-Type", Qt::CaseInsensitive) == 0;
    EXPECT_EQ(contentTypes, 1);
}

TEST(FakeHttpServer, BindsTheGivenAddressAndPort)
{
    int port = 0;
    {
        // Given no port, the probe takes one that is free. Its block ends before the real server
        // starts, because the port must be released before it can be bound again.
        FakeHttpServer probe(QStringLiteral("127.0.0.2"));
        port = probe.port();
    }
    FakeHttpServer server(QStringLiteral("127.0.0.2"), port);
    EXPECT_EQ(server.port(), port);
    EXPECT_EQ(server.host(), QStringLiteral("127.0.0.2"));
    EXPECT_EQ(server.baseUrl(), QStringLiteral("http://127.0.0.2:%1").arg(port));
    EXPECT_EQ(call(server, QStringLiteral("GET"), QStringLiteral("/")).status, 404);

    // Nothing answers on that port of the other loopback address.
    HttpClient::Request elsewhere;
    elsewhere.url = QStringLiteral("http://127.0.0.1:%1/").arg(port);
    // A refusal on the same port shows that the server listens on its given address only and not
    // on all interfaces.
    EXPECT_EQ(HttpClient::send(elsewhere).error, HttpClient::TransportError::ConnectionRefused);
}

TEST(FakeHttpServer, WaitForRequestsTimesOutWhenTooFewArrive)
{
    FakeHttpServer server;
    // Nothing has been sent, so this wait runs its full 50 ms and then reports failure.
    EXPECT_FALSE(server.waitForRequests(1, 50ms));
    call(server, QStringLiteral("GET"), QStringLiteral("/a"));
    // The call above returned only after its response, so the request has already arrived.
    EXPECT_TRUE(server.waitForRequests(1, 50ms));
    EXPECT_FALSE(server.waitForRequests(2, 50ms));
}
