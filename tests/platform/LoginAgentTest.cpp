/*
 * Checks how LoginAgent::install sets up a program to start at login, and how commands and paths
 * are quoted for the files it writes. FakeSystemctl stands in for the systemd manager: it records
 * the calls made, and can be told to fail a verb, to stay silent or to report another unit folder.
 * Its answer about the unit folder decides between a systemd unit and a desktop autostart entry,
 * and the tests compare the route, the calls and the files. The last test hands a generated unit
 * to the real systemd-analyze.
 */
#include "platform/LoginAgent.h"

#include "support/FakeSystemctl.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// Gives an empty text for a file that cannot be opened, so a file that was never written fails the
// content checks instead of stopping the test.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class LoginAgentTest : public TestHomeFixture {
protected:
    LoginAgent::Agent agent() const
    {
        LoginAgent::Agent a;
        a.name = QStringLiteral("com.example.agent");
        a.description = QStringLiteral("Example agent");
        a.command = {QStringLiteral("/usr/bin/python3"), testHome.path(QStringLiteral("poll.py"))};
        a.outputLog = testHome.path(QStringLiteral("agent.log"));
        a.errorLog = testHome.path(QStringLiteral("agent.err"));
        return a;
    }

    // Built after the fixture's base, whose testHome it needs, and before each test's body. It
    // reports this home's own unit folder, so install takes the systemd route unless a test
    // arranges otherwise.
    FakeSystemctl systemctl{testHome.path(QStringLiteral("bin")), LoginAgent::unitFolder()};
};

TEST_F(LoginAgentTest, AManagerGetsTheUnitStoppedReloadedEnabledAndRestarted)
{
    const QString unitFolder = testHome.configHome() + QStringLiteral("/systemd/user");
    ASSERT_FALSE(QDir(unitFolder).exists()) << "a fresh account has no unit folder";
    const LoginAgent::Outcome outcome = LoginAgent::install(agent(), nullptr);

    EXPECT_EQ(outcome.route, LoginAgent::Route::SystemdUnit);
    EXPECT_EQ(outcome.file, unitFolder + QStringLiteral("/com.example.agent.service"));
    EXPECT_EQ(outcome.loadStatus, 0);
    EXPECT_TRUE(outcome.restarted);
    // The order is part of the check. The folder is asked for first because the route depends on
    // it, and the reload comes before enable and restart so that the manager knows the new unit.
    // With --no-block the restart is only queued, and install does not wait for the program to
    // start.
    EXPECT_EQ(systemctl.calls(), (QStringList{"--user show --property=UnitPath --value",
                                              "--user stop com.example.agent.service", "--user daemon-reload",
                                              "--user enable com.example.agent.service",
                                              "--user --no-block restart com.example.agent.service"}));
    const QString unit = readText(outcome.file);
    EXPECT_TRUE(unit.contains(QStringLiteral("ExecStart=\"/usr/bin/python3\" \"") + testHome.path("poll.py") + "\"\n"));
    EXPECT_TRUE(unit.contains(QStringLiteral("\nRestart=always\n")));
    EXPECT_TRUE(unit.contains(QStringLiteral("\nStandardOutput=append:") + testHome.path("agent.log") + "\n"));
    EXPECT_TRUE(unit.contains(QStringLiteral("\nStandardError=append:") + testHome.path("agent.err") + "\n"));
    // default.target is what a user's manager starts at login, so enabling the unit ties the
    // program to it.
    EXPECT_TRUE(unit.endsWith(QStringLiteral("[Install]\nWantedBy=default.target\n")));
}

TEST_F(LoginAgentTest, AFailedEnableIsNotRestartedAndItsErrorsAreAppended)
{
    // A line already in the log shows whether the error text is added after it or replaces it.
    writeTestFile(testHome.path(QStringLiteral("agent.err")), "earlier\n");
    systemctl.failVerb(QStringLiteral("enable"), 1, QStringLiteral("Failed to enable unit: boom"));
    const LoginAgent::Outcome outcome = LoginAgent::install(agent(), nullptr);

    EXPECT_EQ(outcome.loadStatus, 1);
    EXPECT_FALSE(outcome.restarted);
    EXPECT_FALSE(systemctl.calls().join('\n').contains(QStringLiteral("restart")));
    EXPECT_EQ(readText(testHome.path(QStringLiteral("agent.err"))), QStringLiteral("earlier\nFailed to enable unit: boom\n"));

    // A failed reload decides even when the enable works.
    systemctl.failVerb(QStringLiteral("enable"), 0, QString());
    // Enable was just set back to succeed, so the status 4 can only come from the reload.
    systemctl.failVerb(QStringLiteral("daemon-reload"), 4, QStringLiteral("no reload"));
    EXPECT_EQ(LoginAgent::install(agent(), nullptr).loadStatus, 4);
}

TEST_F(LoginAgentTest, WithoutAManagerForThisHomeAnAutostartEntryIsWritten)
{
    struct Case {
        const char* name;
        bool managerAnswers;
        QString reportedFolder;
    };
    // In the second case a manager does answer, but it reads its units from another home and would
    // never see one written here. Both cases must end in an autostart entry.
    const Case cases[] = {
        {"no manager answers", false, LoginAgent::unitFolder()},
        {"a manager of another home", true, QStringLiteral("/home/someone/.config/systemd/user")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a folder of its own, bin-0 or bin-1, so the calls are recorded apart. The
        // fake lasts for one round; the install after the loop relies on the fixture's one
        // answering again.
        FakeSystemctl fake(testHome.path(QStringLiteral("bin-") + QString::number(int(c.managerAnswers))),
                           c.reportedFolder);
        fake.setManagerAnswers(c.managerAnswers);
        const LoginAgent::Outcome outcome = LoginAgent::install(agent(), nullptr);
        EXPECT_EQ(outcome.route, LoginAgent::Route::Autostart);
        EXPECT_EQ(outcome.file, testHome.configHome() + QStringLiteral("/autostart/com.example.agent.desktop"));
        EXPECT_EQ(fake.calls(), QStringList{"--user show --property=UnitPath --value"}) << "nothing else is asked";
        // No unit may be left beside the entry, or the program could be started by both.
        EXPECT_FALSE(QFile::exists(LoginAgent::unitPath(QStringLiteral("com.example.agent"))));
        const QString entry = readText(outcome.file);
        EXPECT_TRUE(entry.startsWith(QStringLiteral("[Desktop Entry]\nType=Application\n")));
        EXPECT_TRUE(entry.contains(QStringLiteral("\nExec=\"/usr/bin/python3\" \"") + testHome.path("poll.py") + "\"\n"));
    }

    // Once a manager serves this home the unit takes over, and the entry, which would
    // start a second copy at the next login, goes.
    LoginAgent::install(agent(), nullptr);
    EXPECT_TRUE(QFile::exists(LoginAgent::unitPath(QStringLiteral("com.example.agent"))));
    EXPECT_FALSE(QFile::exists(LoginAgent::autostartPath(QStringLiteral("com.example.agent"))));
}

TEST_F(LoginAgentTest, ALineBreakInACommandOrPathIsRefusedWithNothingWritten)
{
    LoginAgent::Agent broken = agent();
    // Unit files are read line by line, so the text after the break would become a directive of
    // its own, here a command run before the program.
    broken.command[1] = testHome.path(QStringLiteral("poll.py\nExecStartPre=/bin/rm -rf /tmp/x"));
    LoginAgent::Agent brokenLog = agent();
    // The same trick through a log path: the break would open a new section in the unit.
    brokenLog.errorLog += QStringLiteral("\n[Service]");
    for (const LoginAgent::Agent& a : {broken, brokenLog}) {
        const LoginAgent::Outcome outcome = LoginAgent::install(a, nullptr);
        EXPECT_EQ(outcome.route, LoginAgent::Route::Refused);
        EXPECT_FALSE(outcome.error.isEmpty());
    }
    // Not even the question about the unit folder was asked: the check comes before the choice of
    // a route.
    EXPECT_TRUE(systemctl.calls().isEmpty());
    EXPECT_FALSE(QDir(LoginAgent::unitFolder()).exists());
}

// The two formats escape differently, so each has its own function. For a desktop entry $HOME goes
// through two steps: quoting makes it \$HOME, and the string escape then makes it \\$HOME.
TEST(LoginAgentQuoting, UnitAndDesktopEntryWordsEscapeWhatTheirReadersInterpret)
{
    // In the argument, % becomes %%, $ becomes $$, and a quote or backslash gets a backslash
    // before it. The program's own path keeps its single $: "/opt/a $b/run" comes out with nothing
    // added but the quotes.
    EXPECT_EQ(LoginAgent::unitCommand({"/opt/a $b/run", "/x/it's \"q\" 5% $HOME\\n"}),
              QStringLiteral(R"("/opt/a $b/run" "/x/it's \"q\" 5%% $$HOME\\n")"));
    // A path given as a setting's value is not split into words, so its space stays unquoted and
    // only the per-cent sign is doubled.
    EXPECT_EQ(LoginAgent::unitPathValue(QStringLiteral("/x/100% done/a.log")), QStringLiteral("/x/100%% done/a.log"));
    // Quoted word escapes, then the desktop-entry string escape doubles every backslash.
    EXPECT_EQ(LoginAgent::execArgument(QStringLiteral("/x/it's \"q\" 5% $HOME`\\")),
              QStringLiteral(R"("/x/it's \\"q\\" 5%% \\$HOME\\`\\\\")"));
}

// systemd itself reads the program's path back: a path with a space, a per-cent sign, a
// dollar and non-ASCII letters must name the very file (quotes it refuses in a program's
// path whatever the escaping; the arguments may hold them).
TEST_F(LoginAgentTest, SystemdFindsTheProgramAtAPathWithSpacesAndNonAsciiLetters)
{
    const QString analyze = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
    if (analyze.isEmpty())
        GTEST_SKIP() << "systemd-analyze is not installed";
    const QString folder = testHome.path(QStringLiteral("Ünïcode 100% $x"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString program = folder + QStringLiteral("/run me");
    // A copy of a real executable, so the check can find a runnable program at the awkward path.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/true"), program));
    LoginAgent::Agent a = agent();
    a.command = {program, folder + QStringLiteral("/it's \"q\".py")};
    const QString unitFile = testHome.path(QStringLiteral("check.service"));
    ASSERT_TRUE(writeTestFile(unitFile, LoginAgent::unitText(a).toUtf8()));

    // A private runtime folder, open to its owner alone, lets the check in user mode run on a
    // machine without a login session.
    const QString runtime = testHome.path(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcess verify;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    verify.setProcessEnvironment(env);
    verify.start(analyze, {QStringLiteral("--user"), QStringLiteral("verify"), unitFile});
    // A limit of 60 s keeps a hanging tool from blocking the tests for good.
    ASSERT_TRUE(verify.waitForFinished(60000));
    EXPECT_EQ(verify.exitCode(), 0) << verify.readAllStandardError().toStdString();

    // The same unit naming a program that is not there fails, so the check means something.
    a.command[0] = folder + QStringLiteral("/missing");
    ASSERT_TRUE(writeTestFile(unitFile, LoginAgent::unitText(a).toUtf8()));
    verify.start(analyze, {QStringLiteral("--user"), QStringLiteral("verify"), unitFile});
    ASSERT_TRUE(verify.waitForFinished(60000));
    EXPECT_NE(verify.exitCode(), 0);
}

} // namespace
