#pragma once

#include "platform/SecretStore.h"

#include <QJsonObject>
#include <mutex>

// Secrets in one JSON file with mode 0600 ({"<service>": {"<account>": "<secret>"}}),
// for machines without a keyring. The file is read on every call, so several stores
// (or processes) on one file see each other's writes, and written whole and atomically.
class FileSecretStore final : public SecretStore {
public:
    explicit FileSecretStore(QString filePath);

    SecretRead read(const QString& service, const QString& account) override;
    bool write(const QString& service, const QString& account, const QString& secret) override;
    bool remove(const QString& service, const QString& account) override;

private:
    // Nullopt when the file cannot be read as secrets and could not be set aside either.
    std::optional<QJsonObject> loadLocked() const;
    bool saveLocked(const std::optional<QJsonObject>& loaded, const QJsonObject& secrets);

    QString m_filePath;
    std::mutex m_mutex;
};
