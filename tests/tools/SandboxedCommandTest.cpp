#include "EnvironmentScope.h"

#include "platform/PlatformPaths.h"
#include "platform/Sandbox.h"
#include "services/foundation/AgentSandbox.h"
#include "services/tools/MCPClient.h"
#include "services/tools/ShellRunner.h"
#include "services/tools/ToolArguments.h"
#include "services/tools/ToolContext.h"
#include "services/tools/ToolDispatcher.h"
#include "support/ScriptedDialogs.h"
#include "ToolLayerFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <map>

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
    for (const QString& attack : attacks) {
        const QString result = runPastTheGate(attack);
        EXPECT_TRUE(result.contains(QLatin1String("[sandbox]")) || result.startsWith(QLatin1String("Error:")))
            << attack.toStdString() << " -> " << result.toStdString();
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
