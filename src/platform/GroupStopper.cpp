/*
 * Signals a whole process group through its negated id; finishGroup waits until the deadline start
 * set, then kills what remains.
 */
#include "platform/GroupStopper.h"

#include <csignal>

#include <unistd.h>

namespace ProcessRunner {

void GroupStopper::start()
{
    if (m_started)
        return;
    m_started = true;
    m_killAt = Clock::now() + m_grace;
    ::kill(-m_group, SIGTERM);
}

void GroupStopper::kill()
{
    m_killed = true;
    ::kill(-m_group, SIGKILL);
}

void GroupStopper::finishGroup()
{
    if (!m_started || m_killed)
        return;
    // Signal 0 sends nothing and only tests whether the group still exists.
    while (::kill(-m_group, 0) == 0 && Clock::now() < m_killAt)
        ::usleep(10'000);
    if (::kill(-m_group, 0) == 0)
        kill();
}

} // namespace ProcessRunner
