#include "platform/ProcessRunner.h"
#include "platform/Sandbox.h"
#include "support/EventLoopWait.h"
#include "support/ProcessGroupProbe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace std::chrono_literals;

namespace {

const char* const kHolderVariable = "DUZIVE_TEST_LIFETIME_HOLDER";

// Starts this test program as a stand-in for the application that runs only the test
// `holder`, which writes a process id into `idFile`.
ProcessRunner::Detached startHolder(const char* holder, const QString& idFile,
                                    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment())
{
    ProcessRunner::Options options;
    options.executable = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    options.arguments = {QStringLiteral("--gtest_filter=ProcessRunnerLifetime.") + QLatin1String(holder)};
    environment.insert(QString::fromLatin1(kHolderVariable), idFile);
    options.environment = environment;
    return ProcessRunner::startDetached(options);
}

} // namespace

// A stand-in for the application, run as a program of its own by the test below: it
// starts a long-lived child that must end with it, from a thread that ends at once (as a
// work-pool thread may), writes the child's process id and waits to be killed.
TEST(ProcessRunnerLifetime, Holder)
{
    const QString pidFile = qEnvironmentVariable(kHolderVariable);
    if (pidFile.isEmpty())
        GTEST_SKIP() << "run only as the program that AChildEndingWithTheApplicationDiesWithIt kills";
    ProcessRunner::Detached child;
    std::thread starter([&child] {
        ProcessRunner::Options options;
        options.executable = QStringLiteral("sleep");
        options.arguments = {QStringLiteral("600")};
        options.endWithApplication = true;
        child = ProcessRunner::startDetached(options);
    });
    starter.join();
    QFile file(pidFile + QStringLiteral(".part"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::number(child.pid));
    file.close();
    ASSERT_TRUE(QFile::rename(pidFile + QStringLiteral(".part"), pidFile));
    while (true)
        ::pause();
}

TEST(ProcessRunnerLifetime, AChildEndingWithTheApplicationDiesWithIt)
{
    QTemporaryDir dir;
    const QString pidFile = dir.filePath(QStringLiteral("child"));
    const ProcessRunner::Detached started = startHolder("Holder", pidFile);
    ASSERT_GT(started.pid, 0) << started.error.toStdString();
    ASSERT_TRUE(processEventsUntil([&] { return QFile::exists(pidFile); }, 60s));
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const qint64 child = file.readAll().toLongLong();
    ASSERT_GT(child, 0);

    // The thread that asked for the child has ended, and the child runs on: it was
    // started from a thread that lives as long as the application.
    EXPECT_TRUE(processGroupHasLiveMember(child));

    // The parent-death signal is asked for just before the child becomes its program: a
    // holder killed earlier (a loaded machine) would test the setter's start, not the rule.
    const auto childProgram = [child] {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(child));
        return comm.open(QIODevice::ReadOnly) ? comm.readAll().trimmed() : QByteArray();
    };
    ASSERT_TRUE(processEventsUntil([&] { return childProgram() == "sleep"; }, 60s)) << childProgram().toStdString();

    // The application is killed: nothing of it may stay behind.
    ASSERT_EQ(::kill(pid_t(started.pid), SIGKILL), 0);
    EXPECT_TRUE(processEventsUntil([&] { return !processGroupHasLiveMember(child); }, 60s));
    if (processGroupHasLiveMember(child))
        ::kill(-pid_t(child), SIGKILL);
}

// A stand-in for the application in the middle of a sandboxed command: it runs `sleep`
// in the sandbox the variable names (on a thread that waits for it, as a pool worker
// does), writes the command's process id and waits to be killed.
TEST(ProcessRunnerLifetime, SandboxedHolder)
{
    const QString pidFile = qEnvironmentVariable(kHolderVariable);
    if (pidFile.isEmpty())
        GTEST_SKIP() << "run only as the program that ASandboxedCommandDiesWithTheApplication kills";
    std::thread worker([pidFile] {
        Sandbox::Policy policy;
        policy.mechanism = qEnvironmentVariable("DUZIVE_SANDBOX") == QLatin1String("bubblewrap")
            ? Sandbox::Mechanism::bubblewrap
            : Sandbox::Mechanism::landlock;
        policy.writable = {QFileInfo(pidFile).path()};
        ProcessRunner::Options options;
        options.executable = QStringLiteral("/bin/sh");
        // Besides the command, jobs that try to slip away: a session of their own, and an
        // orphan of a double fork.
        options.arguments = {QStringLiteral("-c"),
                             QStringLiteral("setsid sleep 618 & (sleep 619 &); "
                                            "echo $$ > '%1.part' && mv '%1.part' '%1' && exec sleep 617")
                                 .arg(pidFile)};
        options.sandbox = policy;
        ProcessRunner::run(options);
    });
    worker.detach();
    while (true)
        ::pause();
}

// DUZIVE is killed in the middle of a command: neither the command nor a job it started
// runs on, however it left its process group.
TEST(ProcessRunnerLifetime, ASandboxedCommandDiesWithTheApplication)
{
    for (const char* mechanism : {"landlock", "bubblewrap"}) {
        SCOPED_TRACE(mechanism);
        if (QByteArray(mechanism) == "landlock" ? Sandbox::landlockAbi() < 1 : Sandbox::bubblewrapProgram().isEmpty())
            continue;
        QTemporaryDir dir;
        const QString pidFile = dir.filePath(QStringLiteral("command"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DUZIVE_SANDBOX"), QString::fromLatin1(mechanism));
        const ProcessRunner::Detached started = startHolder("SandboxedHolder", pidFile, environment);
        ASSERT_GT(started.pid, 0) << started.error.toStdString();
        ASSERT_TRUE(processEventsUntil([&] { return QFile::exists(pidFile); }, 60s));
        QFile file(pidFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Under bubblewrap the number is the command's inside its own process namespace:
        // the sleeping command is found by what it waits on instead.
        const auto sleeping = [&](const char* seconds) {
            const QByteArray wanted = QByteArray("sleep") + '\0' + seconds + '\0';
            for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
                QFile commandLine(QStringLiteral("/proc/") + entry + QStringLiteral("/cmdline"));
                if (commandLine.open(QIODevice::ReadOnly) && commandLine.readAll() == wanted)
                    return entry.toLongLong();
            }
            return 0LL;
        };
        const char* const sleepers[] = {"617", "618", "619"};
        ASSERT_TRUE(processEventsUntil([&] {
            return std::all_of(std::begin(sleepers), std::end(sleepers), [&](const char* s) { return sleeping(s) > 0; });
        }, 60s));
        std::vector<qint64> commands;
        for (const char* seconds : sleepers)
            commands.push_back(sleeping(seconds));
        ASSERT_EQ(::kill(pid_t(started.pid), SIGKILL), 0);
        for (const qint64 command : commands) {
            const auto alive = [command] {
                QFile stat(QStringLiteral("/proc/%1/stat").arg(command));
                return stat.open(QIODevice::ReadOnly) && !stat.readAll().contains(") Z ");
            };
            EXPECT_TRUE(processEventsUntil([&] { return !alive(); }, 60s)) << command;
            if (alive())
                ::kill(pid_t(command), SIGKILL);
        }
    }
}
