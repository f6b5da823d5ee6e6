#include "workspace/ProjectMemoryFixture.h"

#include "services/remote/SSHHostLogin.h"
#include "services/remote/SSHRunner.h"
#include "services/workspace/ProjectVault.h"
#include "services/workspace/VaultSshCredentialSource.h"
#include "services/workspace/VaultUpdater.h"
#include "support/ScopedService.h"
#include "tools/EnvironmentScope.h"
#include "tools/LocalSshAccount.h"
#include "tools/LocalSshServer.h"

#include <unistd.h>

namespace {

// The vault against a real sshd on 127.0.0.1 with a password account: the login check of
// a credential saved from chat, and "ssh_run" logging in with a stored password.
class VaultSshLoginTest : public ProjectMemoryFixture {
protected:
    void SetUp() override
    {
        ProjectMemoryFixture::SetUp();
        // Skipping in SetUp keeps the test body from running. It comes before the server check, so
        // a run without root is reported as skipped and not as a failed server start.
        if (::getuid() != 0)
            GTEST_SKIP() << "a local account with a password and sshd need root";
        ASSERT_TRUE(server.startError().isEmpty()) << server.startError().toStdString();
    }

    static VaultEntry sshEntry(const QString& host, const QString& user, const QString& secret)
    {
        return VaultEntry{QUuid::createUuid().toString(QUuid::WithoutBraces), QStringLiteral("SSH ") + user + "@" + host,
                          VaultCategory::sshKeys, host, user, secret, std::nullopt,
                          QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC)};
    }

    // Must stay declared before path, whose initialiser asks the server for its binary folder;
    // members are built in declaration order.
    LocalSshServer server;
    EnvironmentScope path{"PATH", EnvironmentScope::pathWith(server.binFolder())};
};

TEST_F(VaultSshLoginTest, ASaveFromChatChecksTheLoginAndSavesARefusedOneAnyway)
{
    const LocalSshAccount account(home.path(QStringLiteral("remote-home")), LocalSshAccount::Spelling::words);
    ASSERT_TRUE(account.ok());
    const ScopedService<SshLogin> login(std::make_shared<SSHHostLogin>());
    const QString target = account.name() + QStringLiteral("@127.0.0.1");

    const auto verified =
        VaultUpdater::processIfCredentialIntent("password is " + account.password() + " for " + target, root, true);
    ASSERT_TRUE(verified.has_value());
    EXPECT_EQ(verified->verified, std::optional<bool>(true));
    EXPECT_TRUE(verified->message.endsWith("\n✅ SSH login verified")) << verified->message.toStdString();
    // The reply is shown in the chat, so it must not repeat the password.
    EXPECT_FALSE(verified->message.contains(account.password()));
    // value(0) gives an empty entry when nothing was stored, so the check fails instead of reading
    // past the end of the list.
    EXPECT_TRUE(ProjectVault::loadEntries(root).value(0).notes.value_or(QString()).startsWith("SSH verified "));

    const auto refused = VaultUpdater::processIfCredentialIntent("password is wrong-pass for " + target, root, true);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->verified, std::optional<bool>(false));
    EXPECT_TRUE(refused->message.endsWith("\n⚠️ SSH verification failed — entry saved anyway"));
    // Same host and user: the refused password replaced the verified one, without a note.
    const QList<VaultEntry> stored = ProjectVault::loadEntries(root);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().secret, "wrong-pass");
    // The "SSH verified" note belonged to the old password; kept, it would vouch for one that was
    // just refused.
    EXPECT_EQ(stored.first().notes, std::nullopt);
}

TEST_F(VaultSshLoginTest, SshRunLogsInWithThePasswordStoredForExactlyThatHost)
{
    const LocalSshAccount account(home.path(QStringLiteral("remote-home")));
    ASSERT_TRUE(account.ok());
    const ScopedService<SshCredentialSource> vault(std::make_shared<VaultSshCredentialSource>());
    // A host whose name merely contains the one asked for comes first and must not be used.
    ASSERT_TRUE(ProjectVault::saveEntries({sshEntry("127.0.0.10", account.name(), "not-this-one"),
                                           sshEntry("127.0.0.1", account.name(), account.password())},
                                          root));

    // The call is given a host and a user but no password, so a login has to take it from the
    // vault of this root. The $(id -un) stands in a raw shell command, so the name printed is that
    // of the account that really ran it.
    const QString result = ToolExecutor::sshRun(QStringLiteral("127.0.0.1"), account.name(),
                                                QStringLiteral("echo \"vault login as $(id -un)\""), QString(), root).text;
    EXPECT_TRUE(result.endsWith("vault login as " + account.name() + "\n")) << result.toStdString();
    // The text goes back to the caller of the tool, so the password must not show up anywhere in
    // it, not only at its end.
    EXPECT_FALSE(result.contains(account.password()));
}

} // namespace
