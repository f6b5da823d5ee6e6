#include "platform/FileSecretStore.h"

#include "platform/JsonFile.h"

#include <QJsonDocument>

FileSecretStore::FileSecretStore(QString filePath)
    : m_filePath(std::move(filePath))
{
}

SecretRead FileSecretStore::read(const QString& service, const QString& account)
{
    std::lock_guard lock(m_mutex);
    const JsonFile::ReadResult read = JsonFile::read(m_filePath, JsonFile::Shape::Object);
    // A damaged file is set aside, and what it held is no answer: it failed, so that no
    // caller takes the secret for missing and makes a new one in its place this time.
    if (read.state == JsonFile::ReadResult::State::Damaged)
        return SecretRead::failed();
    const QJsonValue value = read.document.object().value(service).toObject().value(account);
    if (!value.isString())
        return SecretRead::notFound();
    return SecretRead::found(value.toString());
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
    const JsonFile::ReadResult read = JsonFile::read(m_filePath, JsonFile::Shape::Object);
    switch (read.state) {
    case JsonFile::ReadResult::State::Missing:
        return QJsonObject();
    case JsonFile::ReadResult::State::Loaded:
        return read.document.object();
    case JsonFile::ReadResult::State::Damaged:
        break;
    }
    // Set aside (it stays 0600), so the next write starts a new file; while it could not
    // be moved, nothing may be written over it.
    if (read.setAsidePath.isEmpty())
        return std::nullopt;
    return QJsonObject();
}

bool FileSecretStore::saveLocked(const std::optional<QJsonObject>& loaded, const QJsonObject& secrets)
{
    if (!loaded)
        return false;
    if (const tl::expected<void, QString> written = JsonFile::write(m_filePath, QJsonDocument(secrets), JsonFile::Mode::Private);
        !written) {
        qWarning("FileSecretStore: cannot write %s: %s", qPrintable(m_filePath), qPrintable(written.error()));
        return false;
    }
    return true;
}
