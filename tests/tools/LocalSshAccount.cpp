#include "LocalSshAccount.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <signal.h>
#include <unistd.h>

namespace {

const QString kPrefix = QStringLiteral("duzivessh-");
// The fixed name that earlier versions of the tests gave every run.
const QString kOldFixedName = QStringLiteral("duzivesshtest");

bool run(const QString& program, const QStringList& args, const QByteArray& input = {})
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForStarted(10000))
        return false;
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit
           && process.exitCode() == 0;
}

void removeAccount(const QString& name)
{
    run(QStringLiteral("userdel"), {QStringLiteral("-f"), name});
}

// Never destroyed: the exit handler below runs after the statics made later than its
// registration are gone.
std::mutex& liveMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

QSet<QString>& liveAccounts()
{
    static auto* names = new QSet<QString>;
    return *names;
}

// Runs after main() has returned, when Qt may be gone: plain system() with names that
// hold only [a-z0-9-], which this file made itself.
void removeLiveAccountsAtExit()
{
    std::lock_guard lock(liveMutex());
    for (const QString& name : std::as_const(liveAccounts())) {
        const QByteArray command = "userdel -f " + name.toLatin1() + " >/dev/null 2>&1";
        [[maybe_unused]] const int status = std::system(command.constData());
    }
    liveAccounts().clear();
}

void track(const QString& name)
{
    static std::once_flag registered;
    std::call_once(registered, [] { std::atexit(removeLiveAccountsAtExit); });
    std::lock_guard lock(liveMutex());
    liveAccounts().insert(name);
}

void untrack(const QString& name)
{
    std::lock_guard lock(liveMutex());
    liveAccounts().remove(name);
}

bool processIsGone(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// sshd changes into the account's home before it runs a command and, when it cannot,
// says so on the error stream, which then races the command's own output. The home is
// made for the account, and the folders above it (a test's private temporary folder)
// let it pass through.
void makeHomeReachable(const QString& home, const QString& account)
{
    QDir().mkpath(home);
    (void)run(QStringLiteral("chown"), {account, home});
    for (QDir up = QFileInfo(home).absoluteDir(); !up.isRoot(); up = QFileInfo(up.absolutePath()).absoluteDir()) {
        QFile folder(up.absolutePath());
        if (!(folder.permissions() & QFileDevice::ExeOther))
            folder.setPermissions(folder.permissions() | QFileDevice::ExeOther);
    }
}

} // namespace

void LocalSshAccount::removeLeftovers()
{
    QFile passwd(QStringLiteral("/etc/passwd"));
    if (!passwd.open(QIODevice::ReadOnly))
        return;
    static const QRegularExpression ours(QStringLiteral("^duzivessh[-_](\\d+)[-_][0-9a-f]+$"));
    const QList<QByteArray> lines = passwd.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const QString name = QString::fromUtf8(line.left(line.indexOf(':')));
        if (name == kOldFixedName) {
            removeAccount(name);
            continue;
        }
        const QRegularExpressionMatch match = ours.match(name);
        if (match.hasMatch() && processIsGone(match.captured(1).toLongLong()))
            removeAccount(name);
    }
}

LocalSshAccount::LocalSshAccount(const QString& home, Spelling spelling)
    : m_name(kPrefix + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-')
             + QUuid::createUuid().toString(QUuid::Id128).left(6))
    , m_password(QStringLiteral("pw '") + QUuid::createUuid().toString(QUuid::Id128).left(12))
{
    if (spelling == Spelling::words) {
        m_name.replace(QLatin1Char('-'), QLatin1Char('_'));
        m_password = QStringLiteral("pw") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    }
    removeLeftovers();
    track(m_name);
    if (!run(QStringLiteral("useradd"), {QStringLiteral("-M"), QStringLiteral("-d"), home, QStringLiteral("-s"),
                                         QStringLiteral("/bin/sh"), m_name}))
        return;
    makeHomeReachable(home, m_name);
    m_ok = run(QStringLiteral("chpasswd"), {}, (m_name + QLatin1Char(':') + m_password).toUtf8() + '\n');
}

LocalSshAccount::~LocalSshAccount()
{
    removeAccount(m_name);
    untrack(m_name);
}
