#include "platform/TreeRemoval.h"

#include "platform/ErrnoText.h"
#include "platform/FileDescriptor.h"

#include <QFile>
#include <QList>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TreeRemoval {

namespace {

// Each level holds one descriptor open; a deeper tree (made to exhaust them) stays and
// says so instead of failing somewhere else.
constexpr int kDeepest = 256;
// A folder that keeps filling while it is emptied (a job still writing) is emptied this
// many times before its removal is reported as failed.
constexpr int kPasses = 8;

QString failure(int error, const QByteArray& name)
{
    return ProcessRunner::errnoText(error) + QStringLiteral(": ") + QFile::decodeName(name);
}

// The names in the open folder `fd`, read through a duplicate so that `fd` stays usable.
std::optional<QList<QByteArray>> entriesOf(int fd, int& error)
{
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    DIR* folder = copy < 0 ? nullptr : ::fdopendir(copy);
    if (!folder) {
        error = errno;
        if (copy >= 0)
            ::close(copy);
        return std::nullopt;
    }
    QList<QByteArray> names;
    while (const dirent* entry = ::readdir(folder)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    ::closedir(folder);
    return names;
}

// Opens the folder `name` of `parentFd` without following a link. A folder its owner left
// without read, write or search rights for itself (a job's `chmod 000`) would stay for
// good: the owner, who is removing it anyway, gives them back first. fchmodat with
// AT_SYMLINK_NOFOLLOW never changes what a link points at (a link refuses the change).
ProcessRunner::FileDescriptor openFolder(int parentFd, const QByteArray& name)
{
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    ProcessRunner::FileDescriptor folder(::openat(parentFd, name.constData(), kFlags));
    if (!folder.isOpen() && errno == EACCES) {
        if (::fchmodat(parentFd, name.constData(), S_IRWXU, AT_SYMLINK_NOFOLLOW) != 0) {
            errno = EACCES;
            return folder;
        }
        folder.reset(::openat(parentFd, name.constData(), kFlags));
    }
    if (!folder.isOpen())
        return folder;
    struct stat info {};
    if (::fstat(folder.get(), &info) == 0 && (info.st_mode & S_IRWXU) != S_IRWXU && info.st_uid == ::geteuid())
        (void)::fchmod(folder.get(), (info.st_mode & 07777) | S_IRWXU);
    return folder;
}

std::optional<QString> removeBelow(int parentFd, const QByteArray& name, int depth)
{
    // Anything but a folder (a file, a link, a socket) goes with one unlink, which never
    // follows a link.
    if (::unlinkat(parentFd, name.constData(), 0) == 0 || errno == ENOENT)
        return std::nullopt;
    const int unlinkError = errno;
    if (unlinkError != EISDIR && unlinkError != EPERM)
        return failure(unlinkError, name);
    if (depth >= kDeepest)
        return failure(ELOOP, name);
    for (int pass = 0; pass < kPasses; ++pass) {
        const ProcessRunner::FileDescriptor folder = openFolder(parentFd, name);
        if (!folder.isOpen()) {
            // Not a folder: an entry the system would not unlink (EPERM) stays, and says why.
            if ((errno == ENOTDIR || errno == ELOOP) && unlinkError == EPERM)
                return failure(EPERM, name);
            // Swapped for a link or a file since the unlink above: remove that instead.
            if (errno == ENOTDIR || errno == ELOOP)
                return removeBelow(parentFd, name, depth + 1);
            return errno == ENOENT ? std::nullopt : std::optional<QString>(failure(errno, name));
        }
        int error = 0;
        const std::optional<QList<QByteArray>> names = entriesOf(folder.get(), error);
        if (!names)
            return failure(error, name);
        for (const QByteArray& entry : *names) {
            if (std::optional<QString> why = removeBelow(folder.get(), entry, depth + 1))
                return QFile::decodeName(name) + u'/' + *why;
        }
        if (::unlinkat(parentFd, name.constData(), AT_REMOVEDIR) == 0 || errno == ENOENT)
            return std::nullopt;
        if (errno != ENOTEMPTY && errno != EEXIST)
            return failure(errno, name);
    }
    return failure(ENOTEMPTY, name);
}

} // namespace

std::optional<QString> removeAt(int folderFd, const QByteArray& name)
{
    if (name.isEmpty() || name.contains('/') || name == "." || name == "..")
        return failure(EINVAL, name);
    return removeBelow(folderFd, name, 0);
}

std::optional<QString> remove(const QString& path)
{
    QByteArray encoded = QFile::encodeName(path);
    while (encoded.size() > 1 && encoded.endsWith('/'))
        encoded.chop(1);
    const qsizetype slash = encoded.lastIndexOf('/');
    const QByteArray parent = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : encoded.left(slash);
    const QByteArray name = slash < 0 ? encoded : encoded.mid(slash + 1);
    const ProcessRunner::FileDescriptor folder(::open(parent.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen())
        return errno == ENOENT ? std::nullopt : std::optional<QString>(failure(errno, parent));
    return removeAt(folder.get(), name);
}

} // namespace TreeRemoval
