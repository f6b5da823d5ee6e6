/*
 * Tells where the running program's folder is and which version it has, and copies folder trees
 * entry by entry. path() and shortVersion() first consult one process-wide override guarded by a
 * mutex, and fall back to Qt or the kernel's link to the executable. copyTo() hands path() to
 * copyFolder(), which recurses and gives up at the first error. It removes nothing it has already
 * written, so cleaning up is the caller's part, as applyChangesToMaster() does.
 */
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
    // An empty path means no override is in force; the version counts only while a path is set.
    QString path;
    QString version;
};

Override& overrides()
{
    // Built on first use, which C++ guarantees to happen once even when several threads arrive
    // together.
    static Override state;
    return state;
}

// Returns the target exactly as the link stores it, so a relative link stays relative in the copy.
// An empty result stands for failure.
QString readLink(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    QByteArray buffer(4096, '\0');
    const ssize_t length = ::readlink(encoded.constData(), buffer.data(), buffer.size());
    if (length < 0)
        return QString();
    // readlink() writes no terminating zero; its return value is the only sign of where the target
    // ends.
    buffer.truncate(length);
    return QFile::decodeName(buffer);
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
    // applicationDirPath() needs an application object; before one exists, the executable is found
    // through /proc instead.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return PathText::parent(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
}

QString shortVersion()
{
    {
        Override& state = overrides();
        std::lock_guard guard(state.lock);
        // The path decides, not the version: an override with a path and no version reports "0"
        // rather than the real version.
        if (!state.path.isEmpty())
            return state.version.isEmpty() ? QStringLiteral("0") : state.version;
    }
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("0") : version;
}

tl::expected<void, QString> copyTo(const QString& destination)
{
    return copyFolder(path(), destination);
}

tl::expected<void, QString> copyFolder(const QString& source, const QString& destination, const CancelToken* cancel)
{
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.isDir())
        return tl::unexpected(QStringLiteral("The folder \"%1\" doesn't exist.").arg(source));
    // exists() follows links and is false for one whose target is gone, so the second test catches
    // a dangling link that holds the name.
    if (QFileInfo::exists(destination) || QFileInfo(destination).isSymLink())
        return tl::unexpected(QStringLiteral("\"%1\" couldn't be copied because an item with the same name already exists.")
                                  .arg(PathText::lastComponent(destination)));
    if (!QDir().mkpath(destination))
        return tl::unexpected(QStringLiteral("You don't have permission to save the file \"%1\".")
                                  .arg(PathText::lastComponent(destination)));
    QFile::setPermissions(destination, sourceInfo.permissions());
    const QDir dir(source);
    // Hidden brings in dot files and System brings in broken links, which would otherwise be left
    // out without an error. Leaving out "." and ".." keeps the recursion from turning back on
    // itself.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        // Looked at before each entry, at every depth; a file whose copy has begun is finished
        // first.
        if (cancel && cancel->isCancelled())
            return tl::unexpected(QStringLiteral("The copy was stopped."));
        const QString target = PathText::join(destination, entry.fileName());
        // Must come before isDir(), which follows links: a link to a folder would be copied as a
        // full tree, and one that points to a parent folder would recurse into itself.
        if (entry.isSymLink()) {
            const QString linkTarget = readLink(entry.filePath());
            if (linkTarget.isEmpty() || ::symlink(QFile::encodeName(linkTarget).constData(),
                                                  QFile::encodeName(target).constData()) != 0)
                return tl::unexpected(QStringLiteral("The link \"%1\" couldn't be copied.").arg(entry.fileName()));
        } else if (entry.isDir()) {
            // The nested call repeats the checks on its own folder, and its error travels up
            // unchanged through all levels.
            if (tl::expected<void, QString> copied = copyFolder(entry.filePath(), target, cancel); !copied)
                return copied;
        } else if (!QFile::copy(entry.filePath(), target)) {
            return tl::unexpected(QStringLiteral("The file \"%1\" couldn't be copied.").arg(entry.fileName()));
        }
    }
    return {};
}

void overrideForTesting(const QString& bundlePath, const QString& version)
{
    Override& state = overrides();
    std::lock_guard guard(state.lock);
    // Both values change under one lock, so a reader never meets a new path with the old version.
    // An empty path brings back the real bundle.
    state.path = bundlePath;
    state.version = version;
}

} // namespace RunningBundle
