#pragma once

#include "platform/CancelToken.h"
#include "platform/FileDescriptor.h"

#include <chrono>
#include <functional>
#include <optional>

namespace ProcessRunner {

// What stops a run from outside: its cancel token, the application's shutdown and its
// time limit. A cancel or the shutdown only wakes the run's poll (wakeFd()); the run
// itself then stops the group, so a signal never reaches a process id that was already
// reaped and reused.
class RunLimits {
public:
    using Clock = std::chrono::steady_clock;

    // Whether the token (may be null) or the application's shutdown asks to stop.
    static bool stopRequested(const CancelToken* cancel);

    // Listens to the token and to the shutdown from here on; the time limit (zero: none)
    // runs from startClock().
    RunLimits(const CancelToken* cancel, std::chrono::milliseconds timeLimit);
    RunLimits(const RunLimits&) = delete;
    RunLimits& operator=(const RunLimits&) = delete;

    bool stopRequested() const { return stopRequested(m_cancel); }

    // The child has started: its time limit runs from now.
    void startClock();
    const std::optional<Clock::time_point>& deadline() const { return m_deadline; }
    bool timedOut(Clock::time_point now) const { return m_deadline && now >= *m_deadline; }

    // The descriptor a poll watches for the wake-ups; clearWake() takes the ones it saw.
    int wakeFd() const { return m_wake.get(); }
    void clearWake();
    // Wakes the run's poll (from any thread), for whatever else the run must look at
    // (bytes written to its input channel).
    const std::function<void()>& waker() const { return m_poke; }

    // How long one poll may wait: until `wakeAt` (none: no limit), and without a process
    // file descriptor to see the child's end by, no longer than a short tick.
    static int pollTimeout(Clock::time_point now, std::optional<Clock::time_point> wakeAt, bool haveProcessFd);

private:
    const CancelToken* m_cancel;
    std::chrono::milliseconds m_timeLimit;
    FileDescriptor m_wake;
    std::function<void()> m_poke;
    CancelCallbackScope m_cancelScope;
    CancelCallbackScope m_shutdownScope;
    std::optional<Clock::time_point> m_deadline;
};

} // namespace ProcessRunner
