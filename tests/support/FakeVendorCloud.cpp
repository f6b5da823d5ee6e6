/*
 * Answers HTTP requests from in-memory state that tests set and inspect through methods, and that
 * another process can reach through control routes. A request enters at answer(), which hands
 * control paths to control() and otherwise takes the mutex, applies the first matching fault and
 * then runs the route on the shared State. The public accessors take that same mutex, which is not
 * recursive, so code already holding it must use the State fields directly. Replies are built
 * while the lock is held, and a late or held reply is only marked as such for the server to carry
 * out.
 */
#include "support/FakeVendorCloud.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <mutex>

// Control routes (with controlRoutes on), all JSON; a POST carries a body, {} when it
// needs none (curl -d '{}'):
//   POST /__control/payload      body: the payload the pull serves
//   POST /__control/remote-task  body: one task, e.g. {"text": "build the login"}
//   POST /__control/project      body: {"id", "name", "platform", "version", "files": {path: text}}
//   POST /__control/pairing      body: {"status": 200, "body": {...}}
//   POST /__control/live-grant   body: {"machine_id", "authorized_at"}
//   POST /__control/wake         {}
//   POST /__control/fault        body: {"path", "status", "body", "delay_ms", "silent", "times"}
//   POST /__control/clear-faults {}
//   GET  /__control/pushes       {"pushes": [...]}
//   GET  /__control/log          {"requests": [{"method", "path", "query", "body"}]}
//   GET  /__control/state        payload, pending tasks, projects, copies, codes, frames, wake

namespace {

const QString kControlPrefix = QStringLiteral("/__control/");

// The object is serialized here, so a reply keeps the values of this moment even if the state
// behind it changes afterwards.
FakeHttpServer::Reply vendorJson(const QJsonObject& body, int status = 200)
{
    return FakeHttpServer::json(QJsonDocument(body).toJson(QJsonDocument::Compact), status);
}

// Takes the body by value because it adds to it; an "ok" already in the body is overwritten with
// true.
FakeHttpServer::Reply vendorOk(QJsonObject body = {})
{
    body.insert(QStringLiteral("ok"), true);
    return vendorJson(body);
}

FakeHttpServer::Reply vendorError(int status, const QString& error)
{
    return vendorJson({{QStringLiteral("ok"), false}, {QStringLiteral("error"), error}}, status);
}

// A body that is not a JSON object, or is not JSON at all, gives an empty object. Routes therefore
// read its fields as empty strings, false or empty arrays instead of failing to parse.
QJsonObject vendorBodyOf(const FakeHttpServer::RecordedRequest& request)
{
    return QJsonDocument::fromJson(request.body).object();
}

// The summary form used by the list and create routes: it carries the number of files but not
// their text. The control state adds the files itself, and the pull route sends them separately.
QJsonObject vendorProjectJson(const FakeVendorCloud::Project& project)
{
    return {{QStringLiteral("id"), project.id},
            {QStringLiteral("name"), project.name},
            {QStringLiteral("platform"), project.platform},
            {QStringLiteral("version"), project.version},
            {QStringLiteral("file_count"), int(project.files.size())},
            {QStringLiteral("description"), QString()},
            {QStringLiteral("updated_at"), QString()}};
}

QJsonObject vendorFilesJson(const QMap<QString, QString>& files)
{
    QJsonObject object;
    for (auto it = files.begin(); it != files.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

} // namespace

// Everything the routes read or change, guarded by the one mutex. The header declares the pointer
// to it before the server, so the state exists before the server is built and is destroyed after
// it.
struct FakeVendorCloud::State {
    mutable std::mutex mutex;
    // Empty until a payload is set or pushed, which differs from holding an empty object: only the
    // latter makes a plain pull answer with a "payload" key.
    std::optional<QJsonObject> payload;
    // Full push bodies, including the machine id and token that are removed from the payload.
    QList<QJsonObject> pushes;
    QList<QJsonObject> remoteTasks;
    QMap<QString, Project> projects;
    // Used only for projects created without an id: the first becomes proj-1, the next proj-2.
    int nextProject = 1;
    int pairingStatus = 200;
    QJsonObject pairingBody{{QStringLiteral("ok"), true},
                            {QStringLiteral("frp_host"), QStringLiteral("127.0.0.1")},
                            {QStringLiteral("frp_server_port"), 7001}};
    QStringList codes;
    // Machine id to the time of its grant; a second grant for the same machine replaces the time.
    QMap<QString, double> liveGrants;
    int frames = 0;
    bool wake = false;
    QList<SessionCopy> copies;
    // Kept in the order they were set, because the first match wins. A used-up fault stays in the
    // list with times at 0 and is skipped.
    QList<QPair<QString, Fault>> faults;
};

FakeVendorCloud::FakeVendorCloud(const QString& host, int port, bool controlRoutes)
    : d(std::make_unique<State>())
    , m_controlRoutes(controlRoutes)
    , m_server(host, port)
{
    m_server.setHandler([this](const FakeHttpServer::RecordedRequest& request) { return answer(request); });
}

FakeVendorCloud::~FakeVendorCloud()
{
    // Held replies end with the server; nothing may call into this object after it.
    m_server.setHandler({});
    m_server.releaseHeld();
}

QString FakeVendorCloud::baseUrl() const
{
    return m_server.baseUrl();
}

int FakeVendorCloud::port() const
{
    return m_server.port();
}

FakeHttpServer& FakeVendorCloud::server()
{
    return m_server;
}

// Stores the object exactly as given, whereas a push route strips the envelope first.
void FakeVendorCloud::setPayload(const QJsonObject& payload)
{
    const std::lock_guard lock(d->mutex);
    d->payload = payload;
}

std::optional<QJsonObject> FakeVendorCloud::payload() const
{
    const std::lock_guard lock(d->mutex);
    return d->payload;
}

QList<QJsonObject> FakeVendorCloud::pushes() const
{
    const std::lock_guard lock(d->mutex);
    return d->pushes;
}

void FakeVendorCloud::addRemoteTask(const QJsonObject& task)
{
    const std::lock_guard lock(d->mutex);
    d->remoteTasks.append(task);
}

int FakeVendorCloud::pendingRemoteTaskCount() const
{
    const std::lock_guard lock(d->mutex);
    return int(d->remoteTasks.size());
}

// A project with the same id is replaced as a whole, files and version included.
void FakeVendorCloud::addProject(const Project& project)
{
    const std::lock_guard lock(d->mutex);
    d->projects.insert(project.id, project);
}

// Returns a copy, so the caller can examine it after the lock is released while requests go on
// changing the stored project.
std::optional<FakeVendorCloud::Project> FakeVendorCloud::project(const QString& id) const
{
    const std::lock_guard lock(d->mutex);
    const auto it = d->projects.constFind(id);
    return it == d->projects.constEnd() ? std::nullopt : std::optional<Project>(*it);
}

void FakeVendorCloud::setPairingReply(int status, const QJsonObject& body)
{
    const std::lock_guard lock(d->mutex);
    d->pairingStatus = status;
    d->pairingBody = body;
}

QStringList FakeVendorCloud::registeredCodes() const
{
    const std::lock_guard lock(d->mutex);
    return d->codes;
}

void FakeVendorCloud::grantLive(const QString& machineId, double authorizedAt)
{
    const std::lock_guard lock(d->mutex);
    d->liveGrants.insert(machineId, authorizedAt);
}

int FakeVendorCloud::framesReceived() const
{
    const std::lock_guard lock(d->mutex);
    return d->frames;
}

void FakeVendorCloud::requestWake()
{
    const std::lock_guard lock(d->mutex);
    d->wake = true;
}

bool FakeVendorCloud::wakePending() const
{
    const std::lock_guard lock(d->mutex);
    return d->wake;
}

QList<FakeVendorCloud::SessionCopy> FakeVendorCloud::sessionCopies() const
{
    const std::lock_guard lock(d->mutex);
    return d->copies;
}

// Appends and does not replace: an earlier fault that also matches keeps winning until its count
// runs out or the faults are cleared.
void FakeVendorCloud::setFault(const QString& pathPrefix, const Fault& fault)
{
    const std::lock_guard lock(d->mutex);
    d->faults.append({pathPrefix, fault});
}

void FakeVendorCloud::clearFaults()
{
    const std::lock_guard lock(d->mutex);
    d->faults.clear();
}

QList<FakeHttpServer::RecordedRequest> FakeVendorCloud::requests(const QString& method, const QString& path) const
{
    return m_server.requests(method, path);
}

// Runs on the server's threads. Except for control requests, the mutex is held from the fault
// search to the end, so one request's reads and changes are not interleaved with another's.
FakeHttpServer::Reply FakeVendorCloud::answer(const FakeHttpServer::RecordedRequest& request)
{
    // Must come before the lock, since control() calls setters that take the mutex themselves and
    // would deadlock. It also keeps faults from touching control routes, so a fault on "/" can
    // still be cleared over HTTP. With control routes off, these paths are handled like any other.
    if (m_controlRoutes && request.path.startsWith(kControlPrefix)) {
        if (auto reply = control(request))
            return *reply;
        return vendorError(404, QStringLiteral("no control route ") + request.path);
    }

    const std::lock_guard lock(d->mutex);
    // The first fault that still applies: a failure answers in place of the route; a
    // fault with a status below 400 only makes the route's own answer late.
    std::chrono::milliseconds lateBy{0};
    // Bound by reference so that the countdown is kept in the stored fault. With times at 2, two
    // matching requests take it to 1 and then 0, and the third moves on to the next fault or to
    // the route. A negative count is never lowered.
    for (auto& [prefix, fault] : d->faults) {
        if (!request.path.startsWith(prefix) || fault.times == 0)
            continue;
        if (fault.times > 0)
            --fault.times;
        // Returning here skips the route, so the state stays as it was: a failed wake poll leaves
        // the flag set, and a failed pull leaves the phone's tasks queued.
        if (fault.silent || fault.status >= 400) {
            FakeHttpServer::Reply reply = vendorJson(fault.body, fault.status);
            reply.delay = fault.delay;
            reply.held = fault.silent;
            return reply;
        }
        // Only the delay of such a fault is used; its status and body are ignored. The search ends
        // here, so delays of several matching faults do not add up.
        lateBy = fault.delay;
        break;
    }

    const QString& path = request.path;
    const QJsonObject body = vendorBodyOf(request);
    // Stands for any path or method that no branch below replaces, including a known path asked
    // with the wrong method.
    FakeHttpServer::Reply reply = vendorError(404, QStringLiteral("no route ") + path);

    if (request.method == QLatin1String("POST") && path == QLatin1String("/api/studio/sync/push")) {
        d->pushes.append(body);
        // The log of pushes keeps the body whole, while the copy that later pulls serve loses the
        // two envelope fields.
        QJsonObject stored = body;
        stored.remove(QStringLiteral("machine_id"));
        stored.remove(QStringLiteral("user_token"));
        d->payload = stored;
        reply = vendorOk();
    } else if (request.method == QLatin1String("POST") && path == QLatin1String("/api/studio/sync/pull")) {
        QJsonObject answer{{QStringLiteral("ok"), true}};
        const bool consume = body.value(QStringLiteral("consume_remote_tasks")).toBool();
        // Queued tasks alone are enough for a payload. With no payload and two tasks, a consuming
        // pull gets a payload holding just those two, and the next pull gets {"ok": true} alone. A
        // pull that does not consume leaves the tasks queued and does not mention them.
        if (d->payload || (consume && !d->remoteTasks.isEmpty())) {
            QJsonObject payload = d->payload.value_or(QJsonObject());
            if (consume && !d->remoteTasks.isEmpty()) {
                QJsonArray tasks;
                for (const QJsonObject& task : std::as_const(d->remoteTasks))
                    tasks.append(task);
                d->remoteTasks.clear();
                // Added to the local copy only; inserted into the stored payload, the tasks would
                // be served again by each later pull.
                payload.insert(QStringLiteral("pending_remote_tasks"), tasks);
            }
            answer.insert(QStringLiteral("payload"), payload);
        }
        reply = vendorJson(answer);
    } else if (request.method == QLatin1String("POST") && path == QLatin1String("/api/studio/cloud/projects/list")) {
        QJsonArray projects;
        for (const Project& project : std::as_const(d->projects))
            projects.append(vendorProjectJson(project));
        reply = vendorOk({{QStringLiteral("projects"), projects}});
    } else if (request.method == QLatin1String("POST") && path == QLatin1String("/api/studio/cloud/projects/create")) {
        const QString name = body.value(QStringLiteral("name")).toString();
        if (name.isEmpty()) {
            reply = vendorError(400, QStringLiteral("name is required"));
        } else {
            Project project;
            // An id sent by the client is taken as it is and uses no number from the counter. If
            // the id is already present, the insert below replaces that project with one that has
            // no files and version 0.
            project.id = body.value(QStringLiteral("project_id")).toString();
            if (project.id.isEmpty())
                project.id = QStringLiteral("proj-%1").arg(d->nextProject++);
            project.name = name;
            project.platform = body.value(QStringLiteral("platform")).toString();
            d->projects.insert(project.id, project);
            reply = vendorOk({{QStringLiteral("project"), vendorProjectJson(project)}});
        }
    } else if (request.method == QLatin1String("POST") && path == QLatin1String("/api/studio/cloud/projects/pull")) {
        // The request's version, if it sends one, plays no part: the answer is the full set of
        // files.
        const auto project = d->projects.constFind(body.value(QStringLiteral("project_id")).toString());
        if (project == d->projects.constEnd()) {
            reply = vendorError(404, QStringLiteral("unknown project"));
        } else {
            reply = vendorOk({{QStringLiteral("files"), vendorFilesJson(project->files)},
                              {QStringLiteral("version"), project->version}});
        }
    } else if (request.method == QLatin1String("POST") && path == QLatin1String("/api/studio/cloud/projects/push")) {
        // find() and not constFind(), because the changes are made in place through the iterator.
        const auto project = d->projects.find(body.value(QStringLiteral("project_id")).toString());
        if (project == d->projects.end()) {
            reply = vendorError(404, QStringLiteral("unknown project"));
        } else {
            // Changes apply in order, so the last one for a path decides. "deleted" takes
            // precedence over "content", and a change with neither a true "deleted" nor a text
            // "content" leaves the file alone.
            for (const QJsonValue& value : body.value(QStringLiteral("changes")).toArray()) {
                const QJsonObject change = value.toObject();
                const QString file = change.value(QStringLiteral("path")).toString();
                if (change.value(QStringLiteral("deleted")).toBool())
                    project->files.remove(file);
                else if (change.value(QStringLiteral("content")).isString())
                    project->files.insert(file, change.value(QStringLiteral("content")).toString());
            }
            // One step per push, however many changes it carries: at version 3, a push of two
            // files answers 4, and so does one with no changes.
            ++project->version;
            reply = vendorOk({{QStringLiteral("version"), project->version}});
        }
    } else if (request.method == QLatin1String("POST") && path == QLatin1String("/api/studio/pairing/register")) {
        // The code is recorded even when the reply is set to a failure. The body goes out as
        // configured, without an added "ok".
        d->codes.append(body.value(QStringLiteral("pairing_code")).toString());
        reply = vendorJson(d->pairingBody, d->pairingStatus);
    } else if (request.method == QLatin1String("POST") && path == QLatin1String("/api/studio/live/heartbeat")) {
        reply = vendorOk();
    } else if (request.method == QLatin1String("GET") && path == QLatin1String("/api/studio/live/status")) {
        const QString machine = request.queryValue(QStringLiteral("machine_id"));
        const auto grant = d->liveGrants.constFind(machine);
        // Without a grant the answer is "authorized": false and has no "authorized_at" key. Asking
        // does not use up the grant.
        QJsonObject status{{QStringLiteral("authorized"), grant != d->liveGrants.constEnd()}};
        if (grant != d->liveGrants.constEnd())
            status.insert(QStringLiteral("authorized_at"), *grant);
        reply = vendorOk(status);
    } else if (request.method == QLatin1String("POST") && path == QLatin1String("/api/studio/live/push")) {
        ++d->frames;
        reply = vendorOk();
    } else if (request.method == QLatin1String("GET") && path == QLatin1String("/api/studio/desktop/wake")) {
        // The reply must be built before the flag is cleared, or the poll would report false for
        // the wake it consumes.
        reply = vendorOk({{QStringLiteral("wake_pending"), d->wake}});
        d->wake = false;
    } else if (path.startsWith(QLatin1String("/api/workspace/"))) {
        // Both forms are anchored and each captured part is a single path segment.
        // "/api/workspace/m1/session" gives machine m1, and "/api/workspace/m1/session/s1" gives
        // m1 and session s1; deeper paths match neither and stay a 404.
        static const QRegularExpression pushForm(QStringLiteral("\\A/api/workspace/([^/]+)/session\\z"));
        static const QRegularExpression fetchForm(QStringLiteral("\\A/api/workspace/([^/]+)/session/([^/]+)\\z"));
        const QRegularExpressionMatch pushed = pushForm.match(path);
        const QRegularExpressionMatch fetched = fetchForm.match(path);
        if (request.method == QLatin1String("POST") && pushed.hasMatch()) {
            const QString machine = pushed.captured(1);
            // A newer copy of the same session and project replaces the older one.
            d->copies.removeIf([&](const SessionCopy& copy) {
                return copy.machineId == machine
                    && copy.body.value(QStringLiteral("session_id")) == body.value(QStringLiteral("session_id"))
                    && copy.body.value(QStringLiteral("project_path")) == body.value(QStringLiteral("project_path"));
            });
            d->copies.append({machine, body});
            reply = vendorOk();
        } else if (request.method == QLatin1String("GET") && fetched.hasMatch()) {
            const QString project = request.queryValue(QStringLiteral("project"));
            // Holds unless the loop finds a copy for which machine, session and project all agree.
            reply = vendorError(404, QStringLiteral("no copy"));
            for (const SessionCopy& copy : std::as_const(d->copies)) {
                if (copy.machineId == fetched.captured(1)
                    && copy.body.value(QStringLiteral("session_id")).toString() == fetched.captured(2)
                    && copy.body.value(QStringLiteral("project_path")).toString() == project) {
                    QJsonObject answer = copy.body;
                    // The caller named these two in its request, so the answer carries just the
                    // rest of the stored body, plus "ok".
                    answer.remove(QStringLiteral("session_id"));
                    answer.remove(QStringLiteral("project_path"));
                    reply = vendorOk(answer);
                }
            }
        }
    }
    // Applies to whatever the routes decided, the 404 included; it is zero when no delaying fault
    // matched.
    reply.delay = lateBy;
    return reply;
}

// Returns nothing for an unknown name or method, which answer() turns into a 404. Must be called
// without the mutex held: the accessors and setters used here each lock it for themselves.
std::optional<FakeHttpServer::Reply> FakeVendorCloud::control(const FakeHttpServer::RecordedRequest& request)
{
    // "/__control/wake" leaves "wake".
    const QString name = request.path.mid(kControlPrefix.size());
    const QJsonObject body = vendorBodyOf(request);
    if (request.method == QLatin1String("GET")) {
        if (name == QLatin1String("pushes")) {
            QJsonArray pushes;
            // The local array hides the method of the same name, hence this->.
            for (const QJsonObject& push : this->pushes())
                pushes.append(push);
            return vendorOk({{QStringLiteral("pushes"), pushes}});
        }
        if (name == QLatin1String("log")) {
            QJsonArray log;
            for (const FakeHttpServer::RecordedRequest& logged : m_server.requests()) {
                // Leaves out the control requests, so reading the log or setting state does not
                // show up among the application's own traffic.
                if (logged.path.startsWith(kControlPrefix))
                    continue;
                // A key repeated in the query keeps only its last value, as an object holds one
                // value per key.
                QJsonObject query;
                for (const auto& [key, value] : logged.query)
                    query.insert(key, value);
                // A body that is a JSON object is nested as such; anything else, a JSON array
                // included, appears as text.
                const QJsonDocument sent = QJsonDocument::fromJson(logged.body);
                log.append(QJsonObject{{QStringLiteral("method"), logged.method},
                                       {QStringLiteral("path"), logged.path},
                                       {QStringLiteral("query"), query},
                                       {QStringLiteral("body"), sent.isObject() ? QJsonValue(sent.object())
                                                                                : QJsonValue(QString::fromUtf8(logged.body))}});
            }
            return vendorOk({{QStringLiteral("requests"), log}});
        }
        if (name == QLatin1String("state")) {
            // One lock over the whole answer gives a consistent picture of all fields. The fields
            // are read directly because the accessors would try to lock again.
            const std::lock_guard lock(d->mutex);
            QJsonArray projects;
            for (const Project& project : std::as_const(d->projects)) {
                QJsonObject object = vendorProjectJson(project);
                object.insert(QStringLiteral("files"), vendorFilesJson(project.files));
                projects.append(object);
            }
            QJsonArray copies;
            for (const SessionCopy& copy : std::as_const(d->copies))
                copies.append(QJsonObject{{QStringLiteral("machine_id"), copy.machineId}, {QStringLiteral("body"), copy.body}});
            QJsonArray tasks;
            for (const QJsonObject& task : std::as_const(d->remoteTasks))
                tasks.append(task);
            // A payload that was never set shows as null, apart from an empty one, which shows as
            // {}.
            return vendorOk({{QStringLiteral("payload"), d->payload ? QJsonValue(*d->payload) : QJsonValue()},
                             {QStringLiteral("pending_remote_tasks"), tasks},
                             {QStringLiteral("projects"), projects},
                             {QStringLiteral("session_copies"), copies},
                             {QStringLiteral("pairing_codes"), QJsonArray::fromStringList(d->codes)},
                             {QStringLiteral("frames"), d->frames},
                             {QStringLiteral("wake_pending"), d->wake}});
        }
        return std::nullopt;
    }
    if (request.method != QLatin1String("POST"))
        return std::nullopt;
    if (name == QLatin1String("payload")) {
        setPayload(body);
    } else if (name == QLatin1String("remote-task")) {
        addRemoteTask(body);
    } else if (name == QLatin1String("project")) {
        Project project;
        project.id = body.value(QStringLiteral("id")).toString();
        project.name = body.value(QStringLiteral("name")).toString();
        project.platform = body.value(QStringLiteral("platform")).toString();
        project.version = body.value(QStringLiteral("version")).toInt();
        const QJsonObject files = body.value(QStringLiteral("files")).toObject();
        // A file whose value is not a string is stored with empty text.
        for (auto it = files.begin(); it != files.end(); ++it)
            project.files.insert(it.key(), it.value().toString());
        if (project.id.isEmpty() || project.name.isEmpty())
            return vendorError(400, QStringLiteral("a project needs an id and a name"));
        addProject(project);
    } else if (name == QLatin1String("pairing")) {
        // A missing status means 200, but a missing body means {}, not the default relay answer.
        setPairingReply(body.value(QStringLiteral("status")).toInt(200), body.value(QStringLiteral("body")).toObject());
    } else if (name == QLatin1String("live-grant")) {
        grantLive(body.value(QStringLiteral("machine_id")).toString(), body.value(QStringLiteral("authorized_at")).toDouble());
    } else if (name == QLatin1String("wake")) {
        requestWake();
    } else if (name == QLatin1String("fault")) {
        const QString path = body.value(QStringLiteral("path")).toString();
        // Also refuses a missing path, which as an empty prefix would match every request.
        if (!path.startsWith(QLatin1Char('/')))
            return vendorError(400, QStringLiteral("a fault needs a \"path\" beginning with /"));
        Fault fault;
        // The defaults make a lasting failure: {"path": "/api/studio/live"} answers 500 with {} to
        // heartbeat, status and push until the faults are cleared, while adding "times": 2 limits
        // it to two requests in total.
        fault.status = body.value(QStringLiteral("status")).toInt(500);
        fault.body = body.value(QStringLiteral("body")).toObject();
        fault.delay = std::chrono::milliseconds(body.value(QStringLiteral("delay_ms")).toInteger());
        fault.silent = body.value(QStringLiteral("silent")).toBool();
        fault.times = body.value(QStringLiteral("times")).toInt(-1);
        setFault(path, fault);
    } else if (name == QLatin1String("clear-faults")) {
        clearFaults();
    } else {
        return std::nullopt;
    }
    return vendorOk();
}
