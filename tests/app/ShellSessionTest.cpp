#include "services/terminal/ShellSession.h"

#include "app/DuziveProcessManager.h"
#include "support/EventLoopWait.h"
#include "support/ProcessGroupProbe.h"
#include "support/ScopedService.h"

#include "platform/ChildProcessRegistry.h"
#include "platform/NotificationHub.h"
#include "platform/ProcessTable.h"
#include "platform/Text.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>


namespace {

// The shells a user may have; each test runs with every one installed here.
QStringList installedShells()
{
    QStringList shells;
    for (const QString& shell : {QStringLiteral("/bin/zsh"), QStringLiteral("/bin/bash")}) {
        if (QFileInfo(shell).isExecutable())
            shells << shell;
    }
    return shells;
}


// The real process manager as the application's child registry, with no shutdown steps.
class ShellSessionTest : public ::testing::TestWithParam<QString> {
protected:
    QList<DuziveProcessManager::TrackedProcess> registered() const { return manager->tracked(); }

    // Waits for `text` in the session's output.
    static bool waitForOutput(const ShellSession& session, const QString& text)
    {
        return processEventsUntil([&] { return session.output().contains(text); });
    }
    // Starts a background job in the shell's group that ignores SIGTERM; its process id.
    static qint64 startStubbornJob(ShellSession& session)
    {
        session.send(QStringLiteral("sh -c 'trap \"\" TERM; while :; do sleep 1; done' & echo job:$!"));
        static const QRegularExpression jobLine(QStringLiteral("job:(\\d+)"));
        qint64 pid = 0;
        processEventsUntil([&] {
            const QRegularExpressionMatch match = jobLine.match(session.output());
            pid = match.hasMatch() ? match.captured(1).toLongLong() : 0;
            return pid > 0;
        });
        return pid;
    }

    std::shared_ptr<DuziveProcessManager> manager = std::make_shared<DuziveProcessManager>(QList<DuziveProcessManager::Step>{});
    ScopedService<ChildProcessRegistry> registry{manager};
};

TEST_P(ShellSessionTest, SendStartsTheShellEchoesAndCollectsBothStreams)
{
    ShellSession session(GetParam());
    EXPECT_EQ(session.output(), "DUZIVE terminal — " + QFileInfo(GetParam()).fileName() + "\n\n");
    EXPECT_FALSE(session.isHeld());

    session.send(QStringLiteral("echo out-line; echo err-line 1>&2"));
    ASSERT_TRUE(waitForOutput(session, "\nerr-line\n"));
    ASSERT_TRUE(waitForOutput(session, "\nout-line\n"));
    EXPECT_TRUE(session.output().contains("\n\n$ echo out-line; echo err-line 1>&2\n"));
    EXPECT_LT(session.output().indexOf("$ echo"), session.output().indexOf("\nout-line\n"));

    // A second start keeps the one shell and its one registration.
    const qint64 pid = session.pid();
    session.start();
    session.start();
    EXPECT_EQ(session.pid(), pid);
    const QList<DuziveProcessManager::TrackedProcess> entries = registered();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().pid, pid);
    EXPECT_EQ(entries.first().label, "interactive shell");
    EXPECT_TRUE(entries.first().forceKillOnQuit);

    session.stop();
    EXPECT_TRUE(registered().isEmpty());
}

TEST_P(ShellSessionTest, SplitCharactersArriveWholeAndInvalidBytesShowAsReplacements)
{
    ShellSession session(GetParam());
    // The two bytes of "é" leave the shell in two writes.
    session.send(QStringLiteral("printf '\\303'; sleep 0.3; printf '\\251 whole\\n'; printf 'a\\377b\\n'"));
    ASSERT_TRUE(waitForOutput(session, QStringLiteral("a\uFFFDb\n")));
    EXPECT_TRUE(session.output().contains(QStringLiteral("é whole\n"))) << session.output().toStdString();
    EXPECT_EQ(session.output().count(QChar(0xFFFD)), 1);
    session.stop();
}

TEST_P(ShellSessionTest, AShellThatExitedStaysRegisteredUntilStopAndWritesToItAreDropped)
{
    ShellSession session(GetParam());
    session.send(QStringLiteral("echo bye; exit"));
    ASSERT_TRUE(waitForOutput(session, "bye\n"));
    const qint64 pid = session.pid();
    ASSERT_TRUE(processEventsUntil([&] { return !ProcessTable::isRunning(pid); }));
    EXPECT_TRUE(session.isHeld());
    EXPECT_EQ(registered().size(), 1);

    // Only the echo: the write to the gone shell raises nothing and ends nothing.
    const QString before = session.output();
    session.send(QStringLiteral("echo after"));
    session.send(QStringLiteral("echo again"));
    processEventsUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(session.output(), before + "$ echo after\n$ echo again\n");

    session.stop();
    EXPECT_TRUE(registered().isEmpty());
    // A new shell after stop: the earlier text stays and no banner is added.
    session.send(QStringLiteral("echo second"));
    ASSERT_TRUE(waitForOutput(session, "second\n"));
    EXPECT_EQ(session.output().count("DUZIVE terminal"), 1);
    EXPECT_NE(session.pid(), pid);
    session.stop();
}

TEST_P(ShellSessionTest, StopAndTheShutdownNoticeEndTheWholeGroup)
{
    for (const bool byNotice : {false, true}) {
        SCOPED_TRACE(byNotice ? "shutdown notice" : "stop()");
        ShellSession session(GetParam());
        const qint64 job = startStubbornJob(session);
        ASSERT_GT(job, 0);
        const qint64 group = session.pid();
        ASSERT_TRUE(processGroupHasLiveMember(group));
        const QString before = session.output();

        if (byNotice)
            NotificationHub::shared().post(QString::fromLatin1(duziveShellSessionStop));
        else
            session.stop();
        EXPECT_FALSE(session.isHeld());
        EXPECT_TRUE(registered().isEmpty());
        EXPECT_EQ(session.output(), before);
        // SIGTERM, then SIGKILL after the grace for what ignores it.
        EXPECT_TRUE(processEventsUntil([&] { return !processGroupHasLiveMember(group); }));
        EXPECT_FALSE(ProcessTable::isRunning(job));
    }
}

TEST_P(ShellSessionTest, TheShutdownStepStopsTheShellBeforeTheRegisteredChildrenAreEnded)
{
    ShellSession session(GetParam());
    session.send(QStringLiteral("echo up"));
    ASSERT_TRUE(waitForOutput(session, "up\n"));
    const qint64 group = session.pid();
    QStringList ran;
    for (const DuziveProcessManager::Step& step : DuziveProcessManager::standardSteps()) {
        ran << step.name;
        if (step.name == "interactive shells")
            step.run(*manager);
        if (step.name == "registered children")
            break;
    }
    EXPECT_TRUE(ran.contains("interactive shells"));
    EXPECT_FALSE(session.isHeld());
    EXPECT_TRUE(registered().isEmpty());
    EXPECT_TRUE(processEventsUntil([&] { return !processGroupHasLiveMember(group); }));
}

TEST_P(ShellSessionTest, AFloodStaysWithinTheBoundAndTheEventLoopKeepsAnswering)
{
    ShellSession session(GetParam());
    int resets = 0;
    qint64 longest = 0;
    QObject::connect(&session, &ShellSession::outputReset, [&] {
        ++resets;
        longest = std::max<qint64>(longest, session.output().size());
    });
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(0);
    session.send(QStringLiteral("yes"));
    // Passing the bound several times, with the loop still running timers between.
    ASSERT_TRUE(processEventsUntil([&] { return resets >= 4 && ticks >= 4; }, std::chrono::seconds(60)));
    session.stop();
    EXPECT_LE(longest, ShellSession::kOutputKeep);
    EXPECT_LE(Text::length(session.output()), ShellSession::kOutputCap);
    EXPECT_TRUE(session.output().endsWith("y\n") || session.output().endsWith("y"));
}

INSTANTIATE_TEST_SUITE_P(Shells, ShellSessionTest, ::testing::ValuesIn(installedShells()),
                         [](const ::testing::TestParamInfo<QString>& info) {
                             return QFileInfo(info.param).fileName().toStdString();
                         });

TEST(ShellSessionStartTest, AMissingShellGivesOneFailureLinePerAttemptAndNoEcho)
{
    ShellSession session(QStringLiteral("/nonexistent/zsh"));
    EXPECT_EQ(session.output(), "DUZIVE terminal — zsh\n\n");
    session.send(QStringLiteral("ls"));
    ASSERT_TRUE(processEventsUntil([&] { return !session.isHeld(); }));
    session.send(QStringLiteral("ls"));
    ASSERT_TRUE(processEventsUntil([&] { return session.output().count("Failed to start shell: ") == 2; }));
    EXPECT_FALSE(session.isHeld());
    EXPECT_FALSE(session.output().contains("$ ls"));
    EXPECT_TRUE(session.output().contains("Failed to start shell: /nonexistent/zsh: No such file or directory\n"))
        << session.output().toStdString();
    // Stopping an idle session changes nothing.
    const QString before = session.output();
    session.stop();
    EXPECT_EQ(session.output(), before);
}

} // namespace
