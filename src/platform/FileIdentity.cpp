/*
 * Reads device, inode and link count from stat data, so that a file is recognised under any of its
 * names. linkedFilesUnder passes each root, then the entries the walk reports below it, to note,
 * which records files with several links by their key. Nothing is kept between calls.
 */
#include "platform/FileIdentity.h"

#include "platform/NoFollowWalk.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace FileIdentity {

namespace {

Identity fromStat(const struct stat& info)
{
    Identity identity;
    identity.device = quint64(info.st_dev);
    identity.inode = quint64(info.st_ino);
    identity.links = quint64(info.st_nlink);
    identity.regular = S_ISREG(info.st_mode);
    identity.folder = S_ISDIR(info.st_mode);
    return identity;
}

void note(LinkedFiles& found, const struct stat& info, const QString& path)
{
    // The first name found is kept: the roots come in the order the caller prefers.
    if (!S_ISREG(info.st_mode) || info.st_nlink <= 1)
        return;
    const QByteArray identity = key(quint64(info.st_dev), quint64(info.st_ino));
    if (found.files.contains(identity))
        return;
    found.files.insert(identity, path);
    // Files on two devices can share an inode number, so a new key may bring an inode that is
    // already listed.
    if (!found.inodes.contains(quint64(info.st_ino)))
        found.inodes.append(quint64(info.st_ino));
}

} // namespace

std::optional<Identity> ofOpened(int fd)
{
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0)
        return std::nullopt;
    return fromStat(info);
}

std::optional<Identity> ofEntry(const QString& path)
{
    struct stat info {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return fromStat(info);
}

QString openedPath(int fd)
{
    if (fd < 0)
        return {};
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link.constData(), target, sizeof target);
    // readlink cuts a long target without saying so, so a length that fills the buffer is refused.
    // A pipe or socket gives a name such as pipe:[123], which has no leading slash.
    if (length <= 0 || size_t(length) >= sizeof target || target[0] != '/')
        return {};
    const QString path = QFile::decodeName(QByteArray(target, qsizetype(length)));
    // The kernel marks a removed file so; its old path is no longer a way to it.
    if (path.endsWith(QLatin1String(" (deleted)")))
        return {};
    return path;
}

QByteArray key(quint64 device, quint64 inode)
{
    // Device 1 with inode 23 gives "1:23" and device 12 with inode 3 gives "12:3"; without the
    // colon both would read 123.
    return QByteArray::number(device) + ':' + QByteArray::number(inode);
}

LinkedFiles linkedFilesUnder(const QStringList& roots, const std::function<bool(const QString&)>& skipped,
                             qsizetype maxEntries)
{
    LinkedFiles found;
    qsizetype budget = maxEntries;
    for (const QString& root : roots) {
        struct stat info {};
        if (budget <= 0)
            break;
        if (root.isEmpty() || skipped(root) || ::lstat(QFile::encodeName(root).constData(), &info) != 0)
            continue;
        // A root that is itself a file is recorded here, as only folders are walked.
        note(found, info, root);
        if (!S_ISDIR(info.st_mode))
            continue;
        // One root at a time, so that a root is walked whole before the next one begins.
        NoFollowWalk::walk(
            {QFile::encodeName(root)}, budget,
            [&skipped](const QByteArray& path, const struct stat&) { return !skipped(QFile::decodeName(path)); },
            [&found](const QByteArray& prefix, const char* name, const struct stat& child) {
                // Tested here as well as in note, so that no path is joined and decoded for a file
                // with one link.
                if (S_ISREG(child.st_mode) && child.st_nlink > 1)
                    note(found, child, QFile::decodeName(prefix + name));
            });
    }
    return found;
}

} // namespace FileIdentity
