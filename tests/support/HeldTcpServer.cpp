/*
 * A background thread runs a poll loop over a single descriptor, the listener or the one connected
 * client, and publishes its progress through atomic counters. The constructor has the port bound
 * before the thread starts, so baseUrl() is usable straight away. The waiting methods run on the
 * test's side and only watch the counters.
 */
#include "support/EventLoopWait.h"
#include "support/HeldTcpServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

HeldTcpServer::HeldTcpServer(const QString& host) : m_host(host)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = 0;
    ::inet_pton(AF_INET, host.toLatin1().constData(), &address.sin_addr);
    ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(m_listener, 8);
    // Port 0 made the system pick a free port; getsockname puts the picked one into `address`.
    socklen_t length = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

HeldTcpServer::~HeldTcpServer()
{
    // The thread sees the flag within about one 20 ms poll. It is joined before the listener is
    // closed, so it never polls a descriptor that is gone.
    m_stopping = true;
    m_thread.join();
    ::close(m_listener);
}

QString HeldTcpServer::baseUrl() const
{
    return QStringLiteral("http://") + m_host + QLatin1Char(':') + QString::number(m_port);
}

void HeldTcpServer::serve()
{
    int client = -1;
    while (!m_stopping) {
        // While a client is connected the listener is not polled: a second connection stays in the
        // backlog, and `m_accepted` stays at 1 until the first client closes.
        pollfd watched{client >= 0 ? client : m_listener, POLLIN, 0};
        if (::poll(&watched, 1, 20) <= 0)
            continue;
        if (client < 0) {
            client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0)
                ++m_accepted;
            continue;
        }
        char buffer[4096];
        const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
        if (got <= 0) { // the client closed its end (or reset it)
            ::close(client);
            client = -1;
            ++m_closedByClient;
        }
    }
    // A client still connected at shutdown is closed here without being counted, since it did not
    // close its end.
    if (client >= 0)
        ::close(client);
}

namespace {

} // namespace

bool HeldTcpServer::waitForAccepted(int count, std::chrono::milliseconds limit) const
{
    return processEventsUntil([this, count] { return m_accepted >= count; }, limit);
}

bool HeldTcpServer::waitForClosedByClient(int count, std::chrono::milliseconds limit) const
{
    return processEventsUntil([this, count] { return m_closedByClient >= count; }, limit);
}
