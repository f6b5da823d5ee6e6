#include "platform/CancelToken.h"
#include "platform/ProcessRunner.h"
#include "support/ProcessGroupProbe.h"
#include "support/EventLoopWait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

using namespace std::chrono_literals;
using ProcessRunner::Ending;

namespace {

class ProcessRunnerTest : public ::testing::Test {
protected:
    // Runs a script with /bin/sh in the test folder.
    ProcessRunner::Result sh(const QString& script, std::chrono::milliseconds limit = 0ms,
                             const CancelToken* cancel = nullptr)
    {
        ProcessRunner::Options options;
        options.executable = QStringLiteral("/bin/sh");
        options.arguments = {QStringLiteral("-c"), script};
        options.workingDirectory = dir.path();
        options.timeLimit = limit;
        options.cancel = cancel;
        options.killGrace = 300ms;
        return ProcessRunner::run(options);
    }

    // No process of the group the script wrote to "group" is alive (one already ended
    // may wait a moment as a zombie for its new parent to collect it).
    // SIGKILL is delivered at once but a process takes a moment to die: wait a little.
    bool groupGone() const
    {
        for (int i = 0; i < 50; ++i) {
            if (noLiveMember())
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    bool noLiveMember() const
    {
        QFile file(dir.filePath(QStringLiteral("group")));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray group = file.readAll().trimmed();
        return !group.isEmpty() && !processGroupHasLiveMember(group.toLongLong());
    }

    bool exists(const char* name) const { return QFile::exists(dir.filePath(QString::fromLatin1(name))); }

    QTemporaryDir dir;
};

} // namespace

TEST_F(ProcessRunnerTest, TimeLimitStopsTheWholeGroup)
{
    QElapsedTimer timer;
    timer.start();
    // A background job that stays in the group would write its file after the limit; a
    // job in a session of its own writes the witness a little later still.
    const auto result = sh(QStringLiteral("echo $$ > group; setsid sh -c 'sleep 0.7; touch witness' >/dev/null 2>&1 & "
                                          "echo early; (sleep 0.6; touch late) & sleep 30"),
                           200ms);
    EXPECT_EQ(result.ending, Ending::TimedOut);
    EXPECT_EQ(result.output, QStringLiteral("early\n"));
    EXPECT_TRUE(result.crashed);
    EXPECT_EQ(result.exitCode, SIGTERM);
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_TRUE(groupGone());
    ASSERT_TRUE(processEventsUntil([this] { return exists("witness"); }));
    EXPECT_FALSE(exists("late"));
}

TEST_F(ProcessRunnerTest, MembersIgnoringTermAreKilledAfterTheGrace)
{
    QElapsedTimer timer;
    timer.start();
    // An ignored SIGTERM is inherited by the sleep; only SIGKILL ends it.
    const auto result = sh(QStringLiteral("echo $$ > group; trap '' TERM; sleep 30; touch survived"), 100ms);
    EXPECT_EQ(result.ending, Ending::TimedOut);
    EXPECT_GE(timer.elapsed(), 350); // limit + grace
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_TRUE(groupGone());
    EXPECT_FALSE(exists("survived"));
}

TEST_F(ProcessRunnerTest, CancelStopsTheGroupAtOnce)
{
    CancelToken token;
    // Cancelled once the background job is started.
    std::thread canceller([this, token] {
        for (int i = 0; i < 500 && !exists("running"); ++i)
            std::this_thread::sleep_for(10ms);
        token.cancel();
    });
    QElapsedTimer timer;
    timer.start();
    const auto result = sh(QStringLiteral("echo $$ > group; (sleep 30; touch survived) & touch running; sleep 30"), 0ms, &token);
    canceller.join();
    EXPECT_EQ(result.ending, Ending::Cancelled);
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_TRUE(groupGone());

    // Already cancelled: nothing starts.
    const auto again = sh(QStringLiteral("touch started"), 0ms, &token);
    EXPECT_EQ(again.ending, Ending::Cancelled);
    EXPECT_FALSE(exists("started"));
}

TEST_F(ProcessRunnerTest, JobsThatLeaveTheGroupKeepRunning)
{
    // The group is stopped only once the job has its own session.
    CancelToken token;
    std::thread canceller([this, token] {
        for (int i = 0; i < 500 && !exists("detached"); ++i)
            std::this_thread::sleep_for(10ms);
        token.cancel();
    });
    const auto result = sh(QStringLiteral("setsid sh -c 'touch detached; sleep 0.3; touch kept' & sleep 30"), 0ms, &token);
    canceller.join();
    EXPECT_EQ(result.ending, Ending::Cancelled);
    for (int i = 0; i < 250 && !exists("kept"); ++i)
        std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(exists("kept"));
}

TEST_F(ProcessRunnerTest, ExitStatusesSurviveAParentThatIgnoresChildSignals)
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction saved {};
    ASSERT_EQ(::sigaction(SIGCHLD, &ignore, &saved), 0);
    const auto result = sh(QStringLiteral("exit 3"), 10s);
    ::sigaction(SIGCHLD, &saved, nullptr);
    EXPECT_EQ(result.ending, Ending::Exited);
    EXPECT_EQ(result.exitCode, 3);
}

TEST_F(ProcessRunnerTest, ChildrenGetNoneOfTheParentsOtherDescriptors)
{
    // A copy without close-on-exec, as a library's socket may be; above the standard three
    // even when the test runs with one of them closed.
    QFile file(dir.filePath(QStringLiteral("held")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const int inherited = ::fcntl(file.handle(), F_DUPFD, 10);
    ASSERT_GE(inherited, 0);
    const auto result = sh(QStringLiteral("ls /proc/$$/fd"), 10s);
    ::close(inherited);
    EXPECT_EQ(result.ending, Ending::Exited);
    const QStringList open = result.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_TRUE(open.contains(QStringLiteral("1"))) << result.output.toStdString();
    EXPECT_FALSE(open.contains(QString::number(inherited))) << result.output.toStdString();
}

TEST_F(ProcessRunnerTest, StandardInputIsAtEndOfFile)
{
    QElapsedTimer timer;
    timer.start();
    const auto result = sh(QStringLiteral("cat; read line; echo \"read:$?\""), 10s);
    EXPECT_EQ(result.ending, Ending::Exited);
    EXPECT_EQ(result.output, QStringLiteral("read:1\n"));
    EXPECT_LT(timer.elapsed(), 5000);
}

TEST_F(ProcessRunnerTest, OutputArrivesDecodedInPiecesAndChannelsStayApart)
{
    std::mutex mutex;
    QString streamedOutput;
    QString streamedErrors;
    ProcessRunner::Options options;
    options.executable = QStringLiteral("sh"); // looked up on PATH
    // "é" split between two writes; an invalid byte; a sequence cut off at the end.
    options.arguments = {QStringLiteral("-c"),
                         QStringLiteral("printf 'a\\303'; sleep 0.05; printf '\\251\\377'; printf 'err' >&2; printf '\\342\\202'; exit 3")};
    options.mergeErrors = false;
    options.onOutput = [&](ProcessRunner::Stream stream, const QString& piece) {
        std::lock_guard lock(mutex);
        EXPECT_FALSE(piece.isEmpty());
        (stream == ProcessRunner::Stream::Output ? streamedOutput : streamedErrors) += piece;
    };
    const auto result = ProcessRunner::run(options);
    EXPECT_EQ(result.ending, Ending::Exited);
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_FALSE(result.crashed);
    EXPECT_EQ(result.output, QStringLiteral("a\u00E9\uFFFD\uFFFD"));
    EXPECT_EQ(result.errorOutput, QStringLiteral("err"));
    EXPECT_EQ(streamedOutput, result.output);
    EXPECT_EQ(streamedErrors, result.errorOutput);
}

TEST_F(ProcessRunnerTest, EnvironmentAndFolderAreTheGivenOnes)
{
    ProcessRunner::Options options;
    options.executable = QStringLiteral("/bin/sh");
    options.arguments = {QStringLiteral("-c"), QStringLiteral("pwd; echo \"$ONLY\"; echo \"${HOME:-unset}\"")};
    options.workingDirectory = dir.path();
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("ONLY"), QStringLiteral("this"));
    options.environment = environment;
    EXPECT_EQ(ProcessRunner::run(options).output, dir.path() + QStringLiteral("\nthis\nunset\n"));
}

TEST_F(ProcessRunnerTest, StartFailuresSayWhy)
{
    ProcessRunner::Options missing;
    missing.executable = QStringLiteral("/nonexistent/tool");
    auto result = ProcessRunner::run(missing);
    EXPECT_EQ(result.ending, Ending::FailedToStart);
    EXPECT_TRUE(result.error.contains(QStringLiteral("/nonexistent/tool"))) << result.error.toStdString();

    ProcessRunner::Options badFolder;
    badFolder.executable = QStringLiteral("/bin/true");
    badFolder.workingDirectory = dir.filePath(QStringLiteral("missing"));
    result = ProcessRunner::run(badFolder);
    EXPECT_EQ(result.ending, Ending::FailedToStart);
    EXPECT_TRUE(result.error.contains(QStringLiteral("missing"))) << result.error.toStdString();
}

TEST_F(ProcessRunnerTest, ARunEndsWhenTheChildEndsEvenIfAJobHoldsThePipe)
{
    QElapsedTimer timer;
    timer.start();
    const auto result = sh(QStringLiteral("(sleep 3; echo late) & echo now"));
    EXPECT_EQ(result.ending, Ending::Exited);
    EXPECT_EQ(result.output, QStringLiteral("now\n"));
    EXPECT_LT(timer.elapsed(), 2500);
}
