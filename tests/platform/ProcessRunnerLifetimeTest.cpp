#include "platform/ProcessRunner.h"
#include "support/EventLoopWait.h"
#include "support/ProcessGroupProbe.h"

#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include <unistd.h>

using namespace std::chrono_literals;

namespace {

const char* const kHolderVariable = "DUZIVE_TEST_LIFETIME_HOLDER";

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
    ProcessRunner::Options holder;
    holder.executable = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    holder.arguments = {QStringLiteral("--gtest_filter=ProcessRunnerLifetime.Holder")};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kHolderVariable), pidFile);
    holder.environment = environment;
    const ProcessRunner::Detached started = ProcessRunner::startDetached(holder);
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
