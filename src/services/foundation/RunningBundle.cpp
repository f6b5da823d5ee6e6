#include "services/foundation/RunningBundle.h"

#include "platform/CancelToken.h"
#include "platform/PathText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <mutex>
#include <unistd.h>

namespace RunningBundle {

namespace {

struct Override {
    std::mutex lock;
    QString path;
    QString version;
};

Override& overrides()
{
    static Override state;
    return state;
}

QString readLink(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    QByteArray buffer(4096, '\0');
    const ssize_t length = ::readlink(encoded.constData(), buffer.data(), buffer.size());
    if (length < 0)
        return QString();
    buffer.truncate(length);
    return QFile::decodeName(buffer);
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

QString path()
{
    {
        Override& state = overrides();
        std::lock_guard guard(state.lock);
        if (!state.path.isEmpty())
            return state.path;
    }
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return PathText::parent(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
}

QString shortVersion()
{
    {
        Override& state = overrides();
        std::lock_guard guard(state.lock);
        if (!state.path.isEmpty())
            return state.version.isEmpty() ? QStringLiteral("0") : state.version;
    }
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("0") : version;
}

bool copyTo(const QString& destination, QString* error)
{
    return copyFolder(path(), destination, error);
}

bool copyFolder(const QString& source, const QString& destination, QString* error, const CancelToken* cancel)
{
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.isDir()) {
        setError(error, QStringLiteral("The folder \"%1\" doesn't exist.").arg(source));
        return false;
    }
    if (QFileInfo::exists(destination) || QFileInfo(destination).isSymLink()) {
        setError(error, QStringLiteral("\"%1\" couldn't be copied because an item with the same name already exists.")
                            .arg(PathText::lastComponent(destination)));
        return false;
    }
    if (!QDir().mkpath(destination)) {
        setError(error, QStringLiteral("You don't have permission to save the file \"%1\".")
                            .arg(PathText::lastComponent(destination)));
        return false;
    }
    QFile::setPermissions(destination, sourceInfo.permissions());
    const QDir dir(source);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (cancel && cancel->isCancelled()) {
            setError(error, QStringLiteral("The copy was stopped."));
            return false;
        }
        const QString target = PathText::join(destination, entry.fileName());
        if (entry.isSymLink()) {
            const QString linkTarget = readLink(entry.filePath());
            if (linkTarget.isEmpty() || ::symlink(QFile::encodeName(linkTarget).constData(),
                                                  QFile::encodeName(target).constData()) != 0) {
                setError(error, QStringLiteral("The link \"%1\" couldn't be copied.").arg(entry.fileName()));
                return false;
            }
        } else if (entry.isDir()) {
            if (!copyFolder(entry.filePath(), target, error, cancel))
                return false;
        } else if (!QFile::copy(entry.filePath(), target)) {
            setError(error, QStringLiteral("The file \"%1\" couldn't be copied.").arg(entry.fileName()));
            return false;
        }
    }
    return true;
}

void overrideForTesting(const QString& bundlePath, const QString& version)
{
    Override& state = overrides();
    std::lock_guard guard(state.lock);
    state.path = bundlePath;
    state.version = version;
}

} // namespace RunningBundle
