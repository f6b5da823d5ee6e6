#pragma once

#include <chrono>

#include <sys/types.h>

namespace ProcessRunner {

// Stops the child's process group once: SIGTERM now, SIGKILL when the grace has passed.
class GroupStopper {
public:
    using Clock = std::chrono::steady_clock;

    GroupStopper(pid_t group, std::chrono::milliseconds grace) : m_group(group), m_grace(grace) {}

    bool started() const { return m_started; }
    void start();
    bool killDue(Clock::time_point now) const { return m_started && !m_killed && now >= m_killAt; }
    void kill();
    Clock::time_point killAt() const { return m_killAt; }
    bool killed() const { return m_killed; }

    // After the leader ended: the rest of the group gets the same grace, then SIGKILL.
    void finishGroup();

private:
    pid_t m_group;
    std::chrono::milliseconds m_grace;
    bool m_started = false;
    bool m_killed = false;
    Clock::time_point m_killAt;
};

} // namespace ProcessRunner
