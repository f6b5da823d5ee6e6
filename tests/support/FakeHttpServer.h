#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

// A scripted HTTP server on a loopback address for tests. It answers each request from
// the scripted replies of its method and path (queued replies first, then the route's
// standing reply, then the handler, else 404) and records every request it received.
class FakeHttpServer {
public:
    struct Reply {
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QByteArray contentType = "application/json";
        std::chrono::milliseconds delay{0}; // wait before answering
        // Wait for releaseHeld() (or the server's end) before answering.
        bool held = false;
        // Sent at once as the start of a chunked stream, before the reply waits out its
        // delay or its release; `body` is then the stream's last piece. A streamed model
        // answer that stalls half-way looks so.
        QList<QByteArray> leadingChunks{};
    };

    struct RecordedRequest {
        QString method;
        QString path;
        QList<QPair<QString, QString>> query;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        // Case-insensitive header lookup; empty when absent.
        QByteArray header(const QByteArray& name) const;
        QString queryValue(const QString& key) const;
    };

    using Handler = std::function<Reply(const RecordedRequest&)>;

    // Binds `host` on `port` (0: a free port). Starts listening before it returns.
    explicit FakeHttpServer(const QString& host = QStringLiteral("127.0.0.1"), int port = 0);
    ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    QString host() const;
    int port() const;
    QString baseUrl() const; // "http://host:port"

    // One-time replies, used in order before the standing reply.
    void enqueue(const QString& method, const QString& path, const Reply& reply);
    // The reply given every time once the queue of that route is empty.
    void setReply(const QString& method, const QString& path, const Reply& reply);
    // Answers every request no route scripts.
    void setHandler(Handler handler);

    QList<RecordedRequest> requests() const;
    QList<RecordedRequest> requests(const QString& method, const QString& path) const;
    void clearRequests();
    // Blocks until at least `count` requests arrived; false on time-out.
    bool waitForRequests(int count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

    // Answers every reply held so far.
    void releaseHeld();
    // Blocks until `count` replies are waiting out their delay or release (a streamed one
    // once its leading chunks are sent); false on time-out.
    bool waitForWaitingReplies(int count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    // How many clients closed their connection while their reply was delayed or held.
    // The connections waiting now are looked at as the call is made.
    int droppedConnections() const;
    // Blocks until `count` clients dropped their connection; false on time-out. The
    // server learns of a close only once the network has carried it over.
    bool waitForDroppedConnections(int count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    // The client ends of connections to this server that this process holds open now:
    // a client in the test's own process has closed its socket exactly when this no
    // longer counts it, with no network in between.
    int openClientConnections() const;

    // Keeps each connection open for the client's next request, as a web server does,
    // until it was idle for `idle`. Off by default: an idle kept connection holds one of
    // the server's worker threads, and the destructor waits for it.
    void keepConnectionsAlive(std::chrono::seconds idle);

    // Convenience: a JSON reply.
    static Reply json(const QByteArray& body, int status = 200);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
