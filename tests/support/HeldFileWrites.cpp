/*
 * A hook in AtomicFileWriter parks each writing thread on a condition variable until the one-way
 * flag `m_released` is set. One mutex guards the flag, the count of parked writes and the list of
 * paths, and every change to them is announced on the same condition variable, which serves
 * writers, the waiting test and the destructor alike.
 */
#include "support/HeldFileWrites.h"

#include "platform/AtomicFileWriter.h"

#include <chrono>

HeldFileWrites::HeldFileWrites()
{
    AtomicFileWriter::setBeforeReplace([this](const QString& path) {
        std::unique_lock lock(m_mutex);
        ++m_held;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_released; });
        --m_held;
        m_replaced.append(path);
        m_changed.notify_all();
    });
}

HeldFileWrites::~HeldFileWrites()
{
    // Must come first: the wait below needs `m_held` to fall to 0, which parked writes only do
    // once released.
    release();
    // The hook may still be running on a worker: it is removed once no write waits in it.
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_held == 0; });
    lock.unlock();
    AtomicFileWriter::setBeforeReplace({});
}

bool HeldFileWrites::waitForHeldWrite()
{
    std::unique_lock lock(m_mutex);
    // A release also ends the wait, so the count is checked again: with nothing parked the answer
    // is then false at once, not after 30 seconds.
    return m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_held > 0 || m_released; })
        && m_held > 0;
}

void HeldFileWrites::release()
{
    const std::lock_guard lock(m_mutex);
    m_released = true;
    m_changed.notify_all();
}

QStringList HeldFileWrites::replaced() const
{
    const std::lock_guard lock(m_mutex);
    return m_replaced;
}
