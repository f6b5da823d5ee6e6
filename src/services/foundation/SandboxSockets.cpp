#include "services/foundation/SandboxSockets.h"

#include "platform/PathText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace SandboxSockets {

namespace {

// The sockets a command may still reach, by their place in the session's runtime folder,
// each with its reason.
struct ReachableSocket {
    const char* name; // in the runtime folder; a trailing "*" matches any ending
    const char* why;
};
const ReachableSocket kReachableSockets[] = {
    {"wayland-*", "the display: a program the agent builds may open a window"},
    {"pipewire-0", "the audio server: a program may play sound"},
    {"pulse/native", "the audio server, through its PulseAudio face"},
    {"openssh_agent", "the ssh agent: ssh and git use the user's keys without reading them"},
    {"gcr/ssh", "the ssh agent of the desktop's keyring"},
    {"keyring/ssh", "the ssh agent of the desktop's keyring"},
};

// Sockets elsewhere that stay reachable, by path; a trailing "*" matches any ending.
const ReachableSocket kReachableElsewhere[] = {
    {"/tmp/.X11-unix/X*", "the display, for a program that opens a window through X"},
    {"/run/nscd/socket", "name lookups: the C library asks the cache daemon for host and user names"},
    {"/var/run/nscd/socket", "name lookups, through the cache daemon's older path"},
    {"/run/systemd/resolve/io.systemd.Resolve", "name lookups: a build resolves the hosts it downloads from"},
    {"/run/avahi-daemon/socket", "name lookups of the local network's .local hosts"},
};

const QString kSystemBus = QStringLiteral("/run/dbus/system_bus_socket");

// The system bus answers an ordinary user only what its policy grants; root it obeys
// (the service manager among its services).
bool systemBusReachable()
{
    return ::geteuid() != 0;
}

bool matches(const char* pattern, const QString& text)
{
    const QLatin1String name(pattern);
    return name.endsWith(u'*') ? text.startsWith(name.chopped(1)) : text == name;
}

bool isReachableInRuntime(const QString& relative)
{
    for (const ReachableSocket& socket : kReachableSockets) {
        if (matches(socket.name, relative))
            return true;
    }
    return false;
}

bool isReachableElsewhere(const QString& path)
{
    for (const ReachableSocket& socket : kReachableElsewhere) {
        if (matches(socket.name, path))
            return true;
    }
    return path == kSystemBus && systemBusReachable();
}

bool isSocket(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// The paths a pattern of the tables names; a trailing "*" matches any ending.
QStringList existingMatches(const QString& pattern)
{
    if (!pattern.endsWith(u'*'))
        return pattern.isEmpty() ? QStringList() : QStringList{pattern};
    const QString folder = PathText::parent(pattern);
    QStringList paths;
    for (const QString& name : QDir(folder).entryList({PathText::lastComponent(pattern)}, QDir::System))
        paths << PathText::join(folder, name);
    return paths;
}

QString runtimeFolder()
{
    return qEnvironmentVariable("XDG_RUNTIME_DIR", QStringLiteral("/run/user/") + QString::number(::getuid()));
}

// The sockets in `folder` and the folders directly in it, even those nothing listens on
// yet (a service the session starts on its first connection).
void addRuntimeSockets(QStringList& sockets, const QString& folder, const QString& prefix, int depth)
{
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString relative = prefix + entry.fileName();
        if (entry.isDir() && !entry.isSymLink() && depth < 2)
            addRuntimeSockets(sockets, entry.absoluteFilePath(), relative + u'/', depth + 1);
        else if (isSocket(entry.absoluteFilePath()) && !isReachableInRuntime(relative))
            sockets << entry.absoluteFilePath();
    }
}

// The session bus wherever its address names it ("unix:path=...,guid=...").
QStringList sessionBusSockets()
{
    QStringList sockets;
    for (const QString& address : qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").split(u';')) {
        for (const QString& part : address.section(u':', 1).split(u',')) {
            if (part.startsWith(QLatin1String("path=")))
                sockets << part.mid(5);
        }
    }
    return sockets;
}

// Every socket a program listens on by name, wherever it lies (a terminal multiplexer's
// under /tmp, a database's, a container engine's), but the reachable ones.
QStringList listeningElsewhere(const QString& runtime)
{
    QFile table(QStringLiteral("/proc/net/unix"));
    if (!table.open(QIODevice::ReadOnly))
        return {};
    QStringList sockets;
    for (const QString& path : boundPaths(table.readAll())) {
        // A socket another mount namespace bound may name a file of ours that is none.
        if (!isSocket(path))
            continue;
        if (PathText::liesUnder(path, runtime) ? !isReachableInRuntime(path.mid(runtime.size() + 1))
                                               : !isReachableElsewhere(path))
            sockets << path;
    }
    return sockets;
}

} // namespace

QStringList boundPaths(const QByteArray& table)
{
    QStringList paths;
    const QList<QByteArray> lines = table.split('\n');
    // "Num RefCount Protocol Flags Type St Inode Path": the path, when there is one, is
    // the eighth column and the rest of the line.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        if (fields.size() < 8 || !fields[7].startsWith('/'))
            continue;
        const QString path = QString::fromUtf8(fields.mid(7).join(' '));
        if (!paths.contains(path))
            paths << path;
    }
    return paths;
}

QStringList reachable()
{
    QStringList patterns;
    const QString runtime = runtimeFolder();
    for (const ReachableSocket& socket : kReachableSockets)
        patterns << PathText::join(runtime, QLatin1String(socket.name));
    for (const ReachableSocket& socket : kReachableElsewhere)
        patterns << QLatin1String(socket.name);
    if (systemBusReachable())
        patterns << kSystemBus;
    patterns << qEnvironmentVariable("SSH_AUTH_SOCK");
    QStringList present;
    for (const QString& pattern : patterns) {
        for (const QString& socket : existingMatches(pattern)) {
            if (isSocket(socket) && !present.contains(socket))
                present << socket;
        }
    }
    return present;
}

QStringList unreachable(const QStringList& writable)
{
    const QString runtime = runtimeFolder();
    QStringList sockets;
    addRuntimeSockets(sockets, runtime, QString(), 0);
    sockets << sessionBusSockets() << listeningElsewhere(runtime);
    // The service manager's and a container engine's, even before anything listens.
    sockets << PathText::join(runtime, QStringLiteral("systemd")) << QStringLiteral("/run/systemd/private")
            << QStringLiteral("/run/docker.sock") << QStringLiteral("/var/run/docker.sock")
            << QStringLiteral("/run/podman/podman.sock") << QStringLiteral("/run/containerd/containerd.sock");
    // The user's agent socket is reachable wherever it lies.
    sockets.removeAll(qEnvironmentVariable("SSH_AUTH_SOCK"));
    QStringList present;
    for (const QString& socket : sockets) {
        if (!PathText::liesUnderAny(socket, writable) && QFileInfo::exists(socket) && !present.contains(socket))
            present << socket;
    }
    return present;
}

} // namespace SandboxSockets
