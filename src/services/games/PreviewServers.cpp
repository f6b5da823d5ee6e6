#include "services/games/PreviewServers.h"

#include "platform/ChildProcessRegistry.h"
#include "platform/LoopbackPort.h"
#include "platform/PathText.h"
#include "platform/PlatformPaths.h"
#include "platform/ProcessRunner.h"
#include "platform/ProcessTable.h"
#include "platform/ServiceRegistry.h"
#include "services/tools/ShellRunner.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <map>
#include <mutex>

namespace PreviewServers {

namespace {

struct Server {
    qint64 pid = 0;
    QString folder;
};

struct Servers {
    std::mutex mutex; // held for a whole serve(), so two previews never race for a port
    std::map<quint16, Server> byPort;
};

Servers& servers()
{
    static Servers instance;
    return instance;
}

// How long a started server may take to answer, in rounds of a short wait on it.
constexpr int kStartRounds = 200;
constexpr std::chrono::milliseconds kStartRound{50};
constexpr std::chrono::milliseconds kStopWait{5000};

void track(qint64 pid, quint16 port)
{
    if (const std::shared_ptr<ChildProcessRegistry> registry = ServiceRegistry::get<ChildProcessRegistry>())
        registry->track(pid, QStringLiteral("preview server :") + QString::number(port), true);
}

void untrack(qint64 pid)
{
    if (const std::shared_ptr<ChildProcessRegistry> registry = ServiceRegistry::get<ChildProcessRegistry>())
        registry->untrack(pid);
}

void stop(std::map<quint16, Server>& byPort, std::map<quint16, Server>::iterator entry)
{
    const qint64 pid = entry->second.pid;
    if (ProcessRunner::terminateDetached(pid))
        (void)ProcessRunner::waitForDetached(pid, kStopWait);
    untrack(pid);
    byPort.erase(entry);
}

// Servers that ended by themselves are forgotten, so their ids, once the system hands
// them out again, are never signalled.
void forgetEnded(std::map<quint16, Server>& byPort)
{
    for (auto entry = byPort.begin(); entry != byPort.end();) {
        if (ProcessRunner::isDetachedRunning(entry->second.pid)) {
            ++entry;
            continue;
        }
        untrack(entry->second.pid);
        entry = byPort.erase(entry);
    }
}

QString logTail(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = file.size();
    file.seek(std::max<qint64>(0, size - 600));
    return QString::fromUtf8(file.readAll()).trimmed();
}

struct Started {
    qint64 pid = -1;
    QString error;
};

// Whether the listener on `port` is the server started as `pid`: that process, or one
// below it (in the sandbox, the server runs a few processes down from the one started).
bool listenedByServer(qint64 pid, quint16 port, int depth = 0)
{
    if (LoopbackPort::listenedBy(pid, port))
        return true;
    if (depth >= 4)
        return false;
    for (const qint64 child : ProcessTable::childPids(pid)) {
        if (listenedByServer(child, port, depth + 1))
            return true;
    }
    return false;
}

// Starts the server and waits until it listens; a server that ends first (the port was
// taken meanwhile) or never listens is no server. The listener must be the server's own:
// another program's that took the port answers just as well.
Started start(const Request& request, quint16 port)
{
    QDir().mkpath(logFolder());
    const QString log = PathText::join(logFolder(), request.logPrefix + QLatin1Char('-') + QString::number(port)
                                                        + QStringLiteral(".log"));
    ProcessRunner::Options options;
    options.executable = QStringLiteral("python3");
    options.arguments = {QStringLiteral("-m"), QStringLiteral("http.server"), QString::number(port),
                         QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("--directory"),
                         request.folder};
    options.workingDirectory = request.folder;
    options.detachedLog = log;
    // A preview server never outlives the application, however it ends.
    options.endWithApplication = true;
    // The folder is the project's, which the agent writes: the server runs in the sandbox.
    const ProcessRunner::Detached child = ToolExecutor::startDetachedWhereAgentWrites(options);
    if (child.pid <= 0)
        return {-1, QStringLiteral("python3 did not start: ") + child.error};
    track(child.pid, port);
    for (int round = 0; round < kStartRounds; ++round) {
        if (listenedByServer(child.pid, port) && ProcessRunner::isDetachedRunning(child.pid))
            return {child.pid, {}};
        if (ProcessRunner::waitForDetached(child.pid, kStartRound)) {
            untrack(child.pid);
            const QString tail = logTail(log);
            return {-1, QStringLiteral("the preview server stopped at once")
                            + (tail.isEmpty() ? QString() : QStringLiteral(":\n") + tail)};
        }
    }
    if (ProcessRunner::terminateDetached(child.pid))
        (void)ProcessRunner::waitForDetached(child.pid, kStopWait);
    untrack(child.pid);
    return {-1, QStringLiteral("the preview server did not answer on port ") + QString::number(port)};
}

} // namespace

quint16 hashedPort(const QString& key, const PortRange& range)
{
    return quint16(range.first + qHash(key, QHashSeed::globalSeed()) % range.span);
}

QString logFolder()
{
    return PathText::join(PlatformPaths::cache(), QStringLiteral("preview-logs"));
}

Served serve(const Request& request)
{
    Servers& all = servers();
    const std::lock_guard lock(all.mutex);
    forgetEnded(all.byPort);

    for (quint16 offset = 0; offset < request.range.span; ++offset) {
        const quint16 port = quint16(request.range.first + (request.port - request.range.first + offset) % request.range.span);
        if (const auto own = all.byPort.find(port); own != all.byPort.end()) {
            if (request.keepSameFolder && own->second.folder == request.folder && LoopbackPort::accepts(port))
                return {port, {}, {}};
            stop(all.byPort, own);
        }
        // Another program's listener is left alone.
        if (!LoopbackPort::isFree(port))
            continue;
        const Started started = start(request, port);
        if (started.pid <= 0) {
            // Another program took the port while the server started: the next one. A
            // server that cannot start on a port still free fails the same way on any.
            if (!LoopbackPort::isFree(port))
                continue;
            return {0, started.error, {}};
        }
        all.byPort[port] = {started.pid, request.folder};
        Served served{port, {}, {}};
        if (port != request.port) {
            served.note = QStringLiteral("Port ") + QString::number(request.port)
                + QStringLiteral(" is in use by another program; this preview uses port ") + QString::number(port)
                + QStringLiteral(".");
        }
        return served;
    }
    return {0,
            QStringLiteral("no free port from ") + QString::number(request.range.first) + QStringLiteral(" to ")
                + QString::number(request.range.first + request.range.span - 1),
            {}};
}

std::optional<quint16> portServing(const QString& folder)
{
    Servers& all = servers();
    const std::lock_guard lock(all.mutex);
    forgetEnded(all.byPort);
    for (const auto& [port, server] : all.byPort) {
        if (server.folder == folder)
            return port;
    }
    return std::nullopt;
}

void stopAll()
{
    Servers& all = servers();
    const std::lock_guard lock(all.mutex);
    while (!all.byPort.empty())
        stop(all.byPort, all.byPort.begin());
}

} // namespace PreviewServers
