#include "platform/CommandTempFolder.h"

#include "platform/ErrnoText.h"
#include "platform/TreeRemoval.h"
#include "platform/WorkPool.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {


bool onApplicationThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

} // namespace

std::shared_ptr<CommandTempFolder> CommandTempFolder::make(const QString& base, QString& error)
{
    QByteArray name = QFile::encodeName(base) + '/' + kNamePrefix + QByteArray::number(qint64(::getpid())) + "-XXXXXX";
    // mkdtemp makes it owner-only.
    if (!::mkdtemp(name.data())) {
        error = ProcessRunner::errnoText(errno) + QStringLiteral(": ") + base;
        return nullptr;
    }
    const int lock = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (lock < 0 || ::flock(lock, LOCK_SH) != 0) {
        error = ProcessRunner::errnoText(errno) + QStringLiteral(": ") + QFile::decodeName(name);
        if (lock >= 0)
            ::close(lock);
        ::rmdir(name.constData());
        return nullptr;
    }
    return std::shared_ptr<CommandTempFolder>(new CommandTempFolder(QFile::decodeName(name), lock));
}

CommandTempFolder::~CommandTempFolder()
{
    // The lock goes once the folder has: until then no sweep takes it.
    const auto removal = [path = m_path, lock = m_lockFd] {
        (void)TreeRemoval::remove(path);
        ::close(lock);
    };
    if (!WorkPool::isShuttingDown()) {
        (void)WorkPool::run(removal);
        return;
    }
    // The pool is being joined: a worker removes it itself; on the main thread it stays
    // for the sweep at the next start (its maker will have ended by then).
    if (!onApplicationThread())
        removal();
    else
        ::close(m_lockFd);
}

bool CommandTempFolder::claimAbandoned(int folderFd)
{
    return ::flock(folderFd, LOCK_EX | LOCK_NB) == 0;
}

std::optional<qint64> CommandTempFolder::makerOf(const QByteArray& name)
{
    if (!name.startsWith(kNamePrefix))
        return std::nullopt;
    const QByteArray rest = name.mid(qsizetype(sizeof kNamePrefix) - 1);
    const qsizetype dash = rest.indexOf('-');
    // mkdtemp's six characters follow the dash.
    if (dash <= 0 || dash > 10 || rest.size() - dash - 1 != 6)
        return std::nullopt;
    qint64 pid = 0;
    for (const char digit : rest.left(dash)) {
        if (digit < '0' || digit > '9')
            return std::nullopt;
        pid = pid * 10 + (digit - '0');
    }
    return pid > 0 ? std::optional(pid) : std::nullopt;
}
