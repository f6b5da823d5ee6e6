#include "FakeHttpServer.h"

#include <QDir>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <httplib.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <condition_variable>
#include <deque>
#include <limits>
#include <list>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

QString routeKey(const QString& method, const QString& path)
{
    return method.toUpper() + QLatin1Char(' ') + path;
}

QByteArray toBytes(const std::string& text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

std::string toStd(const QByteArray& bytes)
{
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// httplib adds the peer's and its own address to the request headers; they were
// not sent by the client, so they are not recorded.
bool isSyntheticHeader(const std::string& name)
{
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR"
        || name == "LOCAL_PORT";
}

QString decodeQueryPart(QByteArray part)
{
    part.replace('+', ' ');
    return QUrl::fromPercentEncoding(part);
}

// The query in the order the client sent it (httplib's own map sorts the keys).
QList<QPair<QString, QString>> parseQuery(const std::string& target)
{
    QList<QPair<QString, QString>> query;
    const auto mark = target.find('?');
    if (mark == std::string::npos)
        return query;
    const QByteArray text = toBytes(target.substr(mark + 1));
    for (const QByteArray& item : text.split('&')) {
        if (item.isEmpty())
            continue;
        const qsizetype equals = item.indexOf('=');
        if (equals < 0)
            query.append({decodeQueryPart(item), QString()});
        else
            query.append({decodeQueryPart(item.left(equals)), decodeQueryPart(item.mid(equals + 1))});
    }
    return query;
}

int portOf(const sockaddr_storage& address)
{
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return -1;
}

// The process's open TCP sockets whose two ends have these ports (-1: any port).
QList<int> socketsWithPorts(int localPort, int peerPort)
{
    QList<int> found;
    for (const QString& entry : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System)) {
        bool ok = false;
        const int fd = entry.toInt(&ok);
        if (!ok)
            continue;
        sockaddr_storage local{};
        sockaddr_storage peer{};
        socklen_t localSize = sizeof local;
        socklen_t peerSize = sizeof peer;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0
            || ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0)
            continue;
        if ((localPort < 0 || portOf(local) == localPort) && (peerPort < 0 || portOf(peer) == peerPort))
            found.append(fd);
    }
    return found;
}

// The server's socket of the connection a request came in on (the library does not hand
// it out); -1 when none matches.
int connectionSocket(const httplib::Request& req)
{
    const QList<int> sockets = socketsWithPorts(req.local_port, req.remote_port);
    return sockets.isEmpty() ? -1 : sockets.first();
}

// True once the peer has closed (or reset) the connection.
bool peerClosed(int fd)
{
    pollfd entry{fd, POLLRDHUP, 0};
    return ::poll(&entry, 1, 0) > 0 && (entry.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

// A reply waiting out its delay or its release, and whether its client left meanwhile.
struct WaitingReply {
    int socket = -1;
    bool dropped = false;
};

} // namespace

struct FakeHttpServer::Impl {
    httplib::Server server;
    std::thread thread;
    QString host;
    int port = 0;

    mutable std::mutex mutex;
    mutable std::condition_variable arrived; // a request was recorded, or a reply began to wait
    std::condition_variable stopping;        // the server is going away, or held replies go: end waits
    bool stopped = false;
    QHash<QString, std::deque<Reply>> queued;
    QHash<QString, Reply> standing;
    Handler handler;
    QList<RecordedRequest> recorded;
    quint64 releases = 0; // how often the held replies were released
    std::list<WaitingReply> waiting;
    int dropped = 0;

    void answer(const httplib::Request& req, httplib::Response& res);
    Reply replyFor(const RecordedRequest& request);
    // `releasesAtArrival`: the releases counted when the request was recorded, so that a
    // release made as soon as a test sees the request is not missed.
    // `socket`: the server's end of the request's connection, watched for the client leaving.
    void waitBeforeAnswering(int socket, const Reply& reply, quint64 releasesAtArrival);
    // Sends the leading chunks, waits as the reply says, then sends the body and ends the stream.
    void streamReply(httplib::Response& res, const Reply& reply, const QByteArray& contentType, int socket,
                     quint64 releasesAtArrival);
    // Marks a waiting reply whose client has gone; under the lock.
    bool noticeDrop(WaitingReply& reply);
};

bool FakeHttpServer::Impl::noticeDrop(WaitingReply& reply)
{
    if (!reply.dropped && reply.socket >= 0 && peerClosed(reply.socket)) {
        reply.dropped = true;
        ++dropped;
    }
    return reply.dropped;
}

void FakeHttpServer::Impl::waitBeforeAnswering(int socket, const Reply& reply, quint64 releasesAtArrival)
{
    const auto deadline = std::chrono::steady_clock::now() + reply.delay;
    std::unique_lock lock(mutex);
    const auto self = waiting.insert(waiting.end(), WaitingReply{socket, false});
    arrived.notify_all();
    // The socket is looked at in short steps: the library gives no signal when the
    // client leaves.
    while (!stopped && !noticeDrop(*self)) {
        if (reply.held ? releases != releasesAtArrival : std::chrono::steady_clock::now() >= deadline)
            break;
        stopping.wait_for(lock, std::chrono::milliseconds(2));
    }
    // Removed under the lock, so droppedConnections() never looks at a socket that the
    // library closes once this returns.
    waiting.erase(self);
}

FakeHttpServer::Reply FakeHttpServer::Impl::replyFor(const RecordedRequest& request)
{
    Handler fallback;
    {
        std::lock_guard lock(mutex);
        const QString key = routeKey(request.method, request.path);
        auto queue = queued.find(key);
        if (queue != queued.end() && !queue->empty()) {
            Reply reply = queue->front();
            queue->pop_front();
            return reply;
        }
        auto reply = standing.constFind(key);
        if (reply != standing.constEnd())
            return *reply;
        fallback = handler;
    }
    // The handler runs unlocked: it may script further replies or read the record.
    if (fallback)
        return fallback(request);
    const QJsonObject error{
        {QStringLiteral("error"),
         QStringLiteral("no scripted reply for ") + routeKey(request.method, request.path)}};
    return json(QJsonDocument(error).toJson(QJsonDocument::Compact), 404);
}

void FakeHttpServer::Impl::answer(const httplib::Request& req, httplib::Response& res)
{
    RecordedRequest request;
    request.method = QString::fromStdString(req.method);
    request.path = QString::fromStdString(req.path);
    request.query = parseQuery(req.target);
    for (const auto& [name, value] : req.headers) {
        if (!isSyntheticHeader(name))
            request.headers.append({toBytes(name), toBytes(value)});
    }
    request.body = toBytes(req.body);
    quint64 releasesAtArrival = 0;
    {
        std::lock_guard lock(mutex);
        recorded.append(request);
        releasesAtArrival = releases;
    }
    arrived.notify_all();

    const Reply reply = replyFor(request);
    const bool waits = reply.delay.count() > 0 || reply.held;
    const int socket = waits ? connectionSocket(req) : -1;
    if (waits && reply.leadingChunks.isEmpty())
        waitBeforeAnswering(socket, reply, releasesAtArrival);

    res.status = reply.status;
    QByteArray contentType = reply.contentType;
    for (const auto& [name, value] : reply.headers) {
        if (name.compare("Content-Type", Qt::CaseInsensitive) == 0)
            contentType = value; // set once, with the body
        else
            res.set_header(toStd(name), toStd(value));
    }
    if (!reply.leadingChunks.isEmpty())
        streamReply(res, reply, contentType, socket, releasesAtArrival);
    else
        res.set_content(toStd(reply.body), toStd(contentType));
}

void FakeHttpServer::Impl::streamReply(httplib::Response& res, const Reply& reply, const QByteArray& contentType,
                                       int socket, quint64 releasesAtArrival)
{
    // The library calls the provider once the headers are out; a failed write is a
    // client that has gone.
    res.set_chunked_content_provider(
        toStd(contentType), [this, reply, socket, releasesAtArrival](size_t, httplib::DataSink& sink) {
            for (const QByteArray& chunk : reply.leadingChunks) {
                if (!sink.write(chunk.constData(), size_t(chunk.size())))
                    return false;
            }
            if (reply.delay.count() > 0 || reply.held)
                waitBeforeAnswering(socket, reply, releasesAtArrival);
            if (!reply.body.isEmpty() && !sink.write(reply.body.constData(), size_t(reply.body.size())))
                return false;
            sink.done();
            return true;
        });
}

void FakeHttpServer::keepConnectionsAlive(std::chrono::seconds idle)
{
    d->server.set_keep_alive_max_count(std::numeric_limits<int>::max());
    d->server.set_keep_alive_timeout(idle.count());
}

QByteArray FakeHttpServer::RecordedRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QString FakeHttpServer::RecordedRequest::queryValue(const QString& key) const
{
    for (const auto& [name, value] : query) {
        if (name == key)
            return value;
    }
    return {};
}

FakeHttpServer::FakeHttpServer(const QString& host, int port) : d(std::make_unique<Impl>())
{
    d->host = host;
    d->server.set_tcp_nodelay(true);
    // One request per connection: an idle keep-alive connection would otherwise hold a
    // worker thread, and with it the destructor, for seconds.
    d->server.set_keep_alive_max_count(1);
    // Requests with images or long histories run to megabytes; the library's default
    // limit would refuse them with 413.
    d->server.set_payload_max_length(size_t(512) * 1024 * 1024);

    const httplib::Server::Handler route = [impl = d.get()](const httplib::Request& req,
                                                            httplib::Response& res) {
        impl->answer(req, res);
    };
    const std::string anyPath = ".*";
    d->server.Get(anyPath, route);
    d->server.Post(anyPath, route);
    d->server.Put(anyPath, route);
    d->server.Delete(anyPath, route);
    d->server.Patch(anyPath, route);
    d->server.Options(anyPath, route);

    const std::string hostName = host.toStdString();
    if (port == 0) {
        d->port = d->server.bind_to_any_port(hostName);
        if (d->port <= 0)
            throw std::runtime_error("FakeHttpServer: no free port on " + hostName);
    } else {
        if (!d->server.bind_to_port(hostName, port))
            throw std::runtime_error("FakeHttpServer: cannot bind " + hostName + ':'
                                     + std::to_string(port));
        d->port = port;
    }
    // The socket already listens after binding, so clients can connect at once; the
    // thread only accepts.
    d->thread = std::thread([impl = d.get()] { impl->server.listen_after_bind(); });
    // stop() only takes effect once the accept loop runs, so wait for it here.
    while (!d->server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeHttpServer::~FakeHttpServer()
{
    {
        std::lock_guard lock(d->mutex);
        d->stopped = true;
    }
    d->stopping.notify_all();
    d->server.stop();
    if (d->thread.joinable())
        d->thread.join();
}

QString FakeHttpServer::host() const
{
    return d->host;
}

int FakeHttpServer::port() const
{
    return d->port;
}

QString FakeHttpServer::baseUrl() const
{
    const QString hostPart = d->host.contains(QLatin1Char(':'))
                                 ? QLatin1Char('[') + d->host + QLatin1Char(']')
                                 : d->host;
    return QStringLiteral("http://%1:%2").arg(hostPart).arg(d->port);
}

void FakeHttpServer::enqueue(const QString& method, const QString& path, const Reply& reply)
{
    std::lock_guard lock(d->mutex);
    d->queued[routeKey(method, path)].push_back(reply);
}

void FakeHttpServer::setReply(const QString& method, const QString& path, const Reply& reply)
{
    std::lock_guard lock(d->mutex);
    d->standing.insert(routeKey(method, path), reply);
}

void FakeHttpServer::setHandler(Handler handler)
{
    std::lock_guard lock(d->mutex);
    d->handler = std::move(handler);
}

QList<FakeHttpServer::RecordedRequest> FakeHttpServer::requests() const
{
    std::lock_guard lock(d->mutex);
    return d->recorded;
}

QList<FakeHttpServer::RecordedRequest> FakeHttpServer::requests(const QString& method,
                                                                const QString& path) const
{
    QList<RecordedRequest> matching;
    std::lock_guard lock(d->mutex);
    for (const RecordedRequest& request : d->recorded) {
        if (request.method.compare(method, Qt::CaseInsensitive) == 0 && request.path == path)
            matching.append(request);
    }
    return matching;
}

void FakeHttpServer::clearRequests()
{
    std::lock_guard lock(d->mutex);
    d->recorded.clear();
}

bool FakeHttpServer::waitForRequests(int count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(d->mutex);
    return d->arrived.wait_for(lock, timeout, [&] { return d->recorded.size() >= count; });
}

void FakeHttpServer::releaseHeld()
{
    {
        std::lock_guard lock(d->mutex);
        ++d->releases;
    }
    d->stopping.notify_all();
}

bool FakeHttpServer::waitForWaitingReplies(int count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(d->mutex);
    return d->arrived.wait_for(lock, timeout, [&] { return qsizetype(d->waiting.size()) >= count; });
}

int FakeHttpServer::openClientConnections() const
{
    return int(socketsWithPorts(-1, d->port).size());
}

bool FakeHttpServer::waitForDroppedConnections(int count, std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (droppedConnections() < count) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

int FakeHttpServer::droppedConnections() const
{
    std::lock_guard lock(d->mutex);
    for (WaitingReply& reply : d->waiting)
        d->noticeDrop(reply);
    return d->dropped;
}

FakeHttpServer::Reply FakeHttpServer::json(const QByteArray& body, int status)
{
    Reply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}
