/*
 * Wraps an in-memory secret store behind a gate that a test can close to hold calls in progress.
 * Reads, writes and removals go through pass() first and look at the failure flags only
 * afterwards, so a flag set while a call waits still affects it.
 */
#include "support/GatedSecretStore.h"

#include <chrono>

GatedSecretStore::GatedSecretStore()
    : m_memory(SecretStore::makeMemoryStore())
{
}

GatedSecretStore::~GatedSecretStore() = default;

void GatedSecretStore::close()
{
    std::lock_guard lock(m_mutex);
    m_closed = true;
}

void GatedSecretStore::open()
{
    std::lock_guard lock(m_mutex);
    m_closed = false;
    m_opened.notify_all();
}

int GatedSecretStore::waiting() const
{
    std::lock_guard lock(m_mutex);
    return m_waiting;
}

int GatedSecretStore::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

void GatedSecretStore::refuseWrites(bool refuse)
{
    std::lock_guard lock(m_mutex);
    m_refuseWrites = refuse;
}

void GatedSecretStore::failReads(bool fail)
{
    std::lock_guard lock(m_mutex);
    m_failReads = fail;
}

// Waits at most ten seconds, then lets the call through even if still closed, so a forgotten
// open() cannot hang a test. The call is counted on leaving the gate, whether or not it is then
// refused.
void GatedSecretStore::pass()
{
    std::unique_lock lock(m_mutex);
    ++m_waiting;
    m_opened.wait_for(lock, std::chrono::seconds(10), [this] { return !m_closed; });
    --m_waiting;
    ++m_calls;
}

SecretRead GatedSecretStore::read(const QString& service, const QString& account)
{
    pass();
    {
        std::lock_guard lock(m_mutex);
        if (m_failReads)
            return SecretRead::failed();
    }
    return m_memory->read(service, account);
}

bool GatedSecretStore::write(const QString& service, const QString& account, const QString& secret)
{
    pass();
    {
        std::lock_guard lock(m_mutex);
        if (m_refuseWrites)
            return false;
    }
    return m_memory->write(service, account, secret);
}

bool GatedSecretStore::remove(const QString& service, const QString& account)
{
    pass();
    {
        std::lock_guard lock(m_mutex);
        if (m_refuseWrites)
            return false;
    }
    return m_memory->remove(service, account);
}
