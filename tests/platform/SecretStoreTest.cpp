#include "platform/KeychainSecretStore.h"
#include "platform/PlatformPaths.h"
#include "platform/SecretStore.h"
#include "support/TestHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <thread>

namespace {


class SecretStoreTest : public TestHomeFixture {
protected:
    QString secretsFile() const { return testHome.path(QStringLiteral("data/DUZIVE/secrets.json")); }
};

// The same contract for every backend.
void expectRoundTrip(SecretStore& store)
{
    const QString svc = QStringLiteral("DUZIVE.api");
    EXPECT_EQ(store.read(svc, QStringLiteral("openai")), std::nullopt);
    EXPECT_TRUE(store.write(svc, QStringLiteral("openai"), QStringLiteral("sk-1")));
    EXPECT_TRUE(store.write(svc, QStringLiteral("other"), QString::fromUtf8("pä$$ \"w\" 🔑")));
    EXPECT_TRUE(store.write(QStringLiteral("DUZIVE.ssh"), QStringLiteral("openai"), QStringLiteral("ssh")));
    EXPECT_TRUE(store.write(svc, QStringLiteral("openai"), QStringLiteral("sk-2")));
    EXPECT_EQ(store.read(svc, QStringLiteral("openai")), QStringLiteral("sk-2"));
    EXPECT_EQ(store.read(svc, QStringLiteral("other")), QString::fromUtf8("pä$$ \"w\" 🔑"));
    EXPECT_EQ(store.read(QStringLiteral("DUZIVE.ssh"), QStringLiteral("openai")), QStringLiteral("ssh"));
    EXPECT_TRUE(store.write(svc, QStringLiteral("empty"), QString()));
    EXPECT_EQ(store.read(svc, QStringLiteral("empty")), QString());

    EXPECT_TRUE(store.remove(svc, QStringLiteral("openai")));
    EXPECT_EQ(store.read(svc, QStringLiteral("openai")), std::nullopt);
    EXPECT_EQ(store.read(svc, QStringLiteral("other")), QString::fromUtf8("pä$$ \"w\" 🔑"));
    EXPECT_TRUE(store.remove(svc, QStringLiteral("never-written")));
}

TEST_F(SecretStoreTest, MemoryStoreRoundTrip)
{
    auto store = SecretStore::makeMemoryStore();
    expectRoundTrip(*store);
}

TEST_F(SecretStoreTest, FileStoreRoundTripIsOwnerOnlyAndPersists)
{
    auto store = SecretStore::makeFileStore(secretsFile());
    expectRoundTrip(*store);
    EXPECT_EQ(fileMode(secretsFile()), 0600);
    auto reopened = SecretStore::makeFileStore(secretsFile());
    EXPECT_EQ(reopened->read(QStringLiteral("DUZIVE.ssh"), QStringLiteral("openai")), QStringLiteral("ssh"));
}

TEST_F(SecretStoreTest, FileStoreKeepsADamagedFileAside)
{
    QDir().mkpath(QFileInfo(secretsFile()).path());
    QFile damaged(secretsFile());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    damaged.write("{\"svc\": {\"acc\": \"sec");
    damaged.close();

    auto store = SecretStore::makeFileStore(secretsFile());
    EXPECT_EQ(store->read(QStringLiteral("svc"), QStringLiteral("acc")), std::nullopt);
    EXPECT_FALSE(store->remove(QStringLiteral("svc"), QStringLiteral("acc")));
    EXPECT_TRUE(store->write(QStringLiteral("svc"), QStringLiteral("new"), QStringLiteral("n")));
    const QStringList aside = QFileInfo(secretsFile()).dir().entryList({QStringLiteral("secrets.json.damaged-*")});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(fileMode(QFileInfo(secretsFile()).dir().filePath(aside.first())), 0600);
    EXPECT_EQ(store->read(QStringLiteral("svc"), QStringLiteral("new")), QStringLiteral("n"));
}

TEST_F(SecretStoreTest, FileStoreKeepsWritesFromManyThreads)
{
    auto store = SecretStore::makeFileStore(secretsFile());
    auto writer = [&](const QString& account) {
        for (int i = 0; i < 30; ++i)
            store->write(QStringLiteral("svc"), account + QString::number(i), QString::number(i));
    };
    std::thread a(writer, QStringLiteral("a"));
    std::thread b(writer, QStringLiteral("b"));
    a.join();
    b.join();
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(store->read(QStringLiteral("svc"), QStringLiteral("a") + QString::number(i)), QString::number(i));
        EXPECT_EQ(store->read(QStringLiteral("svc"), QStringLiteral("b") + QString::number(i)), QString::number(i));
    }
}

TEST_F(SecretStoreTest, SharedStoreForwardsToTheInstalledOne)
{
    SecretStore& shared = SecretStore::shared();
    shared.write(QStringLiteral("svc"), QStringLiteral("acc"), QStringLiteral("in memory"));
    SecretStore::install(SecretStore::makeFileStore(secretsFile()));
    // The reference taken before stays usable and now reaches the file.
    EXPECT_EQ(shared.read(QStringLiteral("svc"), QStringLiteral("acc")), std::nullopt);
    EXPECT_TRUE(shared.write(QStringLiteral("svc"), QStringLiteral("acc"), QStringLiteral("on disk")));
    EXPECT_TRUE(QFile::exists(secretsFile()));
}

// Without a session bus no keyring can answer: the system store must notice quickly and
// keep working through its fallback.
TEST_F(SecretStoreTest, SystemStoreFallsBackWhenNoKeyringAnswers)
{
    const QByteArray savedBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", QFile::encodeName(QStringLiteral("unix:path=") +
                                                         testHome.path(QStringLiteral("no-bus"))));
    QElapsedTimer timer;
    timer.start();
    {
        KeychainSecretStore store(SecretStore::makeFileStore(secretsFile()));
        EXPECT_FALSE(store.keyringAvailable());
        expectRoundTrip(store);
    }
    EXPECT_LT(timer.elapsed(), 4000);
    EXPECT_EQ(fileMode(secretsFile()), 0600);
    qputenv("DBUS_SESSION_BUS_ADDRESS", savedBus);
}

} // namespace
