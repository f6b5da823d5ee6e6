#include "FakeHttpServer.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <httplib.h>

#include <condition_variable>
#include <deque>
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

} // namespace

struct FakeHttpServer::Impl {
    httplib::Server server;
    std::thread thread;
    QString host;
    int port = 0;

    mutable std::mutex mutex;
    mutable std::condition_variable arrived; // a request was recorded
    std::condition_variable stopping;        // the server is going away: end delays
    bool stopped = false;
    QHash<QString, std::deque<Reply>> queued;
    QHash<QString, Reply> standing;
    Handler handler;
    QList<RecordedRequest> recorded;

    void answer(const httplib::Request& req, httplib::Response& res);
    Reply replyFor(const RecordedRequest& request);
};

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
    {
        std::lock_guard lock(mutex);
        recorded.append(request);
    }
    arrived.notify_all();

    const Reply reply = replyFor(request);
    if (reply.delay.count() > 0) {
        std::unique_lock lock(mutex);
        stopping.wait_for(lock, reply.delay, [this] { return stopped; });
    }

    res.status = reply.status;
    QByteArray contentType = reply.contentType;
    for (const auto& [name, value] : reply.headers) {
        if (name.compare("Content-Type", Qt::CaseInsensitive) == 0)
            contentType = value; // set once, with the body
        else
            res.set_header(toStd(name), toStd(value));
    }
    res.set_content(toStd(reply.body), toStd(contentType));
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

FakeHttpServer::Reply FakeHttpServer::json(const QByteArray& body, int status)
{
    Reply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}
