/*
 * Turns a relative path into a list of plain components and opens them starting from the
 * descriptor the constructor took on the root. A path with components is first tried in one
 * openat2 call; when that is unavailable or fails, walk() goes down one component at a time
 * through openBelow(), which also opens the last entry for openEntry(). Errors travel as errno
 * values and become a Failure naming the entry reached. A root that failed to open is stored once
 * and returned by split(), before its descriptor is used.
 */
#include "platform/BeneathRoot.h"

#include "platform/ErrnoText.h"
#include "platform/PathText.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// RESOLVE_NO_SYMLINKS covers every component, whereas O_NOFOLLOW guards only the last one; that is
// why the fallback must open a single name at a time.
constexpr unsigned long long kResolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;

std::atomic<bool> g_forceWalk{false};

int openat2Call(int folderFd, const QByteArray& path, int flags)
{
    open_how how{};
    how.flags = static_cast<unsigned long long>(flags | O_CLOEXEC);
    how.resolve = kResolve;
    int fd;
    // EAGAIN can come from a rename or mount racing the lookup, not from the path itself, so the
    // call is repeated as after a signal.
    do {
        fd = int(::syscall(SYS_openat2, folderFd, path.constData(), &how, sizeof how));
    } while (fd < 0 && (errno == EINTR || errno == EAGAIN));
    return fd;
}

bool probeOpenat2()
{
    // The probe makes the same call with the same resolve flags as real lookups, so a success here
    // shows that the kernel accepts all of them.
    const ProcessRunner::FileDescriptor top(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    // ENOSYS on an older kernel, EPERM under a filter that forbids it, E2BIG or EINVAL
    // where a resolve flag is unknown: the walk then does the same.
    return top.isOpen() && ProcessRunner::FileDescriptor(openat2Call(top.get(), ".", O_PATH | O_DIRECTORY)).isOpen();
}

bool useOpenat2()
{
    return BeneathRoot::kernelResolvesBeneath() && !g_forceWalk.load();
}

// Whether the entry `name` of `folderFd` is a link now; a failed open tells ENOTDIR or
// ELOOP for a link, depending on the flags, and the caller wants one answer.
bool isLinkAt(int folderFd, const QByteArray& name)
{
    struct stat info {};
    return ::fstatat(folderFd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
}

BeneathRoot::Failure failureAt(int error, QString at)
{
    // The link flag is derived from the error alone, which relies on openBelow() having settled
    // ENOTDIR and ELOOP beforehand.
    return {error, std::move(at), error == ELOOP};
}

} // namespace

QString BeneathRoot::Failure::text() const
{
    if (link)
        return at + QStringLiteral(" is a link");
    return ProcessRunner::errnoText(error) + QStringLiteral(": ") + at;
}

BeneathRoot::BeneathRoot(const QString& rootPath)
    : m_path(rootPath),
      m_fd(::open(QFile::encodeName(rootPath).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC))
{
    if (!m_fd.isOpen())
        m_failure = Failure{errno, rootPath, false};
}

QString BeneathRoot::full(const QString& relative) const
{
    return relative.isEmpty() ? m_path : PathText::join(m_path, relative);
}

std::optional<BeneathRoot::Failure> BeneathRoot::split(const QString& relative, QList<QByteArray>& components) const
{
    if (m_failure)
        return m_failure;
    components.clear();
    // Empty parts are dropped, so "/a//b/./c" gives a, b, c: a leading slash still means below the
    // root.
    for (const QString& part : relative.split(u'/', Qt::SkipEmptyParts)) {
        // Even "a/../b", which would stay inside, is refused. EXDEV is also what openat2 reports
        // for an escape under RESOLVE_BENEATH.
        if (part == QLatin1String("."))
            continue;
        // Nothing below the root leads above it, whatever the folders are.
        if (part == QLatin1String(".."))
            return Failure{EXDEV, full(relative), false};
        components << QFile::encodeName(part);
    }
    return std::nullopt;
}

int BeneathRoot::openBelow(int folderFd, const QByteArray& name, int flags)
{
    // Exactly one component is accepted: with a slash in the name, the openat branch would follow
    // links in the earlier parts.
    if (name.isEmpty() || name.contains('/') || name == "..") {
        errno = EINVAL;
        return -1;
    }
    int fd = -1;
    if (useOpenat2()) {
        fd = openat2Call(folderFd, name, flags);
    } else {
        do {
            fd = ::openat(folderFd, name.constData(), flags | O_NOFOLLOW | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        // O_PATH with O_NOFOLLOW opens a link itself rather than failing on it.
        struct stat info {};
        if (fd >= 0 && (flags & O_PATH) && ::fstat(fd, &info) == 0 && S_ISLNK(info.st_mode)) {
            ::close(fd);
            // Set after close(), which may change errno itself.
            errno = ELOOP;
            return -1;
        }
    }
    if (fd < 0 && (errno == ENOTDIR || errno == ELOOP)) {
        // Saved because the check in isLinkAt() can overwrite errno. A regular file opened as a
        // folder keeps ENOTDIR, while a link in its place becomes ELOOP.
        const int error = errno;
        errno = isLinkAt(folderFd, name) ? ELOOP : error;
    }
    return fd;
}

BeneathRoot::Opened BeneathRoot::openComponents(const QList<QByteArray>& components, bool create) const
{
    // No components means the root itself; openat2 would reject an empty path, so walk() answers
    // with a duplicate of the root's descriptor.
    if (useOpenat2() && !components.isEmpty()) {
        const int fd = openat2Call(m_fd.get(), components.join('/'), O_PATH | O_DIRECTORY);
        if (fd >= 0)
            return {ProcessRunner::FileDescriptor(fd), std::nullopt};
        // Walked instead: to make what is missing, and to name the entry that failed.
    }
    return walk(components, create);
}

BeneathRoot::Opened BeneathRoot::walk(const QList<QByteArray>& components, bool create) const
{
    Opened opened;
    // Starts from a duplicate, so the caller owns what it gets and closing it, or moving on to the
    // next folder, leaves m_fd open.
    opened.fd.reset(::fcntl(m_fd.get(), F_DUPFD_CLOEXEC, 0));
    if (!opened.fd.isOpen()) {
        opened.failure = Failure{errno, m_path, false};
        return opened;
    }
    QString reached = m_path;
    for (const QByteArray& name : components) {
        reached = PathText::join(reached, QFile::decodeName(name));
        int fd = openBelow(opened.fd.get(), name, O_PATH | O_DIRECTORY);
        if (fd < 0 && errno == ENOENT && create) {
            // EEXIST is no failure: someone else may have made the entry since the open above
            // missed it.
            if (::mkdirat(opened.fd.get(), name.constData(), 0777) != 0 && errno != EEXIST) {
                opened.fd.reset();
                opened.failure = failureAt(errno, reached);
                return opened;
            }
            // Whatever stands there now is opened as strictly as a folder found there.
            fd = openBelow(opened.fd.get(), name, O_PATH | O_DIRECTORY);
        }
        if (fd < 0) {
            opened.fd.reset();
            opened.failure = failureAt(errno, reached);
            return opened;
        }
        // Closes the folder just left; its descriptor was needed until the child had been opened
        // relative to it.
        opened.fd.reset(fd);
    }
    return opened;
}

BeneathRoot::Opened BeneathRoot::openFolder(const QString& relative, bool create) const
{
    QList<QByteArray> components;
    if (std::optional<Failure> why = split(relative, components))
        return {ProcessRunner::FileDescriptor(), why};
    return openComponents(components, create);
}

BeneathRoot::Parent BeneathRoot::openParent(const QString& relative, bool create) const
{
    Parent parent;
    QList<QByteArray> components;
    if (std::optional<Failure> why = split(relative, components)) {
        parent.failure = why;
        return parent;
    }
    // Paths such as "", "." or "/" name the root, which has no entry name below itself.
    if (components.isEmpty()) {
        parent.failure = Failure{EINVAL, m_path, false};
        return parent;
    }
    // For "a/b/c" the folder is a/b and the name c; for "c" the list is left empty and the folder
    // is the root. Whether c exists is not checked here.
    parent.name = components.takeLast();
    Opened folder = openComponents(components, create);
    parent.folder = std::move(folder.fd);
    parent.failure = std::move(folder.failure);
    return parent;
}

BeneathRoot::Opened BeneathRoot::openEntry(const QString& relative, int flags) const
{
    Parent parent = openParent(relative, false);
    if (parent.failure)
        return {ProcessRunner::FileDescriptor(), parent.failure};
    const int fd = openBelow(parent.folder.get(), parent.name, flags);
    if (fd < 0)
        return {ProcessRunner::FileDescriptor(), failureAt(errno, full(relative))};
    return {ProcessRunner::FileDescriptor(fd), std::nullopt};
}

bool BeneathRoot::kernelResolvesBeneath()
{
    // Probed once, at the first call; initialisation of a local static is thread-safe, so
    // concurrent workers share one answer.
    static const bool available = probeOpenat2();
    return available;
}

void BeneathRoot::forceWalkForTesting(bool walk)
{
    g_forceWalk.store(walk);
}
