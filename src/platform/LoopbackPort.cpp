#include "platform/LoopbackPort.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace LoopbackPort {

namespace {

class Socket {
public:
    Socket()
        : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
    }
    ~Socket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

sockaddr_in loopback(quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// The socket inodes listening on `port` at the loopback or the wildcard address, from the
// kernel's table: "sl local_address rem_address st ... inode", addresses as the raw
// 32-bit value in hex, the port in host order, state 0A for LISTEN.
QSet<QByteArray> listeningInodes(quint16 port)
{
    QSet<QByteArray> inodes;
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return inodes;
    (void)table.readLine(); // the heading
    while (!table.atEnd()) {
        const QList<QByteArray> fields = table.readLine().simplified().split(' ');
        if (fields.size() < 10 || fields[3] != "0A")
            continue;
        const QList<QByteArray> local = fields[1].split(':');
        bool addressOk = false;
        bool portOk = false;
        const quint32 address = local.value(0).toUInt(&addressOk, 16);
        if (local.size() != 2 || local[1].toUShort(&portOk, 16) != port || !addressOk || !portOk)
            continue;
        if (address == htonl(INADDR_LOOPBACK) || address == htonl(INADDR_ANY))
            inodes.insert(fields[9]);
    }
    return inodes;
}

} // namespace

bool isFree(quint16 port)
{
    const Socket socket;
    if (socket.fd() < 0)
        return false;
    // As the servers bind: a port that only lingers after a closed connection is free.
    const int on = 1;
    ::setsockopt(socket.fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in address = loopback(port);
    return ::bind(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

bool accepts(quint16 port, std::chrono::milliseconds limit)
{
    const Socket socket;
    if (socket.fd() < 0)
        return false;
    ::fcntl(socket.fd(), F_SETFL, ::fcntl(socket.fd(), F_GETFL) | O_NONBLOCK);
    const sockaddr_in address = loopback(port);
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return true;
    if (errno != EINPROGRESS)
        return false;
    pollfd waiting{socket.fd(), POLLOUT, 0};
    if (::poll(&waiting, 1, int(limit.count())) != 1)
        return false;
    int error = 0;
    socklen_t length = sizeof error;
    return ::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

bool listenedBy(qint64 pid, quint16 port)
{
    const QSet<QByteArray> inodes = listeningInodes(port);
    if (inodes.isEmpty() || pid <= 0)
        return false;
    const QString folder = QStringLiteral("/proc/") + QString::number(pid) + QStringLiteral("/fd");
    const QStringList descriptors = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& descriptor : descriptors) {
        char target[64];
        const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + descriptor);
        const ssize_t length = ::readlink(path.constData(), target, sizeof target);
        const QByteArray link(target, length > 0 ? int(length) : 0);
        // "socket:[inode]"
        if (link.startsWith("socket:[") && link.endsWith(']') && inodes.contains(link.mid(8, link.size() - 9)))
            return true;
    }
    return false;
}

} // namespace LoopbackPort
