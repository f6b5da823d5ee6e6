#include "support/TestHome.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <csignal>

// SIGTERM from the system (a logout, a service manager) ends the running program through
// its orderly shutdown, without a dialog, and with a clean status.
TEST(TerminationSignalTest, SigtermEndsTheRunningProgramCleanly)
{
    TestHome home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("DUZIVE_SKIP_INSTALL_GATE"), QStringLiteral("1"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/../duzive"));
    program.setStandardInputFile(QProcess::nullDevice());
    program.start();
    ASSERT_TRUE(program.waitForStarted(10000));
    // Long enough for the window and its start-up wiring to be up.
    QThread::sleep(3);
    ASSERT_EQ(program.state(), QProcess::Running) << program.readAllStandardError().toStdString();

    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);

    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}
