#include "platform/AtomicFileWriter.h"

#include "platform/FileDescriptor.h"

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

// A new file beside `target` in the open folder `folderFd`, created here and nowhere else
// (O_EXCL, which never follows a link), so no other process can have it open; -1 with
// errno set when none could be made.
int createTemporary(int folderFd, const QByteArray& target, mode_t mode, QByteArray& name)
{
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = target + '.';
        for (int i = 0; i < AtomicFileWriter::kTemporarySuffixLength; ++i)
            name += letters[QRandomGenerator::global()->bounded(int(sizeof(letters) - 1))];
        const int fd = ::openat(folderFd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

bool writeAll(int fd, const char* data, qsizetype left)
{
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

// The rest of the open file `sourceFd` into `fd`.
bool copyAll(int sourceFd, int fd)
{
    char buffer[64 * 1024];
    while (true) {
        const ssize_t got = ::read(sourceFd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got == 0;
        if (!writeAll(fd, buffer, got))
            return false;
    }
}

// Puts the new content into the temporary file `fd`.
using Content = std::function<bool(int fd)>;

// Fills the temporary file, syncs it and closes it. Nothing, or why it failed (the file
// is closed either way).
tl::expected<void, QString> fill(int fd, const Content& content, mode_t mode)
{
    tl::expected<void, QString> filled;
    // The mode is set on the descriptor, so the umask cannot narrow a kept mode and no
    // moment exists in which the file is wider than it ends up.
    if (::fchmod(fd, mode) != 0 || !content(fd) || ::fsync(fd) != 0)
        filled = tl::unexpected(describeErrno(errno));
    if (::close(fd) != 0 && filled)
        filled = tl::unexpected(describeErrno(errno));
    return filled;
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

} // namespace AtomicFileWriter

namespace {

// The replacement of the entry `name` of the open folder `folderFd`: `shown` names it in
// messages and to the hook, `lockKey` is the file whose writes are taken one at a time,
// and `copiedMode`, when given, is the new file's mode whatever stood there.
tl::expected<void, QString> replaceIn(int folderFd, const QByteArray& name, const QString& shown, const QString& lockKey,
                                      AtomicFileWriter::Mode mode, std::optional<mode_t> copiedMode, const Content& content)
{
    using AtomicFileWriter::Mode;
    const std::lock_guard<std::mutex> oneAtATime(targetLock(lockKey));
    struct stat existing {};
    // A link of that name is replaced, never written through: it counts as no file.
    const bool exists = ::fstatat(folderFd, name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0
        && !S_ISLNK(existing.st_mode);
    if (exists && S_ISDIR(existing.st_mode))
        return tl::unexpected(QCoreApplication::translate("QSaveFile", "Filename refers to a directory"));
    // Read-only by its mode even where the caller could override it (root).
    if (mode == Mode::Shared && !copiedMode && exists
        && (::faccessat(folderFd, name.constData(), W_OK, 0) != 0 || (existing.st_mode & 0222) == 0))
        return tl::unexpected(QCoreApplication::translate("QSaveFile", "Existing file %1 is not writable").arg(shown));

    // A new shared file is created 0666 so that the umask gives it the usual mode; every
    // other file starts owner-only and gets its final mode before any byte is written.
    const mode_t createMode = mode == Mode::Shared && !exists && !copiedMode ? 0666 : 0600;
    QByteArray temporary;
    const int fd = createTemporary(folderFd, name, createMode, temporary);
    if (fd < 0)
        return tl::unexpected(describeErrno(errno));
    mode_t finalMode = 0600;
    if (copiedMode) {
        finalMode = *copiedMode;
    } else if (mode == Mode::Shared) {
        struct stat created {};
        finalMode = exists ? existing.st_mode & 0777 : (::fstat(fd, &created) == 0 ? created.st_mode & 0777 : 0644);
    }
    if (tl::expected<void, QString> filled = fill(fd, content, finalMode); !filled) {
        ::unlinkat(folderFd, temporary.constData(), 0);
        return filled;
    }
    beforeReplace(shown);
    if (::renameat(folderFd, temporary.constData(), folderFd, name.constData()) != 0) {
        const int error = errno;
        ::unlinkat(folderFd, temporary.constData(), 0);
        return tl::unexpected(describeErrno(error));
    }
    return {};
}

Content bytes(const QByteArray& contents)
{
    return [&contents](int fd) { return writeAll(fd, contents.constData(), contents.size()); };
}

} // namespace

namespace AtomicFileWriter {

tl::expected<void, QString> write(const QString& path, const QByteArray& contents, Mode mode)
{
    const QString target = replacedFile(path);
    const QByteArray encoded = QFile::encodeName(target);
    const qsizetype slash = encoded.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : encoded.left(slash);
    const ProcessRunner::FileDescriptor folderFd(::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd.isOpen())
        return tl::unexpected(describeErrno(errno));
    return replaceIn(folderFd.get(), encoded.mid(slash + 1), path, target, mode, std::nullopt, bytes(contents));
}

tl::expected<void, QString> writeAt(int folderFd, const QByteArray& name, const QByteArray& contents, Mode mode, const QString& shown)
{
    return replaceIn(folderFd, name, shown, shown, mode, std::nullopt, bytes(contents));
}

tl::expected<void, QString> copyAt(int folderFd, const QByteArray& name, int sourceFd, const QString& shown)
{
    struct stat source {};
    if (::fstat(sourceFd, &source) != 0)
        return tl::unexpected(describeErrno(errno));
    if (!S_ISREG(source.st_mode))
        return tl::unexpected(QStringLiteral("the copied item is not a regular file"));
    return replaceIn(folderFd, name, shown, shown, Mode::Shared, source.st_mode & 0777,
                     [sourceFd](int fd) { return copyAll(sourceFd, fd); });
}

void setBeforeReplace(BeforeReplace hook)
{
    const std::lock_guard<std::mutex> lock(beforeReplaceMutex());
    beforeReplaceHook() = std::move(hook);
}

} // namespace AtomicFileWriter
