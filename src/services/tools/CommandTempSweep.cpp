#include "services/tools/CommandTempSweep.h"

#include "platform/CommandTempFolder.h"
#include "platform/FileDescriptor.h"
#include "platform/TreeRemoval.h"
#include "platform/WorkPool.h"
#include "services/foundation/StudioLog.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CommandTempSweep {

namespace {

// A process of another user's still counts: the system only refuses to signal it.
bool isAlive(qint64 pid)
{
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// The names in `base` that a maker now ended gave.
QList<QByteArray> namesOfEnded(const QString& base)
{
    QList<QByteArray> names;
    const QStringList entries =
        QDir(base).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        const QByteArray name = QFile::encodeName(entry);
        if (const std::optional<qint64> maker = CommandTempFolder::makerOf(name); maker && !isAlive(*maker))
            names << name;
    }
    return names;
}

// The folder `name` of `baseFd`, never through a link; one its job left without rights for
// its owner (chmod 000) opens once the owner has them back.
ProcessRunner::FileDescriptor openFolder(int baseFd, const QByteArray& name)
{
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    ProcessRunner::FileDescriptor entry(::openat(baseFd, name.constData(), kFlags));
    if (!entry.isOpen() && errno == EACCES && ::fchmodat(baseFd, name.constData(), S_IRWXU, AT_SYMLINK_NOFOLLOW) == 0)
        entry.reset(::openat(baseFd, name.constData(), kFlags));
    return entry;
}

} // namespace

Swept sweep(const QString& base)
{
    Swept swept;
    const ProcessRunner::FileDescriptor folder(
        ::open(QFile::encodeName(base).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen())
        return swept;
    for (const QByteArray& name : namesOfEnded(base)) {
        // A link of that name is not opened, another user's folder not touched, and a
        // folder whose maker still holds it (a process of another namespace) is kept.
        const ProcessRunner::FileDescriptor entry = openFolder(folder.get(), name);
        struct stat info {};
        if (!entry.isOpen() || ::fstat(entry.get(), &info) != 0 || info.st_uid != ::geteuid()
            || !CommandTempFolder::claimAbandoned(entry.get()))
            continue;
        const QString path = base + u'/' + QFile::decodeName(name);
        if (const std::optional<QString> why = TreeRemoval::removeAt(folder.get(), name))
            swept.failed << path + QStringLiteral(": ") + *why;
        else
            swept.removed << path;
    }
    return swept;
}

void start()
{
    (void)WorkPool::run([base = QDir::tempPath()] {
        const Swept swept = sweep(base);
        if (!swept.removed.isEmpty())
            StudioLog::info(QStringLiteral("Removed %1 temporary folders of commands of an earlier run")
                                .arg(swept.removed.size()));
        for (const QString& failure : swept.failed)
            StudioLog::warn(QStringLiteral("Could not remove a temporary folder of an earlier run: ") + failure);
    });
}

} // namespace CommandTempSweep
