/*
 * Drives HttpClient::send against servers on the loopback interface and checks the answer, the
 * kind of transport error, the time taken and the number of connections used. FakeHttpServer plays
 * scripted replies and records what reached it; RawSocket refuses a connection or breaks one off;
 * ConnectionCountingServer shows whether connections are reused. The two servers written here get
 * their port from boundLoopbackSocket and do their work on a thread that the destructor joins
 * before it closes the listening socket. Because send blocks its caller, the tests that cancel a
 * running request do it from a second thread and join that thread before they read what it wrote.
 */
#include "platform/CancelToken.h"
#include "platform/HttpClient.h"
#include "support/FakeHttpServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

using SteadyClock = std::chrono::steady_clock;

// Measured on the steady clock, so a change of the system time cannot upset the limits tested
// below. The cast drops fractions: 299.9 ms counts as 299.
std::chrono::milliseconds since(SteadyClock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start);
}

// A TCP socket bound to a free port on 127.0.0.1, not listening yet.
int boundLoopbackSocket(int& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address leaves the port at 0, which asks the kernel to pick a free one, so tests
    // running side by side do not fight over a fixed port.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // Only getsockname knows which port the kernel picked. The length goes in as the size of the
    // buffer and comes back as the size used, so it must be set before the call.
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    // The port is stored in network byte order and has to be turned round before it can go into a
    // URL.
    port = ntohs(address.sin_port);
    return fd;
}

// A TCP socket on 127.0.0.1 that the test drives by hand. Bound but not listening, a
// connection to it is refused; listening, it can accept and misbehave.
class RawSocket {
public:
    RawSocket()
    {
        // Binding alone reserves the port: no other program can start listening there while the
        // test expects a refusal.
        m_fd = boundLoopbackSocket(m_port);
    }
    ~RawSocket()
    {
        // The thread exists only after answerOnceThenClose, and a std::thread destroyed while
        // joinable ends the process. The join waits for accept to return, so a test that starts
        // the thread must also connect to it.
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_fd);
    }

    int port() const { return m_port; }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port); }

    // Accepts one connection, reads the request head, writes `answer` and closes.
    void answerOnceThenClose(QByteArray answer)
    {
        ::listen(m_fd, 4);
        // The socket listens before the thread starts, so a client may connect as soon as the call
        // returns, even ahead of accept. The answer is captured by value because the parameter is
        // gone once the function returns.
        m_thread = std::thread([this, answer] {
            const int client = ::accept(m_fd, nullptr, nullptr);
            if (client < 0)
                return;
            QByteArray received;
            char buffer[4096];
            // The head may arrive in several pieces, so they are gathered until the blank line
            // that ends it. Reading it all before closing matters too: closing a socket with
            // unread input can send a reset in place of an orderly end.
            while (!received.contains("\r\n\r\n")) {
                const ssize_t count = ::read(client, buffer, sizeof buffer);
                if (count <= 0)
                    break;
                received.append(buffer, count);
            }
            // With an empty answer the client sees its connection end without a single byte of a
            // response.
            if (!answer.isEmpty())
                (void)!::write(client, answer.constData(), size_t(answer.size()));
            ::close(client);
        });
    }

private:
    int m_fd = -1;
    int m_port = 0;
    std::thread m_thread;
};

// A loopback HTTP/1.1 server that answers every GET with "ok", keeps its connections
// open unless told to drop each after its answer (without saying so, as a server does
// when its keep-alive time runs out), and counts the connections it accepted.
class ConnectionCountingServer {
public:
    explicit ConnectionCountingServer(bool dropAfterEachAnswer = false)
        : m_drop(dropAfterEachAnswer)
    {
        m_listener = boundLoopbackSocket(m_port);
        ::listen(m_listener, 8);
        // Started last, when the listener and the port are set, because serve uses the listener
        // from its first step.
        m_thread = std::thread([this] { serve(); });
    }
    ~ConnectionCountingServer()
    {
        // The order counts: serve sees the flag after its current poll, the join waits for that,
        // and only then is the listener closed. Closed earlier, its descriptor could still be
        // polled by the thread.
        m_stop = true;
        m_thread.join();
        ::close(m_listener);
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1/ping").arg(m_port); }
    int accepted() const { return m_accepted; }

private:
    void serve()
    {
        // Slot 0 is the listener and the first entry of pending is a mere placeholder, so one
        // index means the same connection in both vectors. Entries must be added to and erased
        // from both together.
        std::vector<pollfd> fds{{m_listener, POLLIN, 0}};
        std::vector<QByteArray> pending{QByteArray()};
        while (!m_stop) {
            // The 20 ms limit bounds how long a set m_stop goes unnoticed when no client is
            // active. A timeout (0) and a failure (-1) both lead back to the loop's check.
            if (::poll(fds.data(), nfds_t(fds.size()), 20) <= 0)
                continue;
            if (fds[0].revents & POLLIN) {
                // The new entry has no events yet, so the loop below passes over it until the next
                // poll has looked at it.
                fds.push_back({::accept(m_listener, nullptr, nullptr), POLLIN, 0});
                pending.emplace_back();
                ++m_accepted;
            }
            for (size_t i = 1; i < fds.size(); ++i) {
                // poll reports POLLHUP and POLLERR without being asked. They go to read as well,
                // whose result of 0 or less then marks the connection for closing.
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                char buffer[4096];
                const ssize_t count = ::read(fds[i].fd, buffer, sizeof buffer);
                bool closing = count <= 0;
                if (count > 0)
                    pending[i].append(buffer, count);
                // One read can bring half a request or several. A GET has no body, so each blank
                // line ends one request: a whole head followed by "GET /pi" gets one answer, and
                // "GET /pi" waits for the rest. When the server drops after each answer, the loop
                // stops after the first.
                while (!closing && pending[i].contains("\r\n\r\n")) {
                    pending[i].remove(0, pending[i].indexOf("\r\n\r\n") + 4);
                    // Content-Length tells the client where the body ends without the connection
                    // having to close, which is what makes reuse possible. There is no
                    // "Connection: close", so a client cannot know beforehand that this server
                    // will drop it.
                    const QByteArray answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
                    (void)!::write(fds[i].fd, answer.constData(), size_t(answer.size()));
                    closing = m_drop;
                }
                if (closing) {
                    ::close(fds[i].fd);
                    fds.erase(fds.begin() + qsizetype(i));
                    pending.erase(pending.begin() + qsizetype(i));
                    // After the erase the next connection sits in this slot, and stepping back
                    // keeps the loop from skipping it. The index is at least 1 here, so it cannot
                    // wrap below zero.
                    --i;
                }
            }
        }
        // Closes the clients still connected at the end. Slot 0 is left out because the destructor
        // closes the listener.
        for (size_t i = 1; i < fds.size(); ++i)
            ::close(fds[i].fd);
    }

    bool m_drop;
    int m_listener = -1;
    int m_port = 0;
    // Atomic because the serving thread writes it while the test's thread reads it; the same goes
    // for m_stop in the other direction.
    std::atomic<int> m_accepted{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Sets the URL alone. Tests that need another method, a body, a time limit or a cancel token set
// them on the result.
HttpClient::Request get(const QString& url)
{
    HttpClient::Request request;
    request.url = url;
    return request;
}

} // namespace

TEST(HttpClient, SendsTheRequestAndReturnsStatusHeadersAndBody)
{
    FakeHttpServer server;
    FakeHttpServer::Reply reply = FakeHttpServer::json(R"({"done":true})", 201);
    // X-Multi comes twice with different values, so the lookup has to choose: the check below
    // expects the last one, "two". The lookups also use other letter cases than the reply does.
    reply.headers = {{"X-Trace", "abc"}, {"X-Multi", "one"}, {"X-Multi", "two"}};
    server.setReply(QStringLiteral("POST"), QStringLiteral("/v1/chat"), reply);

    HttpClient::Request request;
    request.method = QStringLiteral("POST");
    // The space is already encoded as %20. The server must decode it to "m 1"; had send encoded
    // the URL once more, %2520 would arrive and decode to "m%201".
    request.url = server.baseUrl() + QStringLiteral("/v1/chat?model=m%201&stream=false");
    request.headers = {{"Authorization", "Bearer token"}, {"Content-Type", "application/json"}};
    request.body = R"({"prompt":"hi"})";
    const HttpClient::Response response = HttpClient::send(request);

    EXPECT_EQ(response.error, HttpClient::TransportError::None) << response.errorText.toStdString();
    EXPECT_TRUE(response.ok());
    EXPECT_EQ(response.status, 201);
    EXPECT_EQ(response.body, QByteArray(R"({"done":true})"));
    EXPECT_EQ(response.header("x-trace"), QByteArray("abc"));
    EXPECT_EQ(response.header("CONTENT-TYPE"), QByteArray("application/json"));
    EXPECT_EQ(response.header("x-multi"), QByteArray("two"));
    EXPECT_TRUE(response.header("x-absent").isEmpty());

    ASSERT_EQ(server.requests().size(), 1);
    const FakeHttpServer::RecordedRequest recorded = server.requests().first();
    EXPECT_EQ(recorded.method, QStringLiteral("POST"));
    EXPECT_EQ(recorded.path, QStringLiteral("/v1/chat"));
    const QList<QPair<QString, QString>> expectedQuery = {
        {QStringLiteral("model"), QStringLiteral("m 1")},
        {QStringLiteral("stream"), QStringLiteral("false")}};
    EXPECT_EQ(recorded.query, expectedQuery);
    EXPECT_EQ(recorded.queryValue(QStringLiteral("model")), QStringLiteral("m 1"));
    EXPECT_EQ(recorded.header("authorization"), QByteArray("Bearer token"));
    EXPECT_EQ(recorded.header("Content-Type"), QByteArray("application/json"));
    // An Expect header would make the client wait for an interim answer before it sends the body.
    EXPECT_TRUE(recorded.header("Expect").isEmpty());
    EXPECT_EQ(recorded.body, QByteArray(R"({"prompt":"hi"})"));
}

TEST(HttpClient, SendsEveryMethodWithItsBody)
{
    FakeHttpServer server;
    // Echoes the method and the body, so each response shows what reached the server: a GET
    // without a body gives "GET " with its trailing space.
    server.setHandler([](const FakeHttpServer::RecordedRequest& request) {
        return FakeHttpServer::json(request.method.toUtf8() + ' ' + request.body);
    });
    // Bodies are tried on methods that often have none, and PUT is tried without one. The last
    // entry checks that "post" goes out as "POST".
    const struct {
        const char* method;
        QByteArray body;
    } cases[] = {{"GET", {}}, {"DELETE", {}}, {"DELETE", "gone"}, {"PUT", "put body"},
                 {"PATCH", "patch body"}, {"PUT", {}}, {"post", "lower-case method"}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.method);
        HttpClient::Request request = get(server.baseUrl() + QStringLiteral("/item"));
        request.method = QString::fromLatin1(entry.method);
        request.body = entry.body;
        const HttpClient::Response response = HttpClient::send(request);
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.body, QByteArray(entry.method).toUpper() + ' ' + entry.body);
    }
    // Exactly one request for each case: none was repeated or left out.
    EXPECT_EQ(server.requests().size(), qsizetype(std::size(cases)));
    // No content type is invented for a body the caller did not label.
    for (const FakeHttpServer::RecordedRequest& recorded : server.requests())
        EXPECT_TRUE(recorded.header("Content-Type").isEmpty()) << recorded.method.toStdString();
}

TEST(HttpClient, LargeBodiesTravelWhole)
{
    FakeHttpServer server;
    server.setHandler([](const FakeHttpServer::RecordedRequest& request) {
        return FakeHttpServer::json(request.body);
    });
    HttpClient::Request request = get(server.baseUrl() + QStringLiteral("/echo"));
    request.method = QStringLiteral("POST");
    // 3145728 bytes each way are more than one read or write usually moves, so both the upload and
    // the download have to be continued over many pieces.
    request.body = QByteArray(3 * 1024 * 1024, 'x');
    const HttpClient::Response response = HttpClient::send(request);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body.size(), request.body.size());
    EXPECT_EQ(response.body, request.body);
}

TEST(HttpClient, ErrorStatusIsAnAnswerNotATransportError)
{
    FakeHttpServer server; // nothing scripted: 404
    const HttpClient::Response response = HttpClient::send(get(server.baseUrl() + QStringLiteral("/nowhere")));
    // The exchange itself worked, so error stays None although ok() is false. A caller that looks
    // at error alone would take the 404 for a success.
    EXPECT_EQ(response.error, HttpClient::TransportError::None);
    EXPECT_EQ(response.status, 404);
    EXPECT_FALSE(response.ok());
}

TEST(HttpClient, EndsAtTheTimeLimitWhenTheServerIsSlow)
{
    // Taken before the server is made and outside its block, so that the last check can also time
    // the server's destructor.
    auto start = SteadyClock::now();
    {
        FakeHttpServer server;
        FakeHttpServer::Reply slow = FakeHttpServer::json("{}");
        slow.delay = 10s;
        server.setReply(QStringLiteral("GET"), QStringLiteral("/slow"), slow);

        HttpClient::Request request = get(server.baseUrl() + QStringLiteral("/slow"));
        request.timeout = 300ms;
        const HttpClient::Response response = HttpClient::send(request);
        const auto elapsed = since(start);

        EXPECT_EQ(response.error, HttpClient::TransportError::TimedOut);
        EXPECT_EQ(response.status, 0);
        EXPECT_FALSE(response.errorText.isEmpty());
        // The lower bound shows that the call waited for its limit and did not fail early; the 10
        // ms below 300 leave room for rounding.
        EXPECT_GE(elapsed, 290ms);
        EXPECT_LT(elapsed, 2500ms); // the limit plus slack for a loaded machine, not the delay
    }
    // The server's destructor ends the delayed answer instead of waiting it out.
    EXPECT_LT(since(start), 4s);
}

TEST(HttpClient, CancelEndsARunningRequestAtOnce)
{
    FakeHttpServer server;
    FakeHttpServer::Reply slow = FakeHttpServer::json("{}");
    slow.delay = 10s;
    server.setReply(QStringLiteral("POST"), QStringLiteral("/slow"), slow);

    CancelToken token;
    SteadyClock::time_point cancelledAt;
    std::thread canceller([&] {
        // Waits until the request has arrived, so that the cancel meets a running transfer and not
        // one that is yet to start.
        ASSERT_TRUE(server.waitForRequests(1));
        cancelledAt = SteadyClock::now();
        token.cancel();
    });
    HttpClient::Request request = get(server.baseUrl() + QStringLiteral("/slow"));
    request.method = QStringLiteral("POST");
    request.body = "{}";
    request.cancel = &token;
    const auto start = SteadyClock::now();
    const HttpClient::Response response = HttpClient::send(request);
    const auto total = since(start);
    // The join comes before cancelledAt is read: the other thread writes it, and the join makes
    // that write visible here.
    canceller.join();

    EXPECT_EQ(response.error, HttpClient::TransportError::Cancelled);
    EXPECT_LT(since(cancelledAt), 1s);
    // Far below the reply's delay of 10 s, so it was the cancel and not the answer that ended the
    // call.
    EXPECT_LT(total, 3s);
}

// A model server that holds its answer (nothing sent yet, or a stream stalled after its
// first pieces) is left at once on cancel: the call says it was cancelled, the server
// sees its client go, and the connection is closed instead of kept for the next request.
TEST(HttpClient, CancelLeavesAHeldOrStalledAnswerAndClosesItsConnection)
{
    FakeHttpServer::Reply held = FakeHttpServer::json(R"({"done":true})");
    held.held = true;
    // A copy of the held reply, so it is held too, but only after its two leading chunks have gone
    // out. Its closing body is what the client would go on waiting for.
    FakeHttpServer::Reply stalled = held;
    stalled.contentType = "application/x-ndjson";
    stalled.leadingChunks = {R"({"message":{"content":"Hel"},"done":false})" "\n",
                             R"({"message":{"content":"lo"},"done":false})" "\n"};
    stalled.body = R"({"done":true})" "\n";
    const struct {
        const char* name;
        FakeHttpServer::Reply reply;
    } cases[] = {{"no byte of the answer sent", held}, {"a stream stalled after two pieces", stalled}};

    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        FakeHttpServer server;
        // The queued reply is used up by the first request; the second then gets the standing
        // reply set on the next line.
        server.enqueue(QStringLiteral("POST"), QStringLiteral("/api/chat"), entry.reply);
        server.setReply(QStringLiteral("POST"), QStringLiteral("/api/chat"), FakeHttpServer::json(R"({"next":1})"));

        CancelToken token;
        SteadyClock::time_point cancelledAt;
        // The wait is checked with EXPECT so that the token is cancelled even when it fails;
        // otherwise send would go on waiting for an answer that is being held.
        std::thread canceller([&] {
            // Once the server holds the answer (the stream's first pieces sent).
            EXPECT_TRUE(server.waitForWaitingReplies(1, 10s));
            cancelledAt = SteadyClock::now();
            token.cancel();
        });
        HttpClient::Request request = get(server.baseUrl() + QStringLiteral("/api/chat"));
        request.method = QStringLiteral("POST");
        request.body = R"({"stream":true})";
        request.cancel = &token;
        const HttpClient::Response response = HttpClient::send(request);
        canceller.join();

        EXPECT_EQ(response.error, HttpClient::TransportError::Cancelled);
        EXPECT_EQ(response.errorText, HttpClient::describe(HttpClient::TransportError::Cancelled));
        EXPECT_FALSE(response.ok());
        // In the stalled case two pieces had already been sent, yet a cancelled response hands
        // none of them to its caller.
        EXPECT_TRUE(response.body.isEmpty());
        EXPECT_LT(since(cancelledAt), 2s); // at once, with slack for a loaded machine
        // This process holds no end of it any more, and the server sees it go.
        EXPECT_EQ(server.openClientConnections(), 0);
        EXPECT_TRUE(server.waitForDroppedConnections(1, 10s));

        // The next request to the server is answered on a connection of its own.
        request.cancel = nullptr;
        const HttpClient::Response next = HttpClient::send(request);
        EXPECT_TRUE(next.ok()) << next.errorText.toStdString();
        EXPECT_EQ(next.body, QByteArray(R"({"next":1})"));
        // The cancelled request and the next one make two; a third would mean that the cancelled
        // one had been sent again.
        EXPECT_EQ(server.requests().size(), 2);
    }
}

TEST(HttpClient, AnAlreadyCancelledTokenSendsNothing)
{
    FakeHttpServer server;
    CancelToken token;
    token.cancel();
    HttpClient::Request request = get(server.baseUrl() + QStringLiteral("/x"));
    request.cancel = &token;
    EXPECT_EQ(HttpClient::send(request).error, HttpClient::TransportError::Cancelled);
    // Nothing may arrive within 100 ms, so the wait is expected to run out and return false.
    EXPECT_FALSE(server.waitForRequests(1, 100ms));
}

TEST(HttpClient, TellsTransportErrorsApart)
{
    {
        RawSocket notListening;
        const HttpClient::Response response = HttpClient::send(get(notListening.url()));
        EXPECT_EQ(response.error, HttpClient::TransportError::ConnectionRefused)
            << response.errorText.toStdString();
    }
    {
        // A label may not start with a hyphen: the C library turns the name down before
        // it would ask a name server, so no lookup leaves the machine.
        const HttpClient::Response response =
            HttpClient::send(get(QStringLiteral("http://-no-such-host/")));
        EXPECT_EQ(response.error, HttpClient::TransportError::HostNotFound)
            << response.errorText.toStdString();
    }
    // The second answer promises 100 bytes and delivers the 7 of "partial" before the close. The
    // client can tell that the body is incomplete only by comparing the two.
    const struct {
        const char* name;
        QByteArray answer;
    } dropped[] = {
        {"closed without an answer", {}},
        {"closed in the middle of the body",
         "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nContent-Type: text/plain\r\n\r\npartial"},
    };
    for (const auto& entry : dropped) {
        SCOPED_TRACE(entry.name);
        RawSocket server;
        server.answerOnceThenClose(entry.answer);
        const HttpClient::Response response = HttpClient::send(get(server.url()));
        EXPECT_EQ(response.error, HttpClient::TransportError::ConnectionLost)
            << response.errorText.toStdString();
        // Holds for the broken body too, although its status line said 200: a transport error
        // outweighs the status.
        EXPECT_FALSE(response.ok());
    }
}

TEST(HttpClient, DescribesEveryErrorInItsOwnWords)
{
    using HttpClient::TransportError;
    // Each text is compared with those gathered before it, so two errors sharing one wording fail
    // at the second. None is left out, being no error.
    QStringList texts;
    for (TransportError error : {TransportError::ConnectionRefused, TransportError::HostNotFound,
                                 TransportError::TimedOut, TransportError::ConnectionLost,
                                 TransportError::Cancelled, TransportError::Other}) {
        const QString text = HttpClient::describe(error);
        EXPECT_FALSE(text.isEmpty());
        EXPECT_FALSE(texts.contains(text)) << text.toStdString();
        texts << text;
    }
}

TEST(HttpClient, RequestsToOneServerShareOneConnectionAcrossThreads)
{
    ConnectionCountingServer server;
    EXPECT_EQ(HttpClient::send(get(server.url())).body, "ok");
    HttpClient::Response fromAnotherThread;
    // Joined at once, so the three requests run one after another. Requests that overlapped could
    // rightly need a second connection.
    std::thread([&] { fromAnotherThread = HttpClient::send(get(server.url())); }).join();
    EXPECT_EQ(fromAnotherThread.body, "ok");
    EXPECT_EQ(HttpClient::send(get(server.url())).body, "ok");
    // One accept for three requests from two threads: the kept connection does not belong to the
    // thread that opened it.
    EXPECT_EQ(server.accepted(), 1);
}

TEST(HttpClient, AConnectionTheServerDroppedIsReplacedUnnoticed)
{
    ConnectionCountingServer server(/*dropAfterEachAnswer=*/true);
    for (int round = 0; round < 3; ++round) {
        const HttpClient::Response response = HttpClient::send(get(server.url()));
        EXPECT_TRUE(response.ok()) << response.errorText.toStdString();
        EXPECT_EQ(response.body, "ok");
    }
    // Each round after the first finds its kept connection closed and has to open another, so
    // three requests make three accepts, and no error reaches the caller.
    EXPECT_EQ(server.accepted(), 3);
}
