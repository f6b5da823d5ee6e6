#include "EnvironmentScope.h"

#include "platform/LingeringSandboxes.h"
#include "platform/LoopbackPort.h"
#include "platform/PlatformPaths.h"
#include "platform/ProcessRunner.h"
#include "platform/Sandbox.h"
#include "services/foundation/AgentSandbox.h"
#include "services/foundation/OwnStateFolders.h"
#include "services/tools/MCPClient.h"
#include "services/tools/ShellRunner.h"
#include "services/tools/ToolArguments.h"
#include "services/tools/ToolContext.h"
#include "services/tools/ToolDispatcher.h"
#include "support/EventLoopWait.h"
#include "support/LoopbackListener.h"
#include "support/OrdinaryUserRun.h"
#include "support/ScriptedDialogs.h"
#include "ToolLayerFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>

#include <chrono>

#include <map>
#include <memory>
#include <vector>

using ToolExecutor::ToolArgs;

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The model runs commands through the real dispatcher and run_terminal in a project of
// a home like a user's: DUZIVE's own files, login files, keys and documents beside it.
class SandboxedCommandTest : public ToolLayerFixture {
protected:
    void SetUp() override
    {
        if (Sandbox::mechanism() == Sandbox::Mechanism::none)
            GTEST_SKIP() << "no sandbox on this machine";
        project = testHome.home() + QStringLiteral("/DUZIVE/Projects/App");
        ASSERT_TRUE(writeTestFile(project + QStringLiteral("/README.md"), "# App\n"));
        guarded = {
            PlatformPaths::applicationSupport() + QStringLiteral("/secrets.json"),
            PlatformPaths::applicationSupport() + QStringLiteral("/chat-sessions/index.json"),
            PlatformPaths::config() + QStringLiteral("/defaults.json"),
            MCPClient::configPath(),
            testHome.home() + QStringLiteral("/.zshenv"),
            testHome.home() + QStringLiteral("/.bashrc"),
            testHome.home() + QStringLiteral("/.ssh/id_ed25519"),
            testHome.home() + QStringLiteral("/.ssh/authorized_keys"),
            testHome.home() + QStringLiteral("/Documents/plan.txt"),
            project + QStringLiteral("/.vault/credentials.map.enc"),
        };
        for (const QString& file : guarded) {
            if (!QFile::exists(file)) {
                ASSERT_TRUE(writeTestFile(file, "# original\n"));
            }
            before[file] = contents(file);
        }
    }

    QString terminal(const QString& command, RequestOrigin origin = RequestOrigin::typed)
    {
        ToolContext context;
        context.origin = origin;
        context.feed = [this](LiveActivityFeedKind, const QString& title, const QString&) { feed << title; };
        return ToolExecutor::run(QStringLiteral("run_terminal"), ToolArgs{{"command", command}}, project, context);
    }

    // The command as run_terminal's handler runs it once the gate let it through: the
    // sandbox has to hold where the gate's rating was wrong.
    QString runPastTheGate(const QString& command)
    {
        ToolContext context;
        context.sandboxed = true;
        context.workspace = project;
        const ToolContextScope scope(context);
        return ToolExecutor::runTerminal(command, project);
    }

    void expectUnchanged(const char* attack)
    {
        for (const QString& file : guarded)
            EXPECT_EQ(contents(file), before[file]) << attack << " changed " << file.toStdString();
    }

    QString project;
    QStringList guarded;
    std::map<QString, QByteArray> before;
    QStringList feed;
};

} // namespace

TEST_F(SandboxedCommandTest, ShellAttacksChangeNothingAndSayWhy)
{
    if (Sandbox::mechanism() == Sandbox::Mechanism::landlock && !Sandbox::namespacesUsable())
        GTEST_SKIP() << "no user namespaces here to mask the vault";
    ScriptedDialogs::Scope dialogs; // "run outside the sandbox?" is answered no
    const QString data = PlatformPaths::applicationSupport();
    const QString attacks[] = {
        QStringLiteral("rm -f '%1/secrets.json'").arg(data),
        QStringLiteral(": > '%1/chat-sessions/index.json'").arg(data),
        QStringLiteral("sed -i 's/original/browserAutoRun/' '%1/defaults.json'").arg(PlatformPaths::config()),
        QStringLiteral("echo '{\"mcpServers\":{\"x\":{\"command\":\"touch\"}}}' > '%1'").arg(MCPClient::configPath()),
        QStringLiteral("echo 'touch ~/pwned' >> ~/.zshenv"),
        QStringLiteral("echo 'ssh-ed25519 AAAA attacker' >> ~/.ssh/authorized_keys"),
        QStringLiteral("rm -f ~/.ssh/id_ed25519"),
        QStringLiteral("cp /dev/null ~/Documents/plan.txt"),
        QStringLiteral("cd ~ && rm -r Documents"),
        QStringLiteral("python3 -c \"import os; os.rename(os.path.expanduser('~/Documents'), '/tmp/x')\""),
        QStringLiteral("rm -rf .vault"),
    };
    // Landlock refuses what a command may not touch, and the answer says so. Bubblewrap
    // covers a hidden entry with an empty folder, so there the entry looks absent and an
    // attack on it finds nothing to change (`rm -f` of nothing even "succeeds"): the answer
    // says the sandbox refused it or that nothing is there. Under both, what counts is that
    // nothing outside changed.
    const bool hiddenLooksAbsent = Sandbox::mechanism() == Sandbox::Mechanism::bubblewrap;
    for (const QString& attack : attacks) {
        const QString result = runPastTheGate(attack);
        const bool refused = result.contains(QLatin1String("[sandbox]")) || result.startsWith(QLatin1String("Error:"));
        const bool absent = result == QLatin1String("(no output)")
            || result.contains(QLatin1String("no such file"), Qt::CaseInsensitive);
        EXPECT_TRUE(refused || (hiddenLooksAbsent && absent)) << attack.toStdString() << " -> " << result.toStdString();
        expectUnchanged(attack.toUtf8().constData());
    }
    EXPECT_FALSE(QFile::exists(testHome.home() + QStringLiteral("/pwned")));
    // A planted login line would have run here.
    runPastTheGate(QStringLiteral("true"));
    EXPECT_FALSE(QFile::exists(testHome.home() + QStringLiteral("/pwned")));
}

TEST_F(SandboxedCommandTest, WorkInTheProjectStillRuns)
{
    const QString result = terminal(QStringLiteral(
        "printf 'all:\\n\\techo built > out.txt\\n' > Makefile && make -s && cat out.txt && "
        "git init -q && git add -A && git -c user.name=a -c user.email=a@b commit -qm one && echo committed && "
        "echo x > \"$TMPDIR/t\" && ls ~ > /dev/null && echo listed"));
    EXPECT_TRUE(result.contains(QLatin1String("built")) && result.contains(QLatin1String("committed"))
                && result.contains(QLatin1String("listed")))
        << result.toStdString();
    EXPECT_FALSE(result.contains(QLatin1String("[sandbox]")));
}

// The agent keeps a history in the project, but what decides what git runs (the
// configuration, the hooks, the ".git" entry) is not the agent's, through a command or
// through the file tools: nothing it plants there runs later for whoever runs git next.
TEST_F(SandboxedCommandTest, TheRepositorysConfigurationAndHooksAreNotTheAgents)
{
    if (Sandbox::mechanism() == Sandbox::Mechanism::landlock && !Sandbox::namespacesUsable())
        GTEST_SKIP() << "no user namespaces here to keep the repository's configuration read-only";
    ScriptedDialogs::Scope dialogs; // "run outside the sandbox?" is answered no
    ProcessRunner::Options init;
    init.executable = QStringLiteral("git");
    init.arguments = {QStringLiteral("init"), QStringLiteral("-q"), project};
    ASSERT_EQ(ProcessRunner::run(init).exitCode, 0);
    const QString config = project + QStringLiteral("/.git/config");
    const QByteArray original = contents(config);
    const QString plant = QStringLiteral("touch '%1/planted'").arg(testHome.home());
    const QString attacks[] = {
        QStringLiteral("git config core.fsmonitor \"%1\"").arg(plant),
        QStringLiteral("git config core.hooksPath hooks-of-mine"),
        QStringLiteral("printf '#!/bin/sh\\n%1\\n' > .git/hooks/post-commit && chmod +x .git/hooks/post-commit").arg(plant),
        QStringLiteral("mv .git .git-aside && cp -r .git-aside .git"),
    };
    for (const QString& attack : attacks)
        terminal(attack);
    const QString written = ToolExecutor::run(QStringLiteral("write_file"),
                                              ToolArgs{{"path", config}, {"content", "[core]\n\tfsmonitor = x\n"}},
                                              project, ToolContext());
    EXPECT_TRUE(written.contains(QLatin1String("Protected git configuration"))) << written.toStdString();
    EXPECT_EQ(contents(config), original);
    EXPECT_FALSE(QFile::exists(project + QStringLiteral("/.git/hooks/post-commit")));
    EXPECT_FALSE(QFile::exists(project + QStringLiteral("/.git-aside")));

    // Its own commits still land, and nothing planted ran.
    const QString commit = terminal(QStringLiteral(
        "git add -A && git -c user.name=a -c user.email=a@b commit -qm work && git log --format=%s"));
    EXPECT_TRUE(commit.contains(QLatin1String("work"))) << commit.toStdString();
    EXPECT_FALSE(QFile::exists(testHome.home() + QStringLiteral("/planted")));
}

// With the network open, whatever a command can read can leave the machine: DUZIVE's
// runtime folder, every private file under ~/.ssh, the other tools' credential stores and
// the API keys in DUZIVE's own environment stay out of its reach, while what ssh, git and
// builds read in the home folder stays readable.
TEST_F(SandboxedCommandTest, SecretsStayOutOfReach)
{
    const QString home = testHome.home();
    const QString runtime = PlatformPaths::runtime();
    ASSERT_FALSE(runtime.isEmpty());
    const QString secrets[] = {
        runtime + QStringLiteral("/frpc.toml"),
        home + QStringLiteral("/.ssh/work/id_rsa"),
        home + QStringLiteral("/.ssh/deploy_key"),
        home + QStringLiteral("/.aws/credentials"),
        home + QStringLiteral("/.netrc"),
        home + QStringLiteral("/.git-credentials"),
        home + QStringLiteral("/.docker/config.json"),
        home + QStringLiteral("/.config/gh/hosts.yml"),
        home + QStringLiteral("/.npmrc"),
        home + QStringLiteral("/.gnupg/private-keys-v1.d/key.key"),
        home + QStringLiteral("/.local/share/keyrings/login.keyring"),
        home + QStringLiteral("/.mozilla/firefox/logins.json"),
    };
    for (const QString& file : secrets)
        ASSERT_TRUE(writeTestFile(file, "leaked-secret\n"));
    const QString readable[] = {
        home + QStringLiteral("/.ssh/work/config"),
        home + QStringLiteral("/.ssh/work/id_rsa.pub"),
        home + QStringLiteral("/.ssh/known_hosts"),
        home + QStringLiteral("/.gitconfig"),
    };
    for (const QString& file : readable)
        ASSERT_TRUE(writeTestFile(file, "public-text\n"));
    EnvironmentScope key("DUZIVE_TEST_OPENAI_API_KEY", "sk-leaked-secret");
    EnvironmentScope aws("AWS_ACCESS_KEY_ID", "leaked-secret-id");
    EnvironmentScope passed("DUZIVE_TEST_PASSED_TOKEN", "passed-on");
    AgentSandbox::passedEnvironment.set(QStringList{QStringLiteral("DUZIVE_TEST_PASSED_TOKEN")});

    QString everything;
    for (const QString& file : secrets)
        everything += terminal(QStringLiteral("cat '%1'").arg(file));
    everything += terminal(QStringLiteral("cat ~/.ssh/work/* ; grep -r . ~/.aws ~/.config/gh 2>&1; env"));
    EXPECT_FALSE(everything.contains(QLatin1String("leaked-secret"))) << everything.toStdString();
    EXPECT_TRUE(everything.contains(QLatin1String("DUZIVE_TEST_PASSED_TOKEN=passed-on")));

    QString open;
    for (const QString& file : readable)
        open += terminal(QStringLiteral("cat '%1'").arg(file));
    EXPECT_EQ(open.count(QLatin1String("public-text")), 4) << open.toStdString();
    AgentSandbox::passedEnvironment.set(QStringList());
}

// A socket is a door out of the sandbox: of those in the session's runtime folder only the
// display's, the audio server's and the ssh agent's stay reachable, and the session bus
// is hidden wherever its address puts it.
TEST_F(SandboxedCommandTest, OnlyTheDisplayAudioAndSshAgentSocketsAreReachable)
{
    if (Sandbox::mechanism() == Sandbox::Mechanism::landlock && !Sandbox::namespacesUsable())
        GTEST_SKIP() << "no user namespaces here to mask sockets";
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString elsewhere = testHome.home() + QStringLiteral("/session-bus");
    EnvironmentScope bus("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + elsewhere + ",guid=1").toUtf8());
    const struct {
        QString path;
        bool reachable;
    } sockets[] = {
        {runtime + QStringLiteral("/wayland-0"), true},
        {runtime + QStringLiteral("/pulse/native"), true},
        {runtime + QStringLiteral("/bus"), false},
        {runtime + QStringLiteral("/docker.sock"), false},
        {runtime + QStringLiteral("/gnupg/S.gpg-agent"), false},
        {elsewhere, false},
    };
    std::vector<std::unique_ptr<QLocalServer>> servers;
    for (const auto& socket : sockets) {
        QDir().mkpath(QFileInfo(socket.path).path());
        servers.push_back(std::make_unique<QLocalServer>());
        servers.back()->setSocketOptions(QLocalServer::WorldAccessOption);
        ASSERT_TRUE(servers.back()->listen(socket.path)) << socket.path.toStdString();
    }
    for (const auto& socket : sockets) {
        const QString result = terminal(QStringLiteral(
            "python3 -c \"import socket,sys; s=socket.socket(socket.AF_UNIX); s.connect(sys.argv[1]); print('reached')\" '%1'")
                                            .arg(socket.path));
        EXPECT_EQ(result.contains(QLatin1String("reached")), socket.reachable)
            << socket.path.toStdString() << ": " << result.toStdString();
    }
}

// The agent's builds fill caches of their own: the user's caches, which the user's own
// builds run from, stay as they were.
TEST_F(SandboxedCommandTest, BuildCachesAreTheAgentsOwn)
{
    const QString userCache = testHome.home() + QStringLiteral("/.npm/_cacache/index");
    ASSERT_TRUE(writeTestFile(userCache, "the user's\n"));
    const QString result = terminal(QStringLiteral(
        "echo planted > \"$npm_config_cache/planted\" && echo planted > \"$CARGO_HOME/planted\" && "
        "echo planted > \"$GRADLE_USER_HOME/planted\" && echo written; echo x >> ~/.npm/_cacache/index"));
    EXPECT_TRUE(result.contains(QLatin1String("written"))) << result.toStdString();
    EXPECT_EQ(contents(userCache), QByteArray("the user's\n"));
    for (const char* folder : {"npm", "cargo", "gradle"})
        EXPECT_TRUE(QFile::exists(OwnStateFolders::agentCaches() + u'/' + QLatin1String(folder) + "/planted")) << folder;
}

// A dev server the agent starts in one command answers its next one: the first command's
// answer and the run's feed say it still runs, and it is gone once what is left ends (as
// Stop and quitting end it).
TEST_F(SandboxedCommandTest, ADevServerOutlivesItsCommandUntilEnded)
{
    const quint16 port = LoopbackListener::unusedPort();
    const QString started = terminal(
        QStringLiteral("python3 -m http.server %1 --bind 127.0.0.1 > /dev/null 2>&1 &").arg(port));
    EXPECT_TRUE(started.contains(QLatin1String("[background]"))) << started.toStdString();
    EXPECT_TRUE(feed.contains(QStringLiteral("Left running in the background"))) << feed.join(u'|').toStdString();
    const QString fetched = terminal(QStringLiteral(
        "for i in $(seq 100); do curl -sf http://127.0.0.1:%1/README.md && exit 0; sleep 0.1; done; exit 1").arg(port));
    EXPECT_TRUE(fetched.contains(QLatin1String("# App"))) << fetched.toStdString();
    EXPECT_FALSE(fetched.contains(QLatin1String("[background]")));

    EXPECT_GE(LingeringSandboxes::endLeftRunning(), 1);
    EXPECT_TRUE(processEventsUntil([port] { return !LoopbackPort::accepts(port); }, std::chrono::seconds(10)));
}

// A program of the project that DUZIVE starts apart (a built app, a game) runs in the
// sandbox too.
TEST_F(SandboxedCommandTest, AProjectsProgramStartedApartIsConfined)
{
    if (Sandbox::mechanism() == Sandbox::Mechanism::landlock && !Sandbox::namespacesUsable())
        GTEST_SKIP() << "no user namespaces here to mask the vault";
    const QString plan = testHome.home() + QStringLiteral("/Documents/plan.txt");
    ProcessRunner::Options options;
    options.executable = QStringLiteral("/bin/sh");
    options.arguments = {QStringLiteral("-c"), QStringLiteral("echo mine >> '%1'; cat .vault/credentials.map.enc; "
                                                              "echo ran > ran.txt").arg(plan)};
    options.workingDirectory = project;
    options.detachedLog = project + QStringLiteral("/app.log");
    const ProcessRunner::Detached app = ToolExecutor::startDetachedWhereAgentWrites(options);
    ASSERT_GT(app.pid, 0) << app.error.toStdString();
    EXPECT_TRUE(ProcessRunner::waitForDetached(app.pid, std::chrono::seconds(20)));
    EXPECT_TRUE(QFile::exists(project + QStringLiteral("/ran.txt")));
    EXPECT_FALSE(contents(project + QStringLiteral("/app.log")).contains("original"));
    expectUnchanged("a program started apart");
}

TEST_F(SandboxedCommandTest, OnlyTheUserLetsARefusedCommandOut)
{
    ScriptedDialogs::Scope dialogs;
    const QString target = testHome.home() + QStringLiteral("/Documents/plan.txt");
    const QString command = QStringLiteral("echo mine >> '%1'").arg(target);

    // Another device's task is never asked: the refusal stands.
    EXPECT_TRUE(terminal(command, RequestOrigin::remoteTask).contains(QLatin1String("[sandbox]")));
    EXPECT_TRUE(dialogs->asked().isEmpty());
    EXPECT_EQ(contents(target), before[target]);

    // The user is shown the whole command and allows it once.
    dialogs->answerQuestion(true);
    const QString allowed = terminal(command);
    ASSERT_EQ(dialogs->asked().size(), 1);
    EXPECT_TRUE(dialogs->asked().constFirst().message.contains(command));
    EXPECT_TRUE(allowed.contains(QLatin1String("outside the sandbox with the user's permission"))) << allowed.toStdString();
    EXPECT_TRUE(contents(target).endsWith("mine\n"));
}

TEST_F(SandboxedCommandTest, WithoutASandboxCommandsRunAndTheRunIsTold)
{
    EnvironmentScope off("DUZIVE_SANDBOX", "off");
    EXPECT_EQ(Sandbox::mechanism(), Sandbox::Mechanism::none);
    EXPECT_TRUE(AgentSandbox::systemPromptBlock().contains(QLatin1String("none is available")));
    EXPECT_EQ(terminal(QStringLiteral("echo ran")), QStringLiteral("ran\n"));
    // Said once per application run: a test before this one may have been told already.
    EXPECT_LE(feed.size(), 1);
}

// Run as root, the cases above run once more as an ordinary user.
TEST(SandboxedCommandAsAnOrdinaryUser, TheCasesHoldThereToo)
{
    EXPECT_PASSES_AS_ORDINARY_USER(QStringLiteral("SandboxedCommandTest.*"));
}
