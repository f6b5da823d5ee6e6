/*
 * Turns a cancel or the shutdown into a readable eventfd and works out how long a poll may sleep.
 * A wake carries no reason, so whoever polls has to ask stopRequested() and timedOut() afterwards.
 */
#include "platform/RunLimits.h"

#include "platform/WorkPool.h"

#include <algorithm>
#include <cstdint>

#include <sys/eventfd.h>
#include <unistd.h>

namespace ProcessRunner {

namespace {

using std::chrono::milliseconds;

// Without a process file descriptor the loop looks at the child this often.
constexpr milliseconds kExitPollTick{20};

} // namespace

bool RunLimits::stopRequested(const CancelToken* cancel)
{
    return (cancel && cancel->isCancelled()) || WorkPool::isShuttingDown();
}

RunLimits::RunLimits(const CancelToken* cancel, milliseconds timeLimit)
    : m_cancel(cancel),
      m_timeLimit(timeLimit),
      m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      m_poke([fd = m_wake.get()] {
          // The callback holds the bare descriptor number. The scopes that use it are declared
          // after m_wake and m_poke, so they are destroyed first.
          const uint64_t one = 1;
          [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
      }),
      m_cancelScope(cancel, m_poke),
      m_shutdownScope(&WorkPool::shutdownToken(), m_poke)
{
}

void RunLimits::startClock()
{
    if (m_timeLimit.count() > 0)
        m_deadline = Clock::now() + m_timeLimit;
}

void RunLimits::clearWake()
{
    uint64_t value = 0;
    // One read takes the whole count, so several pokes merge into one wake; with none pending it
    // returns at once.
    [[maybe_unused]] const ssize_t read = ::read(m_wake.get(), &value, sizeof value);
}

int RunLimits::pollTimeout(Clock::time_point now, std::optional<Clock::time_point> wakeAt, bool haveProcessFd)
{
    milliseconds timeout = milliseconds::max();
    // Rounded up: 0.4 ms left gives 1, where 0 would make the poll spin until the deadline.
    if (wakeAt)
        timeout = std::max(milliseconds(0), std::chrono::ceil<milliseconds>(*wakeAt - now));
    if (!haveProcessFd)
        timeout = std::min(timeout, kExitPollTick);
    if (timeout == milliseconds::max())
        return -1;
    return int(std::min<milliseconds::rep>(timeout.count(), 60'000));
}

} // namespace ProcessRunner
