/*
 * Runs the vault's key handling against a secret store the tests control, calling VaultKeychain
 * directly and through ProjectVault. What counts is compared in three places: the key returned,
 * the item kept under the service and account, and the encrypted file on disk. The store can be
 * told to fail its reads or to hold callers until it is opened, which brings about a locked
 * keyring and two overlapping first calls on demand.
 */
#include "workspace/ProjectMemoryFixture.h"

#include "platform/SecretStore.h"
#include "platform/WorkPool.h"
#include "services/workspace/ProjectVault.h"
#include "services/workspace/VaultKeychain.h"
#include "support/GatedSecretStore.h"

#include <QFile>
#include <QFuture>
#include <QRegularExpression>
#include <QTest>

namespace {

// The project keys in the secret store: made only when the store says there is none,
// one per normalised folder.
class VaultKeychainTest : public ProjectMemoryFixture {
protected:
    void SetUp() override
    {
        ProjectMemoryFixture::SetUp();
        // Installed after the base fixture is set up, so this store is the one in force when a
        // test body starts.
        SecretStore::install(store);
    }

    // Asks the store itself, not loadOrCreateKey, so looking at a key can never make one. The
    // tests call it only while reads are allowed to succeed.
    SecretRead storedKey(const QString& projectRoot) const
    {
        return store->read(QString::fromLatin1(VaultKeychain::kService), VaultKeychain::accountID(projectRoot));
    }

    static VaultEntry entry(const QString& name, const QString& secret)
    {
        return VaultEntry{QUuid::createUuid().toString(QUuid::WithoutBraces), name, VaultCategory::other, std::nullopt,
                          std::nullopt, secret, std::nullopt, QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC)};
    }

    // Shared with the installed service, so a test can change how the store behaves while the
    // keychain code is using it.
    std::shared_ptr<GatedSecretStore> store = std::make_shared<GatedSecretStore>();
};

TEST_F(VaultKeychainTest, AFailedReadMakesNoKeyAndTheVaultSavesNothing)
{
    ASSERT_TRUE(ProjectVault::saveEntries({entry("Mail", "m41l")}, root));
    const SecretRead key = storedKey(root);
    // Without a key here, the comparison further down could pass on two equal "not found" results.
    ASSERT_TRUE(key.isFound());
    // The file is closed when the lambda returns, before the vault is asked to write again.
    const QByteArray sealed = [this] {
        QFile file(ProjectVault::encryptedMapPath(root));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    // A locked keyring: the key is there but cannot be read now.
    store->failReads(true);
    EXPECT_EQ(VaultKeychain::loadOrCreateKey(root), std::nullopt);
    EXPECT_TRUE(ProjectVault::loadEntries(root).isEmpty());
    EXPECT_FALSE(ProjectVault::upsert(entry("Other", "0ther"), root));
    // Saving an empty list must fail as well, or a locked keyring would be enough to wipe the
    // vault.
    EXPECT_FALSE(ProjectVault::saveEntries({}, root));
    store->failReads(false);

    EXPECT_EQ(storedKey(root), key) << "the key was not replaced";
    QFile file(ProjectVault::encryptedMapPath(root));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), sealed) << "the vault was not touched";
    ASSERT_EQ(ProjectVault::loadEntries(root).size(), 1);

    // A project that never had a key gets none while reads fail, and no file.
    const QString fresh = home.path(QStringLiteral("Projects/Fresh"));
    store->failReads(true);
    EXPECT_FALSE(ProjectVault::upsert(entry("Mail", "m41l"), fresh));
    store->failReads(false);
    // Reads work again by now, so "not found" is the real state of the store and not the failure
    // from before.
    EXPECT_TRUE(storedKey(fresh).isNotFound());
    EXPECT_FALSE(QFile::exists(ProjectVault::encryptedMapPath(fresh)));
}

TEST_F(VaultKeychainTest, AnItemThatIsNoKeyIsReplacedAndTheOldVaultNoLongerOpens)
{
    ASSERT_TRUE(ProjectVault::saveEntries({entry("Mail", "m41l")}, root));
    const QString service = QString::fromLatin1(VaultKeychain::kService);
    // The first item is valid base64 but decodes to 16 bytes where a key has 32; the second is not
    // base64 text.
    for (const QByteArray& stored : {QByteArray(16, 'k').toBase64(), QByteArray("not base64 at all!")}) {
        SCOPED_TRACE(stored.toStdString());
        ASSERT_TRUE(store->write(service, VaultKeychain::accountID(root), QString::fromLatin1(stored)));
        const std::optional<QByteArray> key = VaultKeychain::loadOrCreateKey(root);
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(key->size(), 32);
        EXPECT_EQ(storedKey(root), SecretRead::found(QString::fromLatin1(key->toBase64())));
        EXPECT_EQ(VaultKeychain::loadOrCreateKey(root), key) << "the same key on every later call";
        // The file was sealed with the key that the bad item overwrote, so the new key cannot open
        // it and the list comes back empty.
        EXPECT_TRUE(ProjectVault::loadEntries(root).isEmpty());
    }
}

TEST_F(VaultKeychainTest, OneAccountPerFolderWhateverItsSpelling)
{
    const QString account = VaultKeychain::accountID(home.home() + QStringLiteral("/Projects/App"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(account).hasMatch()) << account.toStdString();
    EXPECT_EQ(VaultKeychain::accountID(QStringLiteral("~/Projects/App")), account);
    EXPECT_EQ(VaultKeychain::accountID(home.home() + QStringLiteral("/Projects/App/")), account);
    EXPECT_EQ(VaultKeychain::accountID(home.home() + QStringLiteral("/Projects/./App")), account);
    // A longer name that starts the same is another folder: App2 must not share the account of
    // App.
    EXPECT_NE(VaultKeychain::accountID(home.home() + QStringLiteral("/Projects/App2")), account);

    const std::optional<QByteArray> key = VaultKeychain::loadOrCreateKey(QStringLiteral("~/Projects/App"));
    ASSERT_TRUE(key.has_value());
    // The key was made under the "~" spelling and must be found, not made again, under the full
    // path with a trailing slash.
    EXPECT_EQ(VaultKeychain::loadOrCreateKey(home.home() + QStringLiteral("/Projects/App/")), key);
    EXPECT_NE(VaultKeychain::loadOrCreateKey(home.home() + QStringLiteral("/Projects/App2")), key);
}

TEST_F(VaultKeychainTest, TwoFirstCallsAtOnceMakeOneKey)
{
    store->close(); // the first call waits in the keyring, as behind an unlock prompt
    QFuture<std::optional<QByteArray>> first = WorkPool::run([this] { return VaultKeychain::loadOrCreateKey(root); });
    // The second call starts only once the first is inside the store, so the two are sure to
    // overlap.
    ASSERT_TRUE(QTest::qWaitFor([this] { return store->waiting() == 1; }, 10000));
    QFuture<std::optional<QByteArray>> second = WorkPool::run([this] { return VaultKeychain::loadOrCreateKey(root); });
    // Were calls not taken one at a time, the second would now wait in the keyring too,
    // and both would find no key.
    (void)QTest::qWaitFor([this] { return store->waiting() == 2; }, 300);
    store->open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.isFinished() && second.isFinished(); }, 10000));
    ASSERT_TRUE(first.result().has_value());
    EXPECT_EQ(first.result(), second.result());
    // Equal results alone would not show which key was kept: the stored one must be the key both
    // callers hold, or later reads would give another.
    EXPECT_EQ(storedKey(root), SecretRead::found(QString::fromLatin1(first.result()->toBase64())));
}

} // namespace
