/*
 * Appends redacted, time-stamped lines to two separate log files, and does nothing unless an
 * environment variable is set. Both public append functions look up their own path and hand it to
 * one shared writer, which opens, checks, writes and closes the file for each line. The two paths
 * live in one mutex-guarded state, and the lock is released before any file work starts.
 */
#include "services/ai/RouteLog.h"

#include "platform/Clock.h"
#include "services/foundation/SecretRedactor.h"

#include <QDateTime>
#include <QFile>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RouteLog {

namespace {

// Holds both overrides under one mutex; an empty path stands for the default.
struct PathState {
    std::mutex mutex;
    QString path;
    QString diagnosticsPath;
};

PathState& pathState()
{
    // Built on first use, which C++ makes safe even when several threads arrive together.
    static PathState state;
    return state;
}

// write() may take just part of the bytes, so the loop goes on from `done`. A signal causes a
// retry; any other failure drops the rest of the line.
void writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        done += written;
    }
}

void routeLogAppendLine(const QString& filePath, const QString& message)
{
    if (!qEnvironmentVariableIsSet(kEnvironmentVariable))
        return;
    const QString stamp = Clock::shared().now().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The whole line is built first, so it normally goes out in one write, which O_APPEND places
    // at the file's current end.
    const QByteArray line = (QLatin1Char('[') + stamp + QStringLiteral(" +0000] ")
                             + SecretRedactor::redact(message) + QLatin1Char('\n'))
                                .toUtf8();

    // /tmp is shared: never follow a link planted there, never block on a FIFO, and
    // leave anything but a regular file alone.
    const int fd = ::open(QFile::encodeName(filePath).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // The check is made on the open descriptor, not the path, so the file examined is the very one
    // written to.
    struct stat info {};
    // A file someone else placed there first is theirs, not our log.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid())
        writeAll(fd, line);
    ::close(fd);
}

} // namespace

QString path()
{
    PathState& state = pathState();
    std::lock_guard lock(state.mutex);
    return state.path.isEmpty() ? QString::fromLatin1(kDefaultPath) : state.path;
}

void setPath(const QString& path)
{
    PathState& state = pathState();
    std::lock_guard lock(state.mutex);
    state.path = path;
}

void append(const QString& message)
{
    routeLogAppendLine(path(), message);
}

QString diagnosticsPath()
{
    PathState& state = pathState();
    std::lock_guard lock(state.mutex);
    return state.diagnosticsPath.isEmpty() ? QString::fromLatin1(kDiagnosticsDefaultPath) : state.diagnosticsPath;
}

void setDiagnosticsPath(const QString& path)
{
    PathState& state = pathState();
    std::lock_guard lock(state.mutex);
    state.diagnosticsPath = path;
}

void appendDiagnostic(const QString& message)
{
    routeLogAppendLine(diagnosticsPath(), message);
}

} // namespace RouteLog
