#include "platform/LingeringSandboxes.h"

#include <QByteArray>
#include <QFile>

#include <csignal>
#include <functional>
#include <mutex>
#include <vector>

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace LingeringSandboxes {

namespace {

#ifndef SYS_pidfd_open
#define SYS_pidfd_open 434
#endif
#ifndef SYS_pidfd_send_signal
#define SYS_pidfd_send_signal 424
#endif

// A keeper held by a process descriptor, so that a signal never reaches a process that
// took over its id after it ended.
struct Held {
    int pidfd = -1;
    Entry entry;
};

struct Registry {
    std::mutex lock;
    std::vector<Held> held;

    // Forgets the keepers that have ended; the caller holds the lock.
    void prune()
    {
        std::erase_if(held, [](Held& keeper) {
            pollfd fd{keeper.pidfd, POLLIN, 0};
            if (::poll(&fd, 1, 0) == 0)
                return false;
            ::close(keeper.pidfd);
            return true;
        });
    }
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

// The session of a process, from its stat line (after the parenthesised name, which may
// hold anything): state, parent, group, session.
qint64 sessionOf(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return -1;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    return fields.size() > 3 ? fields.at(3).toLongLong() : -1;
}

bool commandEnded(const Entry& entry)
{
    return ::kill(pid_t(entry.leader), 0) != 0;
}

} // namespace

void adopt(pid_t keeper, pid_t leader, const QString& label)
{
    const int pidfd = int(::syscall(SYS_pidfd_open, keeper, 0));
    if (pidfd < 0)
        return; // it has ended already
    if (sessionOf(keeper) != leader) {
        ::close(pidfd);
        return;
    }
    Registry& all = registry();
    const std::lock_guard guard(all.lock);
    all.prune();
    all.held.push_back({pidfd, {keeper, leader, label}});
}

QList<Entry> leftRunning()
{
    Registry& all = registry();
    const std::lock_guard guard(all.lock);
    all.prune();
    QList<Entry> entries;
    for (const Held& keeper : all.held) {
        if (commandEnded(keeper.entry))
            entries << keeper.entry;
    }
    return entries;
}

bool holdsLeftovers(qint64 leader)
{
    Registry& all = registry();
    const std::lock_guard guard(all.lock);
    all.prune();
    for (const Held& keeper : all.held) {
        if (keeper.entry.leader == leader)
            return commandEnded(keeper.entry);
    }
    return false;
}

namespace {

// Asks the keepers `which` picks to end; how many were asked.
int askToEnd(const std::function<bool(const Entry&)>& which)
{
    Registry& all = registry();
    const std::lock_guard guard(all.lock);
    all.prune();
    int asked = 0;
    for (const Held& held : all.held) {
        if (which(held.entry) && ::syscall(SYS_pidfd_send_signal, held.pidfd, SIGTERM, nullptr, 0) == 0)
            ++asked;
    }
    return asked;
}

} // namespace

bool end(qint64 keeper)
{
    return askToEnd([keeper](const Entry& entry) { return entry.keeper == keeper; }) > 0;
}

bool endLedBy(qint64 leader)
{
    return askToEnd([leader](const Entry& entry) { return entry.leader == leader; }) > 0;
}

int endLeftRunning()
{
    return askToEnd([](const Entry& entry) { return commandEnded(entry); });
}

int endAll()
{
    return askToEnd([](const Entry&) { return true; });
}

} // namespace LingeringSandboxes
