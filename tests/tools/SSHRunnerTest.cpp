#include "EnvironmentScope.h"
#include "LocalSshAccount.h"
#include "LocalSshServer.h"
#include "TerminalEventRecorder.h"

#include "platform/PlatformPaths.h"
#include "services/remote/SSHRunner.h"
#include "support/FakeSshCredentialSource.h"
#include "support/ScopedService.h"
#include "ToolLayerFixture.h"

#include <QDir>
#include <QFile>
#include <unistd.h>

namespace {

class SSHRunnerTest : public ToolLayerFixture {
protected:
    void SetUp() override
    {
        // A start error fails the test for root, who is expected to be able to run sshd, but only
        // skips it for an ordinary user.
        if (!server.startError().isEmpty()) {
            if (::getuid() == 0)
                FAIL() << server.startError().toStdString();
            GTEST_SKIP() << "sshd needs root here: " << server.startError().toStdString();
        }
    }

    QString knownHosts() const { return testHome.home() + QStringLiteral("/.ssh/known_hosts"); }

    LocalSshServer server;
    // Must stay below server: members are built in declaration order, and binFolder() is called on
    // the finished server object.
    EnvironmentScope path{"PATH", EnvironmentScope::pathWith(server.binFolder())};
};

} // namespace

TEST_F(SSHRunnerTest, KeyLoginRunsCommandWithQuotesAndRecordsHostKey)
{
    // The command prints "a  b it's" and a newline, then the runner appends a newline and "[exit
    // 3]", which gives the blank line in between. The two spaces survive only if the quotes reach
    // the remote shell intact.
    const QString result = ToolExecutor::sshRunResolved(QStringLiteral("127.0.0.1"), LocalSshServer::currentUser(),
                                                        QStringLiteral("echo 'a  b' \"it's\"; exit 3"),
                                                        server.clientKey(), QString()).text;
    // The first contact records the host key (ssh says so on its error output).
    EXPECT_TRUE(result.endsWith(QStringLiteral("a  b it's\n\n[exit 3]"))) << result.toStdString();
    EXPECT_TRUE(result.contains(QStringLiteral("Permanently added"))) << result.toStdString();
    // By now the host key is on record, so ssh prints no notice and the whole text can be compared
    // instead of just its end.
    EXPECT_EQ(ToolExecutor::sshRunResolved(QStringLiteral("127.0.0.1"), LocalSshServer::currentUser(),
                                           QStringLiteral("echo 'a  b' \"it's\"; exit 3"), server.clientKey(), QString()).text,
              QStringLiteral("a  b it's\n\n[exit 3]"));

    QFile file(knownHosts());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains(server.knownHostsName().toUtf8()));
}

TEST_F(SSHRunnerTest, ChangedHostKeyIsRefused)
{
    QDir().mkpath(testHome.home() + QStringLiteral("/.ssh"));
    QFile file(knownHosts());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The entry carries the server's real name with another key. The name has to match, because a
    // host without an entry would count as a first contact and its key would simply be recorded.
    file.write((server.knownHostsName() + QLatin1Char(' ') + server.otherHostKeyLine() + QLatin1Char('\n')).toUtf8());
    file.close();

    const QString result = ToolExecutor::sshRunResolved(QStringLiteral("127.0.0.1"), LocalSshServer::currentUser(),
                                                        QStringLiteral("touch /tmp/should-not-run"), server.clientKey(), QString()).text;
    EXPECT_TRUE(result.startsWith(QStringLiteral("Error: host key verification failed for 127.0.0.1"))) << result.toStdString();
    // 255 is the status ssh uses for its own errors, as opposed to the exit code of a remote
    // command.
    EXPECT_TRUE(result.endsWith(QStringLiteral("\n[exit 255]"))) << result.toStdString();
}

TEST_F(SSHRunnerTest, PasswordLoginThroughSshpassKeepsPasswordOutOfEverything)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "creating a local user with a password needs root";
    // Keeps the account for the whole test, since the login with the wrong password further down
    // needs it too.
    const LocalSshAccount user(testHome.path(QStringLiteral("remote-home")));
    ASSERT_TRUE(user.ok());

    TerminalEventRecorder recorder;
    // $(id -un) has to be expanded by the remote shell. Expanded on this side it would give root's
    // name, as the test runs as root, and the comparison with user.name() would fail.
    const QString result = ToolExecutor::sshRunResolved(QStringLiteral("127.0.0.1"), user.name(),
                                                        QStringLiteral("echo \"it's $(id -un)\""), QString(), user.password()).text;
    EXPECT_TRUE(result.endsWith(QStringLiteral("it's ") + user.name() + QLatin1Char('\n'))) << result.toStdString();

    const auto events = recorder.events();
    // An assertion rather than an expectation, because first() may not be called on an empty list.
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.first().kind, TerminalStreamEvent::Kind::BeginCommand);
    EXPECT_TRUE(events.first().command.contains(QStringLiteral("sshpass")));
    // Both fields are searched in each event: the password could show up in the announced command
    // line as well as in the streamed output.
    for (const auto& event : events) {
        EXPECT_FALSE(event.command.contains(user.password()));
        EXPECT_FALSE(event.text.contains(user.password()));
    }

    // A wrong password is ssh's own failure, not a success.
    const QString refused = ToolExecutor::sshRunResolved(QStringLiteral("127.0.0.1"), user.name(),
                                                         QStringLiteral("true"), QString(), QStringLiteral("wrong")).text;
    EXPECT_NE(refused, QStringLiteral("(no output)"));
    EXPECT_TRUE(refused.contains(QStringLiteral("[exit"))) << refused.toStdString();
}

TEST_F(SSHRunnerTest, ProfileAliasCompletesUserAndKey)
{
    QDir().mkpath(PlatformPaths::applicationSupport());
    QFile profiles(PlatformPaths::applicationSupport() + QStringLiteral("/host_profiles.json"));
    ASSERT_TRUE(profiles.open(QIODevice::WriteOnly));
    // The two-argument arg() fills %1 and %2 in one pass, so a percent sign in the user name or
    // the key path is not taken for another placeholder.
    profiles.write(QStringLiteral(R"({"Box": {"user": "%1", "auth": "key", "identity_file": "%2", "resolve_host": "127.0.0.1"}})")
                       .arg(LocalSshServer::currentUser(), server.clientKey())
                       .toUtf8());
    profiles.close();

    const QString result = ToolExecutor::sshRun(QStringLiteral("box"), QStringLiteral("my-ssh-key"),
                                                QStringLiteral("echo via-profile"), QString(), std::nullopt).text;
    EXPECT_TRUE(result.endsWith(QStringLiteral("via-profile\n"))) << result.toStdString();
}

// Uses no fixture, as the values have to be turned down on their form alone. A leading dash would
// be read as an option, a blank or an empty host gives no usable name, and an @ in the user would
// add a second one to user@host.
TEST(SSHRunnerValidation, RefusesHostsAndUsersThatSshWouldReadAsOptions)
{
    struct Case {
        const char* host;
        const char* user;
    };
    const Case cases[] = {
        {"-oProxyCommand=touch /tmp/x", "me"},
        {"host name", "me"},
        {"", "me"},
        {"example.org", "-oProxyCommand=x"},
        {"example.org", "me@other"},
        {"example.org", "a b"},
    };
    for (const auto& c : cases) {
        const ToolResult result = ToolExecutor::sshRunResolved(QString::fromUtf8(c.host), QString::fromUtf8(c.user),
                                                               QStringLiteral("true"), QString(), QString());
        EXPECT_TRUE(result.text.startsWith(QStringLiteral("Error: invalid SSH "))) << c.host << " / " << c.user;
        EXPECT_FALSE(result.ok) << c.host << " / " << c.user;
    }
}

namespace {

// "ssh" and "sshpass" stand-ins on PATH that print what they were given.
class SshCompletionTest : public ToolLayerFixture {
protected:
    SshCompletionTest()
    {
        QDir().mkpath(bin());
        // "$*" joins the arguments with single spaces and shows no quoting, so the tests compare
        // plain words such as "uptime" here. The sshpass script also prints SSHPASS, which reveals
        // the password it was handed.
        writeTool(QStringLiteral("ssh"), "#!/bin/sh\necho \"ssh $*\"\n");
        writeTool(QStringLiteral("sshpass"), "#!/bin/sh\necho \"sshpass[$SSHPASS] $*\"\n");
        QDir().mkpath(PlatformPaths::applicationSupport());
        QFile secret(testHome.home() + QStringLiteral("/box.pw"));
        secret.open(QIODevice::WriteOnly);
        // The file ends in a newline, yet the tests expect "sshpass[profile-pw]", so reading it
        // has to strip the line end.
        secret.write("profile-pw\n");
        secret.close();
        QFile key(testHome.home() + QStringLiteral("/profile_key"));
        key.open(QIODevice::WriteOnly);
        key.close();
        QFile profiles(PlatformPaths::applicationSupport() + QStringLiteral("/host_profiles.json"));
        profiles.open(QIODevice::WriteOnly);
        // resolve_host differs from the profile's name, so the address in the echoed command tells
        // whether the profile was applied. The "~" paths have to be expanded to the test home.
        profiles.write(R"({"box.example.org": {"user": "puser", "auth": "password", "password_file": "~/box.pw",
                                               "identity_file": "~/profile_key", "resolve_host": "10.9.8.7"}})");
    }

    QString bin() const { return testHome.path(QStringLiteral("bin")); }
    void writeTool(const QString& name, const QByteArray& script)
    {
        QFile file(bin() + QLatin1Char('/') + name);
        file.open(QIODevice::WriteOnly);
        file.write(script);
        file.close();
        // Without the execute bit the script could not be started as a program from PATH.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Set before the constructor body creates the folder. That order works because PATH is
    // searched only when a program is looked up, and testHome, being in the base class, already
    // exists.
    EnvironmentScope path{"PATH", EnvironmentScope::pathWith(testHome.path(QStringLiteral("bin")))};
};

} // namespace

TEST_F(SshCompletionTest, ExplicitUserAndKeyNeverConsultProfiles)
{
    const QString key = testHome.home() + QStringLiteral("/own_key");
    // Opening for writing creates the empty file, and the temporary closes it at once. The file
    // has to exist for "-i" to appear in the command.
    QFile(key).open(QIODevice::WriteOnly);
    TerminalEventRecorder recorder;
    const QString result = ToolExecutor::sshRun(QStringLiteral("box.example.org"), QStringLiteral("me"), QStringLiteral("uptime"),
                                                key, std::nullopt).text;
    EXPECT_TRUE(result.startsWith(QStringLiteral("ssh ")));
    EXPECT_TRUE(result.contains(QStringLiteral("-i ") + key + QStringLiteral(" -- me@box.example.org uptime"))) << result.toStdString();
    // The key-based path announces its command like the password path.
    const auto events = recorder.events();
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.first().kind, TerminalStreamEvent::Kind::BeginCommand);
    EXPECT_TRUE(events.first().command.endsWith(QStringLiteral(" -- me@box.example.org 'uptime'")))
        << events.first().command.toStdString();
}

TEST_F(SshCompletionTest, DottedHostWithoutKeyTakesProfileKeyAndPassword)
{
    const QString result = ToolExecutor::sshRun(QStringLiteral("box.example.org"), QStringLiteral("me"), QStringLiteral("uptime"),
                                                QString(), std::nullopt).text;
    // "-e" makes sshpass take the password from the SSHPASS variable, which keeps it out of the
    // argument list.
    EXPECT_TRUE(result.startsWith(QStringLiteral("sshpass[profile-pw] -e "))) << result.toStdString();
    // The given user "me" is kept although the profile names "puser"; the address does come from
    // the profile.
    EXPECT_TRUE(result.endsWith(QStringLiteral("-- me@10.9.8.7 uptime\n"))) << result.toStdString();
    EXPECT_TRUE(result.contains(QStringLiteral("StrictHostKeyChecking=accept-new")));
}

TEST_F(SshCompletionTest, PlaceholderUserTakesProfileUserAndVaultPassword)
{
    auto vault = std::make_shared<FakeSshCredentialSource>();
    // The entry is keyed by host, user and "/p", so it is found only when sshRun gets that same
    // "/p" as its last argument, as both calls below do.
    vault->passwords.insert({QStringLiteral("plain"), QStringLiteral("vuser"), QStringLiteral("/p")}, QStringLiteral("vault-pw"));
    const ScopedService<SshCredentialSource> credentials(vault);
    // An explicit user with a key file: the vault password for (host, user).
    EXPECT_TRUE(ToolExecutor::sshRun(QStringLiteral("plain"), QStringLiteral("vuser"), QStringLiteral("id"), QStringLiteral("/nokey"),
                                     QStringLiteral("/p")).text
                    .startsWith(QStringLiteral("sshpass[vault-pw] ")));
    // "my-ssh-key" counts as no user: the profile's user, key and password win.
    const QString viaProfile = ToolExecutor::sshRun(QStringLiteral("BOX.example.org"), QStringLiteral("my-ssh-key"),
                                                    QStringLiteral("id"), QString(), QStringLiteral("/p")).text;
    EXPECT_TRUE(viaProfile.startsWith(QStringLiteral("sshpass[profile-pw] "))) << viaProfile.toStdString();
    EXPECT_TRUE(viaProfile.endsWith(QStringLiteral("-- puser@10.9.8.7 id\n"))) << viaProfile.toStdString();
    // Without sshpass anywhere the password is not used: key or agent login instead.
    QFile::remove(bin() + QStringLiteral("/sshpass"));
    EnvironmentScope onlyBin("PATH", bin().toUtf8() + ":/bin");
    const QString keyLogin = ToolExecutor::sshRun(QStringLiteral("plain"), QStringLiteral("vuser"), QStringLiteral("id"),
                                                  QStringLiteral("/nokey"), QStringLiteral("/p")).text;
    if (QFile::exists(QStringLiteral("/usr/local/bin/sshpass")) || QFile::exists(QStringLiteral("/opt/homebrew/bin/sshpass")))
        GTEST_SKIP() << "an sshpass outside PATH is found by design";
    EXPECT_TRUE(keyLogin.startsWith(QStringLiteral("ssh -o "))) << keyLogin.toStdString();
    EXPECT_FALSE(keyLogin.contains(QStringLiteral("-i "))); // a missing key file is left out
}
