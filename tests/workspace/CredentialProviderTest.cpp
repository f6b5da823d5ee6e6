#include "workspace/ProjectMemoryFixture.h"

#include "platform/SecretStore.h"
#include "services/workspace/CredentialProvider.h"
#include "services/workspace/ProjectVault.h"
#include "services/workspace/VaultKeychain.h"

namespace {

class CredentialProviderTest : public ProjectMemoryFixture {
protected:
    static VaultEntry stored(const QString& id, VaultCategory category, const std::optional<QString>& host,
                             const std::optional<QString>& user, const QString& secret)
    {
        return VaultEntry{id, id, category, host, user, secret, std::nullopt,
                          QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC)};
    }
};

TEST_F(CredentialProviderTest, OnlyAnEntryForExactlyThatHostIsGiven)
{
    ASSERT_TRUE(ProjectVault::saveEntries(
        {
            stored("long-host", VaultCategory::sshKeys, "web.example.org", std::nullopt, "s-long"),
            stored("short-host", VaultCategory::sshKeys, "web", std::nullopt, "s-short"),
            stored("deploy", VaultCategory::sshKeys, "Build.Example.org", "Deploy", "s-deploy"),
            stored("token", VaultCategory::apiTokens, "api.example.org", std::nullopt, "s-token"),
            stored("ops", VaultCategory::adminPasswords, "db.example.org", "ops", "s-ops"),
            stored("login", VaultCategory::loginServices, "db.example.org", std::nullopt, "s-login"),
            stored("no-host", VaultCategory::other, std::nullopt, std::nullopt, "s-none"),
        },
        root));
    struct Case {
        const char* host;
        const char* user;
        std::optional<QString> secret;
    };
    const Case cases[] = {
        {"web.example.org", "", "s-long"},
        {"web", "anyone", "s-short"},
        // A name that merely contains the stored one, or that it contains, is another machine.
        {"web.example", "", std::nullopt},
        {"www.web.example.org", "", std::nullopt},
        {"eb", "", std::nullopt},
        // Host and user ignore case; a missing stored user fits every user.
        {"BUILD.example.ORG", "deploy", "s-deploy"},
        {"build.example.org", "", "s-deploy"},
        // Another user: not in the first pass, but the host is exact, so the second pass gives it.
        {"build.example.org", "root", "s-deploy"},
        // The first pass passes over ops (another user) to the login entry without a user.
        {"db.example.org", "root", "s-login"},
        {"db.example.org", "OPS", "s-ops"},
        // An API token only through the second pass, for its exact host.
        {"api.example.org", "root", "s-token"},
        {"api.example", "", std::nullopt},
        // An empty host asks for nothing.
        {"", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.host) + " / " + c.user);
        const auto found = CredentialProvider::credential(QString::fromUtf8(c.host), QString::fromUtf8(c.user), root,
                                                          CredentialProvider::Purpose::ssh);
        ASSERT_EQ(found.has_value(), c.secret.has_value());
        if (found) {
            EXPECT_EQ(found->password, *c.secret);
            EXPECT_EQ(found->entry.secret, *c.secret);
            EXPECT_EQ(found->identityFile, std::nullopt);
        }
    }
}

TEST_F(CredentialProviderTest, WithoutAProjectRootNothingIsReadOrCreated)
{
    // No folder, no vault: nothing is written at "/.vault" and no key is made for it.
    EXPECT_FALSE(ProjectVault::upsert(stored("web", VaultCategory::sshKeys, "web", std::nullopt, "s"), QString()));
    EXPECT_TRUE(CredentialProvider::listMasked(QString()).isEmpty());
    for (const std::optional<QString>& missing : {std::optional<QString>(), std::optional<QString>(QString())}) {
        EXPECT_EQ(CredentialProvider::credential("web", "", missing, CredentialProvider::Purpose::ssh), std::nullopt);
        EXPECT_TRUE(SecretStore::shared()
                        .read(QString::fromLatin1(VaultKeychain::kService), VaultKeychain::accountID(QString()))
                        .isNotFound());
    }
    // An asked project root is read (and gets its key), nothing more.
    EXPECT_EQ(CredentialProvider::credential("web", "", root, CredentialProvider::Purpose::ssh), std::nullopt);
    EXPECT_TRUE(SecretStore::shared()
                    .read(QString::fromLatin1(VaultKeychain::kService), VaultKeychain::accountID(root))
                    .isFound());
    EXPECT_FALSE(QFile::exists(ProjectVault::encryptedMapPath(root)));
}

TEST_F(CredentialProviderTest, TheListingMasksEverySecretInStoredOrder)
{
    const QList<VaultEntry> entries{
        stored("empty", VaultCategory::other, std::nullopt, std::nullopt, ""),
        stored("two", VaultCategory::other, std::nullopt, std::nullopt, "ab"),
        stored("three", VaultCategory::other, std::nullopt, std::nullopt, "a😀c"),
        stored("thirty", VaultCategory::other, std::nullopt, std::nullopt, QString(30, 'x')),
    };
    ASSERT_TRUE(ProjectVault::saveEntries(entries, root));
    const QString bullet(QChar(0x2022));
    EXPECT_EQ(CredentialProvider::listMasked(root),
              (QList<CredentialProvider::MaskedEntry>{{entries[0], bullet.repeated(4)},
                                                      {entries[1], bullet.repeated(4)},
                                                      {entries[2], bullet.repeated(3)},
                                                      {entries[3], bullet.repeated(12)}}));
}

} // namespace
