#include "platform/MemorySecretStore.h"

SecretRead MemorySecretStore::read(const QString& service, const QString& account)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_secrets.constFind({service, account});
    if (it == m_secrets.constEnd())
        return SecretRead::notFound();
    return SecretRead::found(*it);
}

bool MemorySecretStore::write(const QString& service, const QString& account, const QString& secret)
{
    std::lock_guard lock(m_mutex);
    m_secrets.insert({service, account}, secret);
    return true;
}

bool MemorySecretStore::remove(const QString& service, const QString& account)
{
    std::lock_guard lock(m_mutex);
    m_secrets.remove({service, account});
    return true;
}
