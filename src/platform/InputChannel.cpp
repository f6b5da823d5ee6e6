/*
 * Queues bytes under the channel's lock and wakes the run that drains them; the wake callback runs
 * with that lock held.
 */
#include "platform/InputChannel.h"

namespace ProcessRunner {

bool InputChannel::write(const QByteArray& bytes)
{
    const std::lock_guard lock(m_lock);
    if (!m_open)
        return false;
    m_pending += bytes;
    if (m_wake)
        m_wake();
    return true;
}

bool InputChannel::isOpen() const
{
    const std::lock_guard lock(m_lock);
    return m_open;
}

} // namespace ProcessRunner
