/*
 * Runs one secret store contract, expectRoundTrip, against the memory store, the file store and
 * KeychainSecretStore, then checks what is special to each. ScriptedKeyring stands in for a
 * keyring with chosen answers, which shows when a secret goes to the keyring, to the fallback file
 * or nowhere. The real keyring needs its own session bus, so SystemStoreAgainstARealKeyring starts
 * this same executable again under dbus-run-session, with an environment variable set. That
 * variable decides which side runs: SystemKeyringTest skips without it, and the launching test
 * skips with it.
 */
#include "platform/KeychainSecretStore.h"
#include "platform/PlatformPaths.h"
#include "platform/SecretStore.h"
#include "support/TestHome.h"

#include <QDir>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPair>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

namespace {


class SecretStoreTest : public TestHomeFixture {
protected:
    // Only builds the path; a test that writes the file by hand must create its directory first.
    QString secretsFile() const { return testHome.path(QStringLiteral("data/DUZIVE/secrets.json")); }
};

// The same contract for every backend.
void expectRoundTrip(SecretStore& store)
{
    // The store must not yet hold "openai" under this service, as the first check expects
    // notFound. On return the "other", "empty" and DUZIVE.ssh entries are still there, and callers
    // rely on that.
    const QString svc = QStringLiteral("DUZIVE.api");
    EXPECT_EQ(store.read(svc, QStringLiteral("openai")), SecretRead::notFound());
    EXPECT_TRUE(store.write(svc, QStringLiteral("openai"), QStringLiteral("sk-1")));
    // Quotes, a non-ASCII letter and a character that takes two UTF-16 units in a QString show
    // whether a backend escapes and encodes without loss.
    EXPECT_TRUE(store.write(svc, QStringLiteral("other"), QString::fromUtf8("pä$$ \"w\" 🔑")));
    // Same account, other service: a backend that keyed by account alone would mix this value up
    // with the "sk-" ones.
    EXPECT_TRUE(store.write(QStringLiteral("DUZIVE.ssh"), QStringLiteral("openai"), QStringLiteral("ssh")));
    EXPECT_TRUE(store.write(svc, QStringLiteral("openai"), QStringLiteral("sk-2")));
    EXPECT_EQ(store.read(svc, QStringLiteral("openai")), SecretRead::found(QStringLiteral("sk-2")));
    EXPECT_EQ(store.read(svc, QStringLiteral("other")), SecretRead::found(QString::fromUtf8("pä$$ \"w\" 🔑")));
    EXPECT_EQ(store.read(QStringLiteral("DUZIVE.ssh"), QStringLiteral("openai")),
              SecretRead::found(QStringLiteral("ssh")));
    // An empty secret is still a stored one, so it must read back as found and not as notFound.
    EXPECT_TRUE(store.write(svc, QStringLiteral("empty"), QString()));
    EXPECT_EQ(store.read(svc, QStringLiteral("empty")), SecretRead::found(QString()));

    EXPECT_TRUE(store.remove(svc, QStringLiteral("openai")));
    EXPECT_EQ(store.read(svc, QStringLiteral("openai")), SecretRead::notFound());
    EXPECT_EQ(store.read(svc, QStringLiteral("other")), SecretRead::found(QString::fromUtf8("pä$$ \"w\" 🔑")));
    // Removing what was never there succeeds: the result tells that the secret is gone, not that
    // there was one.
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
    // A second store on the same path has only the disk to learn from, so this read proves that
    // the entry expectRoundTrip left behind was really saved.
    auto reopened = SecretStore::makeFileStore(secretsFile());
    EXPECT_EQ(reopened->read(QStringLiteral("DUZIVE.ssh"), QStringLiteral("openai")),
              SecretRead::found(QStringLiteral("ssh")));
}

TEST_F(SecretStoreTest, FileStoreKeepsADamagedFileAside)
{
    // Opening a QFile for writing does not create missing directories.
    QDir().mkpath(QFileInfo(secretsFile()).path());
    QFile damaged(secretsFile());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // The JSON breaks off inside the secret, so it cannot be parsed although the service and
    // account names are readable.
    damaged.write("{\"svc\": {\"acc\": \"sec");
    damaged.close();

    auto store = SecretStore::makeFileStore(secretsFile());
    // What the damaged file held is unknown, not missing: a caller must not make a new
    // secret in its place on this answer.
    EXPECT_EQ(store->read(QStringLiteral("svc"), QStringLiteral("acc")), SecretRead::failed());
    // The first read set the damaged file aside: there is nothing left to remove.
    EXPECT_TRUE(store->remove(QStringLiteral("svc"), QStringLiteral("acc")));
    EXPECT_TRUE(store->write(QStringLiteral("svc"), QStringLiteral("new"), QStringLiteral("n")));
    const QStringList aside = QFileInfo(secretsFile()).dir().entryList({QStringLiteral("secrets.json.damaged-*")});
    // Exactly one copy: the remove and the write after the first read must not set another file
    // aside. It is an ASSERT because first() below needs a non-empty list.
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(fileMode(QFileInfo(secretsFile()).dir().filePath(aside.first())), 0600);
    EXPECT_EQ(store->read(QStringLiteral("svc"), QStringLiteral("new")), SecretRead::found(QStringLiteral("n")));
}

TEST_F(SecretStoreTest, FileStoreKeepsWritesFromManyThreads)
{
    // The two threads write 60 different accounts, a0 to a29 and b0 to b29, into one file. If one
    // thread saved over what the other had just added, some account would be missing below.
    auto store = SecretStore::makeFileStore(secretsFile());
    auto writer = [&](const QString& account) {
        for (int i = 0; i < 30; ++i)
            store->write(QStringLiteral("svc"), account + QString::number(i), QString::number(i));
    };
    std::thread a(writer, QStringLiteral("a"));
    std::thread b(writer, QStringLiteral("b"));
    // Both threads use the store through a reference, so they must end before the reads and before
    // the store goes away.
    a.join();
    b.join();
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(store->read(QStringLiteral("svc"), QStringLiteral("a") + QString::number(i)).value(), QString::number(i));
        EXPECT_EQ(store->read(QStringLiteral("svc"), QStringLiteral("b") + QString::number(i)).value(), QString::number(i));
    }
}

TEST_F(SecretStoreTest, SharedStoreForwardsToTheInstalledOne)
{
    SecretStore& shared = SecretStore::shared();
    // Goes to the store in place before install(). Finding this value afterwards would mean that
    // reads still reach the old store.
    shared.write(QStringLiteral("svc"), QStringLiteral("acc"), QStringLiteral("in memory"));
    SecretStore::install(SecretStore::makeFileStore(secretsFile()));
    // The reference taken before stays usable and now reaches the file.
    EXPECT_EQ(shared.read(QStringLiteral("svc"), QStringLiteral("acc")), SecretRead::notFound());
    EXPECT_TRUE(shared.write(QStringLiteral("svc"), QStringLiteral("acc"), QStringLiteral("on disk")));
    EXPECT_TRUE(QFile::exists(secretsFile()));
}

// Without a session bus no keyring can answer: the system store must notice quickly and
// keep working through its fallback.
TEST_F(SecretStoreTest, SystemStoreFallsBackWhenNoKeyringAnswers)
{
    const QByteArray savedBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // Nothing listens on this path inside the test home, so connecting to the bus fails whatever
    // session the machine has.
    qputenv("DBUS_SESSION_BUS_ADDRESS", QFile::encodeName(QStringLiteral("unix:path=") +
                                                         testHome.path(QStringLiteral("no-bus"))));
    QElapsedTimer timer;
    timer.start();
    {
        // The inner block ends the store before the clock is read, so construction, the probe, the
        // whole round trip and destruction share the 4000 ms.
        KeychainSecretStore store(SecretStore::makeFileStore(secretsFile()));
        EXPECT_FALSE(store.keyringAvailable());
        expectRoundTrip(store);
    }
    EXPECT_LT(timer.elapsed(), 4000);
    EXPECT_EQ(fileMode(secretsFile()), 0600);
    qputenv("DBUS_SESSION_BUS_ADDRESS", savedBus);
}

// A keyring that answers as told and keeps what it accepted.
class ScriptedKeyring final : public KeychainSecretStore::Keyring {
public:
    using Outcome = KeychainSecretStore::Keyring::Outcome;

    // `probe` answers the first read and `writes` answers each write, so a test can have a keyring
    // that responds at first and refuses later.
    ScriptedKeyring(Outcome probe, Outcome writes)
        : m_probe(probe)
        , m_writes(writes)
    {
    }

    // Every read after the probe answers `outcome` (a locked keyring, a refused request).
    void failReads(Outcome outcome) { m_readFailure = outcome; }

    Reply read(const QString& service, const QString& account, std::chrono::milliseconds) override
    {
        // The first read is taken as the probe whatever it asks for, and its answer does not look
        // at the stored secrets. The timeout is ignored too: timedOut comes back at once, which
        // keeps the tests fast.
        if (!m_probed) {
            m_probed = true;
            return {m_probe, {}};
        }
        if (m_readFailure)
            return {*m_readFailure, {}};
        const auto it = m_secrets.constFind({service, account});
        return it == m_secrets.constEnd() ? Reply{Outcome::notFound, {}} : Reply{Outcome::ok, *it};
    }
    Reply write(const QString& service, const QString& account, const QString& secret,
                std::chrono::milliseconds) override
    {
        // A refused write stores nothing, so a later read finds what was there before, or
        // notFound.
        if (m_writes == Outcome::ok)
            m_secrets.insert({service, account}, secret);
        return {m_writes, {}};
    }
    Reply remove(const QString& service, const QString& account, std::chrono::milliseconds) override
    {
        return {m_secrets.remove({service, account}) ? Outcome::ok : Outcome::notFound, {}};
    }

private:
    Outcome m_probe;
    Outcome m_writes;
    bool m_probed = false;
    // Empty until failReads() is called; from then on it hides what m_secrets holds.
    std::optional<Outcome> m_readFailure;
    QHash<QPair<QString, QString>, QString> m_secrets;
};

// Which backend keeps a secret, by how the keyring answers. Once a keyring has answered,
// a write it refuses is an error and never lands in the plain file.
TEST_F(SecretStoreTest, WhereASecretLandsByHowTheKeyringAnswers)
{
    using Outcome = KeychainSecretStore::Keyring::Outcome;
    // `written` is what write() must return; `inFile` tells whether a separate file store must
    // find the secret afterwards.
    struct Case {
        const char* name;
        Outcome probe;
        Outcome writes;
        bool written;
        bool inFile;
    };
    // A probe of notFound counts as an answer: in "keyring refuses it" the keyring is therefore in
    // charge, the failed write returns false and the file stays without the secret. A probe of
    // timedOut or failed means no usable keyring, so the write succeeds through the file.
    const Case cases[] = {
        {"keyring takes it", Outcome::notFound, Outcome::ok, true, false},
        {"keyring refuses it", Outcome::notFound, Outcome::failed, false, false},
        {"keyring times out on the write", Outcome::ok, Outcome::timedOut, false, false},
        {"no keyring answers", Outcome::timedOut, Outcome::ok, true, true},
        {"the keyring fails the first question", Outcome::failed, Outcome::ok, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one path, so a secret left by an earlier case would spoil the inFile
        // check.
        QFile::remove(secretsFile());
        KeychainSecretStore store(std::make_unique<ScriptedKeyring>(c.probe, c.writes),
                                  SecretStore::makeFileStore(secretsFile()));
        EXPECT_EQ(store.write(QStringLiteral("svc"), QStringLiteral("acc"), QStringLiteral("s")), c.written);
        EXPECT_EQ(store.read(QStringLiteral("svc"), QStringLiteral("acc")),
                  c.written ? SecretRead::found(QStringLiteral("s")) : SecretRead::notFound());
        // Read through a new file store, because `store` itself would not tell which backend
        // answered.
        EXPECT_EQ(SecretStore::makeFileStore(secretsFile())->read(QStringLiteral("svc"), QStringLiteral("acc")),
                  c.inFile ? SecretRead::found(QStringLiteral("s")) : SecretRead::notFound());
    }
}

// A keyring that answered once but cannot answer a read now is a failed read, never a
// missing secret, unless the fallback file still holds the secret.
TEST_F(SecretStoreTest, AReadTheKeyringCannotAnswerFailsUnlessTheFileHasIt)
{
    using Outcome = KeychainSecretStore::Keyring::Outcome;
    // `read` is the keyring's answer after the probe, and `inFile` puts the secret "f" into the
    // fallback file beforehand.
    struct Case {
        const char* name;
        Outcome read;
        bool inFile;
        SecretRead expected;
    };
    const Case cases[] = {
        {"locked or refused", Outcome::failed, false, SecretRead::failed()},
        {"too slow", Outcome::timedOut, false, SecretRead::failed()},
        {"refused, kept by an earlier run in the file", Outcome::failed, true, SecretRead::found(QStringLiteral("f"))},
        {"missing in both", Outcome::notFound, false, SecretRead::notFound()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(secretsFile());
        if (c.inFile)
            SecretStore::makeFileStore(secretsFile())->write(QStringLiteral("svc"), QStringLiteral("acc"), QStringLiteral("f"));
        auto keyring = std::make_unique<ScriptedKeyring>(Outcome::notFound, Outcome::ok);
        // Must come before the move below, which hands the keyring over to the store.
        keyring->failReads(c.read);
        KeychainSecretStore store(std::move(keyring), SecretStore::makeFileStore(secretsFile()));
        // With the keyring known to be available the probe is used up, so the read below meets
        // c.read.
        ASSERT_TRUE(store.keyringAvailable());
        EXPECT_EQ(store.read(QStringLiteral("svc"), QStringLiteral("acc")), c.expected);
    }
}

// The keyring library ends the whole process (SIGTERM) when its session bus goes away, so
// the tests against a real keyring run in a child process inside its own bus
// (dbus-run-session), which outlives them. The child starts an unlocked GNOME keyring.
const char* const kPrivateBusVariable = "DUZIVE_TEST_PRIVATE_SESSION_BUS";

// Runs gnome-keyring-daemon for as long as the object lives. Construction does not report failure
// itself: ready() stays false, and the caller must check it.
class UnlockedKeyring {
public:
    explicit UnlockedKeyring(const TestHome& home)
    {
        const QString runtime = home.path(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        // The runtime directory has to belong to its user alone, mode 0700, as the XDG rules ask.
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Starting from the inherited environment keeps the address of the private bus; only the
        // runtime directory is replaced.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        m_daemon.setProcessEnvironment(env);
        m_daemon.start(QStringLiteral("gnome-keyring-daemon"),
                       {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                        QStringLiteral("--components=secrets")});
        if (!m_daemon.waitForStarted(5000))
            return;
        // The password is read from standard input up to its end.
        m_daemon.write("test keyring password");
        // No event loop runs here, so the bytes have to be pushed out explicitly. Closing the
        // channel then gives the daemon the end of input it waits for.
        m_daemon.waitForBytesWritten(3000);
        m_daemon.closeWriteChannel();
        // A started process is not yet a usable service; clients can reach it only once its name
        // is on the bus.
        m_ready = waitForName(QStringLiteral("org.freedesktop.secrets"));
    }

    ~UnlockedKeyring()
    {
        if (m_daemon.state() == QProcess::NotRunning)
            return;
        m_daemon.terminate();
        // Asks first and kills after 3 seconds. The second wait lets the process end before the
        // QProcess member is destroyed.
        if (!m_daemon.waitForFinished(3000)) {
            m_daemon.kill();
            m_daemon.waitForFinished(3000);
        }
    }

    bool ready() const { return m_ready; }

private:
    // Polls the bus for its list of names until `name` shows up. A dbus-send that fails or hangs
    // counts as "not yet" and is tried again with a new process.
    static bool waitForName(const QString& name)
    {
        // Checked only between rounds: one that begins just before 10 s may still wait its own 3
        // s, so the call can take about 13 s.
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            QProcess list;
            list.start(QStringLiteral("dbus-send"),
                       {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                        QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                        QStringLiteral("org.freedesktop.DBus.ListNames")});
            if (list.waitForFinished(3000) && list.readAllStandardOutput().contains(name.toUtf8()))
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    QProcess m_daemon;
    bool m_ready = false;
};

// One keyring for the child process: the keyring library keeps talking to the daemon it
// met first, so a daemon per test would leave the later tests without a keyring.
class SystemKeyringTest : public SecretStoreTest {
protected:
    static void SetUpTestSuite()
    {
        // Without the private bus both pointers stay null; SetUp() skips before it looks at them.
        if (!qEnvironmentVariableIsSet(kPrivateBusVariable))
            return;
        s_keyringHome = std::make_unique<TestHome>();
        s_keyring = std::make_unique<UnlockedKeyring>(*s_keyringHome);
    }
    static void TearDownTestSuite()
    {
        // The daemon's runtime directory lies in this home, so the daemon must stop before the
        // home goes.
        s_keyring.reset();
        s_keyringHome.reset();
    }
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet(kPrivateBusVariable))
            GTEST_SKIP() << "runs in a child process (SecretStoreTest.SystemStoreAgainstARealKeyring)";
        ASSERT_TRUE(s_keyring && s_keyring->ready()) << "gnome-keyring-daemon did not come up";
    }

    static inline std::unique_ptr<TestHome> s_keyringHome;
    static inline std::unique_ptr<UnlockedKeyring> s_keyring;
};

// The tests of this suite share one keyring, so what one leaves behind is visible to the other.
// They stay independent by using different service names: DUZIVE.api and DUZIVE.ssh here, "svc"
// below.
TEST_F(SystemKeyringTest, SecretsGoToTheKeyringAndNeverToTheFile)
{
    KeychainSecretStore store(SecretStore::makeFileStore(secretsFile()));
    ASSERT_TRUE(store.keyringAvailable());
    expectRoundTrip(store);
    EXPECT_FALSE(QFile::exists(secretsFile()));
}

TEST_F(SystemKeyringTest, WhatAnEarlierRunKeptInTheFileIsFoundAndMovesToTheKeyring)
{
    // Written while no keyring answered.
    SecretStore::makeFileStore(secretsFile())->write(QStringLiteral("svc"), QStringLiteral("old"), QStringLiteral("o"));
    KeychainSecretStore store(SecretStore::makeFileStore(secretsFile()));
    ASSERT_TRUE(store.keyringAvailable());
    EXPECT_EQ(store.read(QStringLiteral("svc"), QStringLiteral("old")), SecretRead::found(QStringLiteral("o")));
    EXPECT_TRUE(store.write(QStringLiteral("svc"), QStringLiteral("old"), QStringLiteral("new")));
    // The old copy must go once the keyring has taken the new value; otherwise a read the keyring
    // cannot answer would bring back the outdated "o". The check follows the write, so it does not
    // tell whether the read alone moves anything.
    EXPECT_EQ(SecretStore::makeFileStore(secretsFile())->read(QStringLiteral("svc"), QStringLiteral("old")),
              SecretRead::notFound());
    EXPECT_EQ(store.read(QStringLiteral("svc"), QStringLiteral("old")), SecretRead::found(QStringLiteral("new")));
}

TEST_F(SecretStoreTest, SystemStoreAgainstARealKeyring)
{
    if (qEnvironmentVariableIsSet(kPrivateBusVariable))
        GTEST_SKIP() << "already inside the private bus";
    // A bus of our own without service activation: only the keyring the child starts answers.
    QFile config(testHome.path(QStringLiteral("bus.conf")));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    // The socket is created inside the test home, and own="*" lets the keyring daemon claim its
    // service name.
    config.write(QStringLiteral("<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                                "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>")
                     .arg(testHome.root())
                     .toUtf8());
    // Closing flushes the configuration to disk before dbus-run-session reads it.
    config.close();

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kPrivateBusVariable), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    // One stream for both channels, so that a failure below prints the child's test results
    // together with the errors around them.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("dbus-run-session"),
                {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--"),
                 QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=SystemKeyringTest.*")});
    ASSERT_TRUE(child.waitForStarted(5000)) << "dbus-run-session is needed";
    const bool finished = child.waitForFinished(120000);
    const QByteArray output = child.readAll();
    // Must come before the ASSERT, which leaves the function at once.
    if (!finished)
        child.kill();
    ASSERT_TRUE(finished) << output.constData();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.constData();
    EXPECT_EQ(child.exitCode(), 0) << output.constData();
    // Exit code 0 is not enough, since a child whose tests were skipped or did not match the
    // filter also ends with it. The number is the count of SystemKeyringTest tests and must change
    // when one is added or removed.
    EXPECT_TRUE(output.contains("[  PASSED  ] 2 tests")) << output.constData();
}

} // namespace
