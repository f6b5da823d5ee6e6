#pragma once

#include "platform/SecretStore.h"

#include <QHash>
#include <QPair>
#include <mutex>

// Secrets kept only for the life of the process (tests, and the store of last resort).
class MemorySecretStore final : public SecretStore {
public:
    SecretRead read(const QString& service, const QString& account) override;
    bool write(const QString& service, const QString& account, const QString& secret) override;
    bool remove(const QString& service, const QString& account) override;

private:
    std::mutex m_mutex;
    QHash<QPair<QString, QString>, QString> m_secrets;
};
