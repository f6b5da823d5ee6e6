#include "platform/AtomicFileWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <QHashFunctions>

#include <cerrno>
#include <iterator>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::mutex& beforeReplaceMutex()
{
    static std::mutex mutex;
    return mutex;
}

AtomicFileWriter::BeforeReplace& beforeReplaceHook()
{
    static AtomicFileWriter::BeforeReplace hook;
    return hook;
}

void beforeReplace(const QString& path)
{
    AtomicFileWriter::BeforeReplace hook;
    {
        const std::lock_guard<std::mutex> lock(beforeReplaceMutex());
        hook = beforeReplaceHook();
    }
    if (hook)
        hook(path);
}

QString describeErrno(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The file a link points at (through a chain of links, even when the last one points at
// nothing yet), so that the link stays a link; the path itself when it is no link.
QString replacedFile(const QString& path)
{
    QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    for (int depth = 128; depth > 0 && info.isSymLink(); --depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.filePath();
}

// A new file beside `target`, created here and nowhere else (O_EXCL), so no other
// process can have it open; -1 with errno set when none could be made.
int createTemporary(const QByteArray& target, mode_t mode, QByteArray& name)
{
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = target + '.';
        for (int i = 0; i < 6; ++i)
            name += letters[QRandomGenerator::global()->bounded(int(sizeof(letters) - 1))];
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

bool writeAll(int fd, const QByteArray& contents)
{
    const char* data = contents.constData();
    qsizetype left = contents.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// Fills the temporary file, syncs it and closes it. Nothing, or why it failed (the file
// is closed either way).
std::optional<QString> fill(int fd, const QByteArray& contents, mode_t mode)
{
    std::optional<QString> failure;
    // The mode is set on the descriptor, so the umask cannot narrow a kept mode and no
    // moment exists in which the file is wider than it ends up.
    if (::fchmod(fd, mode) != 0 || !writeAll(fd, contents) || ::fsync(fd) != 0)
        failure = describeErrno(errno);
    if (::close(fd) != 0 && !failure)
        failure = describeErrno(errno);
    return failure;
}

bool isTemporaryLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// Writes to one target, one at a time; targets share a lock only when their hashes meet.
std::mutex& targetLock(const QString& target)
{
    static std::mutex stripes[64];
    return stripes[qHash(target) % std::size(stripes)];
}

} // namespace

namespace AtomicFileWriter {

std::optional<QString> temporaryTarget(const QString& fileName)
{
    const qsizetype dot = fileName.size() - kTemporarySuffixLength - 1;
    if (dot < 1 || fileName.at(dot) != u'.')
        return std::nullopt;
    for (qsizetype i = dot + 1; i < fileName.size(); ++i) {
        if (!isTemporaryLetter(fileName.at(i)))
            return std::nullopt;
    }
    const QString target = fileName.left(dot);
    const qsizetype extension = target.lastIndexOf(u'.');
    if (extension < 1 || extension == target.size() - 1)
        return std::nullopt;
    return target;
}

std::optional<QString> write(const QString& path, const QByteArray& contents, Mode mode)
{
    const QString target = replacedFile(path);
    const std::lock_guard<std::mutex> oneAtATime(targetLock(target));
    struct stat existing {};
    const bool exists = ::stat(QFile::encodeName(target).constData(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        return QCoreApplication::translate("QSaveFile", "Filename refers to a directory");
    // Read-only by its mode even where the caller could override it (root).
    if (mode == Mode::Shared && exists
        && (::access(QFile::encodeName(target).constData(), W_OK) != 0 || (existing.st_mode & 0222) == 0))
        return QCoreApplication::translate("QSaveFile", "Existing file %1 is not writable").arg(path);

    // A new shared file is created 0666 so that the umask gives it the usual mode; every
    // other file starts owner-only and gets its final mode before any byte is written.
    const mode_t createMode = mode == Mode::Shared && !exists ? 0666 : 0600;
    QByteArray temporary;
    const QByteArray encodedTarget = QFile::encodeName(target);
    const int fd = createTemporary(encodedTarget, createMode, temporary);
    if (fd < 0)
        return describeErrno(errno);
    mode_t finalMode = 0600;
    if (mode == Mode::Shared) {
        struct stat created {};
        finalMode = exists ? existing.st_mode & 0777 : (::fstat(fd, &created) == 0 ? created.st_mode & 0777 : 0644);
    }
    if (const std::optional<QString> failure = fill(fd, contents, finalMode)) {
        ::unlink(temporary.constData());
        return failure;
    }
    beforeReplace(path);
    if (::rename(temporary.constData(), encodedTarget.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return describeErrno(error);
    }
    return std::nullopt;
}

void setBeforeReplace(BeforeReplace hook)
{
    const std::lock_guard<std::mutex> lock(beforeReplaceMutex());
    beforeReplaceHook() = std::move(hook);
}

} // namespace AtomicFileWriter
