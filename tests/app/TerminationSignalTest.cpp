#include "support/EventLoopWait.h"
#include "support/TestHome.h"

#include <QCoreApplication>
#include <QProcess>

#include <QFile>

#include <csignal>

namespace {

// Whether the process has a handler for the signal: the caught-signals mask of
// /proc/<pid>/status ("SigCgt:", hexadecimal, bit n-1 for signal n).
bool catchesSignal(qint64 pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1U;
    }
    return false;
}

} // namespace

// SIGTERM from the system (a logout, a service manager) ends the running program through
// its orderly shutdown, without a dialog, and with a clean status.
TEST(TerminationSignalTest, SigtermEndsTheRunningProgramCleanly)
{
    TestHome home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("DUZIVE_SKIP_INSTALL_GATE"), QStringLiteral("1"));
    // Stopped just after start-up, the program exits with the launch update check still in
    // flight: the frames of the coroutines awaiting it are held at exit, which the sanitized
    // build's leak check would otherwise turn into the exit status this test reads.
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) + QStringLiteral("detect_leaks=0"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/../duzive"));
    program.setStandardInputFile(QProcess::nullDevice());
    program.start();
    ASSERT_TRUE(program.waitForStarted(10000));
    // The program writes its defaults from a timer, which fires only once its event loop
    // runs: the window and its start-up wiring are up by then. On a loaded machine also
    // until the program catches SIGTERM (before that the signal would simply kill it).
    ASSERT_TRUE(processEventsUntil([&home] { return QFile::exists(home.defaultsFile()); }, std::chrono::seconds(30)));
    ASSERT_TRUE(processEventsUntil([&program] { return catchesSignal(program.processId(), SIGTERM); },
                                   std::chrono::seconds(30)));
    ASSERT_EQ(program.state(), QProcess::Running) << program.readAllStandardError().toStdString();

    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);

    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().right(3000).toStdString();
}
