#include "platform/SandboxLifetime.h"

#include "platform/CancelToken.h"
#include "platform/FileDescriptor.h"
#include "platform/LingeringSandboxes.h"
#include "platform/ProcessRunner.h"
#include "platform/WorkPool.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <optional>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace SandboxLifetime {

namespace {

#ifndef SYS_pidfd_open
#define SYS_pidfd_open 434
#endif

using ProcessRunner::FileDescriptor;

// A process held by a descriptor, which turns readable when it ends and never names a
// process that took its id afterwards.
FileDescriptor openProcess(qint64 pid)
{
    return FileDescriptor(int(::syscall(SYS_pidfd_open, pid_t(pid), 0)));
}

// The keeper that still runs the sandbox of `leader`, a leader that has ended and been
// reaped; none when nothing of that sandbox runs.
FileDescriptor keeperOf(qint64 leader)
{
    for (const LingeringSandboxes::Entry& entry : LingeringSandboxes::leftRunning()) {
        if (entry.leader != leader)
            continue;
        FileDescriptor keeper = openProcess(entry.keeper);
        if (!keeper.isOpen())
            return {};
        // Still listed once the descriptor was taken: the keeper had not ended then, so the
        // descriptor is the keeper's and not a newcomer's that took its id.
        const QList<LingeringSandboxes::Entry> now = LingeringSandboxes::leftRunning();
        const bool same = std::any_of(now.begin(), now.end(), [&](const LingeringSandboxes::Entry& listed) {
            return listed.keeper == entry.keeper && listed.leader == leader;
        });
        return same ? std::move(keeper) : FileDescriptor();
    }
    return {};
}

// One process waited for: a keeper, or a detached leader, whose keeper comes next.
struct Wait {
    FileDescriptor process;
    qint64 detachedLeader = 0;
};

// The first wait of the sandbox led by `leader`; none when nothing of it runs.
std::optional<Wait> firstWait(qint64 leader)
{
    if (ProcessRunner::isDetachedRunning(leader)) {
        FileDescriptor process = openProcess(leader);
        // Still unreaped once the descriptor was taken: it is that child's.
        if (process.isOpen() && ProcessRunner::isDetachedRunning(leader))
            return Wait{std::move(process), leader};
        // Ended meanwhile (and reaped just now): its keeper is all that may be left.
    }
    if (FileDescriptor keeper = keeperOf(leader); keeper.isOpen())
        return Wait{std::move(keeper), 0};
    return std::nullopt;
}

struct Holding {
    std::vector<Wait> waits;
    std::shared_ptr<void> held;
};

// One worker of the pool waits for every held sandbox at once while any is held, and
// returns to the pool when none is.
class Watch {
public:
    // Lives to the end of the process: what the shutdown leaves held is never let go of.
    static Watch& shared()
    {
        static Watch* const instance = new Watch;
        return *instance;
    }

    void add(Holding holding)
    {
        bool start = false;
        {
            const std::lock_guard guard(m_lock);
            if (WorkPool::isShuttingDown()) {
                m_parked.push_back(std::move(holding));
                return;
            }
            m_pending.push_back(std::move(holding));
            start = !std::exchange(m_looping, true);
        }
        if (start)
            (void)WorkPool::run([this] { watch(); });
        else
            wake();
    }

private:
    void wake()
    {
        const eventfd_t one = 1;
        (void)::write(m_wake.get(), &one, sizeof one);
    }

    void watch()
    {
        const CancelCallbackScope atShutdown(&WorkPool::shutdownToken(), [this] { wake(); });
        std::vector<Holding> watched;
        for (;;) {
            {
                const std::lock_guard guard(m_lock);
                for (Holding& holding : m_pending)
                    watched.push_back(std::move(holding));
                m_pending.clear();
                if (watched.empty() || WorkPool::isShuttingDown()) {
                    for (Holding& holding : watched)
                        m_parked.push_back(std::move(holding));
                    m_looping = false;
                    return;
                }
            }
            std::vector<pollfd> fds{{m_wake.get(), POLLIN, 0}};
            for (const Holding& holding : watched) {
                for (const Wait& wait : holding.waits)
                    fds.push_back({wait.process.get(), POLLIN, 0});
            }
            if (::poll(fds.data(), nfds_t(fds.size()), -1) < 0 && errno != EINTR) {
                // Nothing left to wait with: what is held stays, for the next start's sweep.
                const std::lock_guard guard(m_lock);
                for (Holding& holding : watched)
                    m_parked.push_back(std::move(holding));
                m_looping = false;
                return;
            }
            eventfd_t count = 0;
            (void)::read(m_wake.get(), &count, sizeof count);
            letGoOfEnded(watched, fds);
        }
    }

    // Follows each ended process to what comes after it, and lets go of what no longer
    // waits for anything (here, outside the lock).
    static void letGoOfEnded(std::vector<Holding>& watched, const std::vector<pollfd>& fds)
    {
        std::size_t index = 1;
        std::vector<std::shared_ptr<void>> released;
        for (auto holding = watched.begin(); holding != watched.end();) {
            std::vector<Wait> still;
            for (Wait& wait : holding->waits) {
                if (fds[index++].revents == 0) {
                    still.push_back(std::move(wait));
                } else if (wait.detachedLeader > 0) {
                    if (std::optional<Wait> next = firstWait(wait.detachedLeader))
                        still.push_back(std::move(*next));
                }
            }
            holding->waits = std::move(still);
            if (holding->waits.empty()) {
                released.push_back(std::move(holding->held));
                holding = watched.erase(holding);
            } else {
                ++holding;
            }
        }
    }

    std::mutex m_lock;
    std::vector<Holding> m_pending;
    std::vector<Holding> m_parked;
    bool m_looping = false;
    FileDescriptor m_wake{::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
};

} // namespace

void holdUntilEnded(const QList<qint64>& leaders, std::shared_ptr<void> held)
{
    Holding holding;
    for (const qint64 leader : leaders) {
        if (leader <= 0)
            continue;
        if (std::optional<Wait> wait = firstWait(leader))
            holding.waits.push_back(std::move(*wait));
    }
    if (holding.waits.empty())
        return;
    holding.held = std::move(held);
    Watch::shared().add(std::move(holding));
}

} // namespace SandboxLifetime
