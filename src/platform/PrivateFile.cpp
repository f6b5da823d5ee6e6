#include "platform/PrivateFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// QSaveFile gives its temporary file the permissions of the file it replaces, or 0666
// minus the umask for a new one. Creating the target empty with 0600 first keeps the
// contents private from the start.
bool ensureOwnerOnlyFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.exists()) {
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly) && !file.exists()) {
            if (error)
                *error = file.errorString();
            return false;
        }
        file.close();
    }
    // The "User" flags mirror the owner's for the owner; only owner, group and other count.
    constexpr QFileDevice::Permissions kModeBits(0x7077);
    if ((file.permissions() & kModeBits) != kOwnerOnly && !file.setPermissions(kOwnerOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

namespace PrivateFile {

bool write(const QString& path, const QByteArray& contents, QString* error)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        if (error)
            *error = QStringLiteral("Could not create the folder %1").arg(info.absolutePath());
        return false;
    }
    if (!ensureOwnerOnlyFile(path, error))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    file.setPermissions(kOwnerOnly);
    if (file.write(contents) != contents.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

QString moveAside(const QString& path)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = path + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFile::exists(target); ++n)
        target = path + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
    return QFile::rename(path, target) ? target : QString();
}

} // namespace PrivateFile
