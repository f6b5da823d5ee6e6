#include "platform/AtomicFileLeftovers.h"
#include "platform/AtomicFileWriter.h"
#include "support/TestHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtConcurrent/QtConcurrent>
#include <gtest/gtest.h>
#include <atomic>
#include <numeric>

namespace {

class AtomicFileLeftoversTest : public TestHomeFixture {
protected:
    void TearDown() override { AtomicFileWriter::setBeforeReplace({}); }

    QString folder() const { return testHome.path(QStringLiteral("store")); }

    // A file with these bytes, last changed `ageSeconds` ago.
    QString put(const QString& name, const QByteArray& bytes, int ageSeconds)
    {
        const QString path = folder() + u'/' + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.flush();
        file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
        return path;
    }

    QStringList names(const QString& sub = QString()) const
    {
        QStringList list = QDir(folder() + sub).entryList(QDir::Files | QDir::Hidden);
        list.sort();
        return list;
    }
};

TEST(AtomicFileWriterNames, TellsTemporaryFilesFromOtherNames)
{
    EXPECT_EQ(AtomicFileWriter::temporaryTarget(QStringLiteral("index.json.x7Kq2Z")), QStringLiteral("index.json"));
    EXPECT_EQ(AtomicFileWriter::temporaryTarget(QStringLiteral("credentials.map.enc.000aZz")),
              QStringLiteral("credentials.map.enc"));
    for (const char* other : {"notes.backup", "index.json", "index.json.tmp", "index.json.x7Kq2", "index.json.x7-q2Z",
                              "a.json.damaged-20240101-120000", ".json.x7Kq2Z", "index.x7Kq2Z"})
        EXPECT_FALSE(AtomicFileWriter::temporaryTarget(QString::fromLatin1(other))) << other;
}

// What an interrupted save leaves goes; the file it would have replaced, a recent save's
// own temporary file and every other name stay; of a target that was never written the
// newest copy stays, as it may hold the only copy of what was saved.
TEST_F(AtomicFileLeftoversTest, RemovesTheLeftoversOfInterruptedSaves)
{
    put(QStringLiteral("index.json"), "whole", 600);
    put(QStringLiteral("index.json.Ab12Cd"), "older save", 500);
    put(QStringLiteral("index.json.Zz99Yy"), "old save", 400);
    put(QStringLiteral("first.json.Qw12Er"), "older first save", 300);
    const QString newestFirst = put(QStringLiteral("first.json.Ty34Ui"), "newest first save", 200);
    put(QStringLiteral("chats/one.json"), "whole", 600);
    put(QStringLiteral("chats/one.json.Kk55Ll"), "old save", 300);
    for (const char* other : {"notes.backup", "index.json.damaged-20240101-120000", "README.md", "x.json.tmp",
                              "index.json.Ab12C"})
        put(QString::fromLatin1(other), "keep", 300);
    // A save under way in this process, after it started.
    put(QStringLiteral("index.json.Nn11Mm"), "now", -5);

    const AtomicFileLeftovers::Swept swept = AtomicFileLeftovers::sweep(folder());

    EXPECT_EQ(swept.removed.size(), 4);
    EXPECT_EQ(swept.kept, QStringList{newestFirst});
    EXPECT_EQ(names(), (QStringList{"README.md", "first.json.Ty34Ui", "index.json", "index.json.Ab12C",
                                    "index.json.Nn11Mm", "index.json.damaged-20240101-120000", "notes.backup",
                                    "x.json.tmp"}));
    EXPECT_EQ(names(QStringLiteral("/chats")), QStringList{"one.json"});
    EXPECT_EQ(AtomicFileLeftovers::newestLeftover(folder() + QStringLiteral("/first.json")), newestFirst);
}

// Run only as the child of the test below: replaces the file named in the environment and
// is killed at the last moment before the new file takes its place.
TEST(AtomicFileLeftoversKilled, DISABLED_IsKilledJustBeforeTheRename)
{
    const QString path = qEnvironmentVariable("DUZIVE_KILLED_WRITER_PATH");
    ASSERT_FALSE(path.isEmpty());
    AtomicFileWriter::setBeforeReplace([](const QString&) { raise(SIGKILL); });
    AtomicFileWriter::write(path, "new content", AtomicFileWriter::Mode::Private);
    ADD_FAILURE() << "the write was not interrupted";
}

// Writers killed again and again leave one temporary file each; the sweep at the next
// start removes them all and leaves the old file whole.
TEST_F(AtomicFileLeftoversTest, ASweepAfterRepeatedKillsLeavesOnlyTheStore)
{
    QDir().mkpath(folder());
    const QString store = folder() + QStringLiteral("/credentials.map.enc");
    ASSERT_TRUE(AtomicFileWriter::write(store, "old content", AtomicFileWriter::Mode::Private));
    for (int kill = 0; kill < 6; ++kill) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DUZIVE_KILLED_WRITER_PATH"), store);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_also_run_disabled_tests"),
                     QStringLiteral("--gtest_filter=AtomicFileLeftoversKilled.*")});
        ASSERT_TRUE(child.waitForFinished(30000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAll().toStdString();
    }
    EXPECT_EQ(names().size(), 7);

    AtomicFileLeftovers::sweep(folder(), QDateTime::currentDateTimeUtc().addSecs(1));

    EXPECT_EQ(names(), QStringList{"credentials.map.enc"});
    QFile file(store);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("old content"));
}

// Saves of one file from many threads take turns: at no moment is there more than one
// temporary file beside it, so a crash cannot leave more.
TEST_F(AtomicFileLeftoversTest, SavesOfOneFileNeverHoldTwoTemporaryFiles)
{
    QDir().mkpath(folder());
    const QString store = folder() + QStringLiteral("/index.json");
    std::atomic<int> most{0};
    AtomicFileWriter::setBeforeReplace([this, &most](const QString&) {
        const int temporaries = int(QDir(folder()).entryList({QStringLiteral("index.json.*")}, QDir::Files).size());
        int seen = most.load();
        while (temporaries > seen && !most.compare_exchange_weak(seen, temporaries)) {
        }
    });
    QList<int> rounds(64);
    std::iota(rounds.begin(), rounds.end(), 0);
    QtConcurrent::blockingMap(rounds, [&store](int round) {
        EXPECT_TRUE(AtomicFileWriter::write(store, QByteArray::number(round)));
    });
    EXPECT_EQ(most.load(), 1);
}

} // namespace
