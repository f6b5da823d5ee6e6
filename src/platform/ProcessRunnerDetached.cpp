#include "platform/ProcessRunner.h"

#include "platform/ChildSpawn.h"
#include "platform/ErrnoText.h"
#include "platform/FileDescriptor.h"
#include "platform/LifelongSpawner.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/wait.h>

// The children that live on after the call that started them (ProcessRunner.h).
namespace ProcessRunner {

namespace {

// Detached children stay unreaped until they are seen to have ended, so that their
// process ids cannot be handed to another process while we may still signal them. The
// exit statuses of the last few are kept for whoever started them and asks.
struct DetachedChildren {
    static constexpr std::size_t kKeptStatuses = 64;

    std::mutex mutex;
    std::set<pid_t> running;
    std::deque<std::pair<pid_t, int>> ended;

    // Forgets the children that have ended, keeping their statuses; the caller holds the
    // mutex.
    void reapEnded()
    {
        for (auto it = running.begin(); it != running.end();) {
            int status = 0;
            const pid_t reaped = ::waitpid(*it, &status, WNOHANG);
            if (reaped == *it || (reaped < 0 && errno == ECHILD)) {
                if (reaped == *it)
                    remember(*it, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
                it = running.erase(it);
            } else {
                ++it;
            }
        }
    }

    void remember(pid_t pid, int status)
    {
        std::erase_if(ended, [pid](const auto& entry) { return entry.first == pid; });
        ended.emplace_back(pid, status);
        if (ended.size() > kKeptStatuses)
            ended.pop_front();
    }
};

DetachedChildren& detachedChildren()
{
    static DetachedChildren children;
    return children;
}

} // namespace

Detached startDetached(const Options& options)
{
    Detached started;
    if (!ChildSpawn::workingFolderExists(options, started.error))
        return started;
    FileDescriptor output(options.detachedLog
                              ? ::open(QFile::encodeName(*options.detachedLog).constData(),
                                       O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600)
                              : ::open("/dev/null", O_WRONLY | O_CLOEXEC));
    if (!output.isOpen()) {
        started.error = (options.detachedLog ? QStringLiteral("could not open the log ") + *options.detachedLog
                                             : QStringLiteral("could not open the null device"))
            + QStringLiteral(": ") + errnoText(errno);
        return started;
    }
    DetachedChildren& children = detachedChildren();
    const std::lock_guard lock(children.mutex);
    children.reapEnded();
    const int outputFd = output.get();
    const pid_t pid = options.endWithApplication
        ? LifelongSpawner::shared().run(
              [&] { return ChildSpawn::spawn(options, -1, outputFd, outputFd, started.error); })
        : ChildSpawn::spawn(options, -1, outputFd, outputFd, started.error);
    if (pid <= 0) {
        if (started.error.isEmpty())
            started.error = QStringLiteral("the application is ending");
        return started;
    }
    // A process id the system hands out again belongs to the new child only.
    std::erase_if(children.ended, [pid](const auto& entry) { return entry.first == pid; });
    children.running.insert(pid);
    started.pid = pid;
    return started;
}

bool terminateDetached(qint64 pid)
{
    DetachedChildren& children = detachedChildren();
    const std::lock_guard lock(children.mutex);
    children.reapEnded();
    if (!children.running.count(pid_t(pid)))
        return false;
    // The child leads its own group: what it started ends with it.
    return ::kill(-pid_t(pid), SIGTERM) == 0 || ::kill(pid_t(pid), SIGTERM) == 0;
}

bool isDetachedRunning(qint64 pid)
{
    DetachedChildren& children = detachedChildren();
    const std::lock_guard lock(children.mutex);
    children.reapEnded();
    return children.running.count(pid_t(pid)) > 0;
}

std::optional<int> detachedExitStatus(qint64 pid)
{
    DetachedChildren& children = detachedChildren();
    const std::lock_guard lock(children.mutex);
    children.reapEnded();
    for (const auto& [endedPid, status] : children.ended) {
        if (endedPid == pid_t(pid))
            return status;
    }
    return std::nullopt;
}

std::optional<int> waitForDetached(qint64 pid, std::chrono::milliseconds limit)
{
    // Openers hand the target over and exit within moments; polling keeps the one reaper.
    constexpr auto kPoll = std::chrono::milliseconds(20);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        if (const std::optional<int> status = detachedExitStatus(pid))
            return status;
        if (!isDetachedRunning(pid) || std::chrono::steady_clock::now() >= deadline)
            return detachedExitStatus(pid);
        std::this_thread::sleep_for(kPoll);
    }
}

} // namespace ProcessRunner
