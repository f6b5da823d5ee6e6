#include "platform/LingeringSandboxes.h"
#include "platform/PlatformPaths.h"
#include "platform/Sandbox.h"
#include "services/cloud/StudioFrpClient.h"
#include "services/foundation/AgentSandbox.h"
#include "services/tools/ShellRunner.h"
#include "services/tools/ToolArguments.h"
#include "services/tools/ToolContext.h"
#include "services/tools/ToolDispatcher.h"
#include "services/workspace/ProjectVault.h"
#include "support/EventLoopWait.h"
#include "support/OrdinaryUserRun.h"
#include "ToolLayerFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>

#include <unistd.h>

using ToolExecutor::ToolArgs;

namespace {

QByteArray secretFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool makeHardLink(const QString& from, const QString& to)
{
    QDir().mkpath(QFileInfo(to).path());
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Secrets reached another way than by the path the rules name: another name of the same
// file, a file DUZIVE reads from the home folder, a vault made while a command runs. The
// model runs its commands through run_terminal in a project of a home like a user's.
class SandboxedSecretsTest : public ToolLayerFixture {
protected:
    void SetUp() override
    {
        if (Sandbox::mechanism() == Sandbox::Mechanism::none)
            GTEST_SKIP() << "no sandbox on this machine";
        if (Sandbox::mechanism() == Sandbox::Mechanism::landlock && !Sandbox::namespacesUsable())
            GTEST_SKIP() << "no user namespaces here to mask what lies in the project";
        project = testHome.home() + QStringLiteral("/DUZIVE/Projects/App");
        ASSERT_TRUE(writeTestFile(project + QStringLiteral("/README.md"), "# App\n"));
    }

    QString terminal(const QString& command)
    {
        return ToolExecutor::run(QStringLiteral("run_terminal"), ToolArgs{{"command", command}}, project, ToolContext());
    }

    QString project;
};

} // namespace

// A backup made with `cp -al` names the key and DUZIVE's secrets a second time; so may a
// link the user once made inside the project. Each is as hidden as the file it names,
// while the rest of the backup stays readable.
TEST_F(SandboxedSecretsTest, AHardLinkOfASecretIsAsHiddenAsTheSecret)
{
    const QString home = testHome.home();
    const QString key = home + QStringLiteral("/.ssh/id_ed25519");
    const QString secrets = PlatformPaths::applicationSupport() + QStringLiteral("/secrets.json");
    ASSERT_TRUE(writeTestFile(key, "leaked-key\n"));
    ASSERT_TRUE(writeTestFile(secrets, "{\"leaked-secret\":1}\n"));
    ASSERT_TRUE(writeTestFile(home + QStringLiteral("/Backups/snap/notes.txt"), "public-text\n"));
    const QString links[] = {
        home + QStringLiteral("/Backups/snap/.ssh/id_ed25519"),
        home + QStringLiteral("/Backups/snap/.local/share/DUZIVE/secrets.json"),
        project + QStringLiteral("/keys/deploy"),
    };
    ASSERT_TRUE(makeHardLink(key, links[0]));
    ASSERT_TRUE(makeHardLink(secrets, links[1]));
    ASSERT_TRUE(makeHardLink(key, links[2]));

    QString read;
    for (const QString& link : links)
        read += terminal(QStringLiteral("cat '%1'").arg(link));
    EXPECT_FALSE(read.contains(QLatin1String("leaked"))) << read.toStdString();
    EXPECT_TRUE(terminal(QStringLiteral("cat ~/Backups/snap/notes.txt")).contains(QLatin1String("public-text")));
    // The file tools read the same table.
    const QStringList hidden = AgentSandbox::hiddenEntries();
    for (const QString& link : links)
        EXPECT_TRUE(hidden.contains(link)) << link.toStdString();
}

TEST_F(SandboxedSecretsTest, TheTunnelsRelayTokenIsHidden)
{
    ASSERT_TRUE(writeTestFile(StudioFrpClient::tokenFilePath(), "leaked-token\n"));
    const QString read = terminal(QStringLiteral("cat '%1'; cat ~/.duzive_ops/*").arg(StudioFrpClient::tokenFilePath()));
    EXPECT_FALSE(read.contains(QLatin1String("leaked-token"))) << read.toStdString();
}

// A dev server or a watcher the agent left running started before the user made the
// project's vault: what the vault holds is out of its reach all the same.
TEST_F(SandboxedSecretsTest, AVaultMadeAfterABackgroundJobStartedIsOutOfItsReach)
{
    const QString vault = project + QStringLiteral("/.vault");
    ASSERT_FALSE(QFileInfo::exists(vault));
    const QString started = terminal(QStringLiteral(
        "(while [ ! -e go ]; do sleep 0.02; done; cat .vault/credentials.map.enc .vault/notes.txt > seen 2>/dev/null;"
        " echo done > finished) > /dev/null 2>&1 &"));
    ASSERT_TRUE(started.contains(QLatin1String("[background]"))) << started.toStdString();

    VaultEntry entry;
    entry.id = QStringLiteral("1");
    entry.name = QStringLiteral("Server");
    entry.secret = QStringLiteral("vault-secret");
    entry.updatedAt = QDateTime::currentDateTimeUtc();
    ASSERT_TRUE(ProjectVault::upsert(entry, project));
    ASSERT_TRUE(writeTestFile(vault + QStringLiteral("/notes.txt"), "vault-secret\n"));
    const QByteArray sealed = secretFileBytes(ProjectVault::encryptedMapPath(project));
    ASSERT_FALSE(sealed.isEmpty());
    ASSERT_TRUE(writeTestFile(project + QStringLiteral("/go"), ""));

    EXPECT_TRUE(processEventsUntil([this] { return QFileInfo::exists(project + QStringLiteral("/finished")); },
                                   std::chrono::seconds(30)));
    const QByteArray seen = secretFileBytes(project + QStringLiteral("/seen"));
    EXPECT_FALSE(seen.contains(sealed)) << "the job read the sealed vault";
    EXPECT_FALSE(seen.contains("vault-secret")) << seen.toStdString();
    LingeringSandboxes::endLeftRunning();
}

// Run as root, the cases above run once more as an ordinary user.
TEST(SandboxedSecretsAsAnOrdinaryUser, TheCasesHoldThereToo)
{
    EXPECT_PASSES_AS_ORDINARY_USER(QStringLiteral("SandboxedSecretsTest.*"));
}
