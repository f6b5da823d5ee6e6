#include "platform/FileSecretStore.h"

#include "platform/PrivateFile.h"

#include <QFile>
#include <QJsonDocument>

FileSecretStore::FileSecretStore(QString filePath)
    : m_filePath(std::move(filePath))
{
}

std::optional<QString> FileSecretStore::read(const QString& service, const QString& account)
{
    std::lock_guard lock(m_mutex);
    const auto secrets = loadLocked();
    if (!secrets)
        return std::nullopt;
    const QJsonValue value = secrets->value(service).toObject().value(account);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

bool FileSecretStore::write(const QString& service, const QString& account, const QString& secret)
{
    std::lock_guard lock(m_mutex);
    const auto loaded = loadLocked();
    QJsonObject secrets = loaded.value_or(QJsonObject());
    QJsonObject accounts = secrets.value(service).toObject();
    accounts.insert(account, secret);
    secrets.insert(service, accounts);
    return saveLocked(loaded, secrets);
}

bool FileSecretStore::remove(const QString& service, const QString& account)
{
    std::lock_guard lock(m_mutex);
    const auto loaded = loadLocked();
    if (!loaded)
        return false;
    QJsonObject secrets = *loaded;
    QJsonObject accounts = secrets.value(service).toObject();
    if (!accounts.contains(account))
        return true;
    accounts.remove(account);
    if (accounts.isEmpty())
        secrets.remove(service);
    else
        secrets.insert(service, accounts);
    return saveLocked(loaded, secrets);
}

std::optional<QJsonObject> FileSecretStore::loadLocked() const
{
    QFile file(m_filePath);
    if (!file.exists())
        return QJsonObject();
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("FileSecretStore: cannot read %s: %s", qPrintable(m_filePath), qPrintable(file.errorString()));
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.trimmed().isEmpty())
        return QJsonObject();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qWarning("FileSecretStore: %s is damaged", qPrintable(m_filePath));
        return std::nullopt;
    }
    return document.object();
}

bool FileSecretStore::saveLocked(const std::optional<QJsonObject>& loaded, const QJsonObject& secrets)
{
    // A damaged file is kept aside (it stays 0600) rather than overwritten.
    if (!loaded && QFile::exists(m_filePath)) {
        const QString aside = PrivateFile::moveAside(m_filePath);
        if (aside.isEmpty())
            return false;
        qWarning("FileSecretStore: the damaged secrets file was kept as %s", qPrintable(aside));
    }
    QString error;
    if (!PrivateFile::write(m_filePath, QJsonDocument(secrets).toJson(QJsonDocument::Compact), &error)) {
        qWarning("FileSecretStore: cannot write %s: %s", qPrintable(m_filePath), qPrintable(error));
        return false;
    }
    return true;
}
