#include "platform/AtomicFileWriter.h"
#include "support/TestHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <functional>
#include <optional>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

namespace {

using AtomicFileWriter::Mode;

class AtomicFileWriterTest : public TestHomeFixture {
protected:
    void SetUp() override
    {
        // New shared files get 0666 minus the umask: fix it so the expected mode is known.
        m_savedUmask = ::umask(022);
        QDir().mkpath(folder());
    }
    void TearDown() override
    {
        AtomicFileWriter::setBeforeReplace({});
        ::umask(m_savedUmask);
    }

    QString folder() const { return testHome.path(QStringLiteral("out")); }
    QString file() const { return folder() + QStringLiteral("/data.txt"); }
    QStringList folderEntries() const { return QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System); }

    static QByteArray contents(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    mode_t m_savedUmask = 022;
};

// The mode a file ends with: a new shared file the usual one, a replaced shared file its
// own (a script stays executable), a private file owner-only whatever it had before.
TEST_F(AtomicFileWriterTest, WritesWholeAndGivesTheFileItsMode)
{
    const struct {
        const char* name;
        Mode mode;
        int existingMode; // -1: no file yet
        int expectedMode;
    } cases[] = {
        {"new shared file", Mode::Shared, -1, 0644},
        {"shared script stays executable", Mode::Shared, 0755, 0755},
        {"shared file keeps a narrow mode", Mode::Shared, 0640, 0640},
        {"new private file", Mode::Private, -1, 0600},
        {"loosened private file is tightened", Mode::Private, 0644, 0600},
        {"read-only private file is replaced", Mode::Private, 0400, 0600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file());
        if (c.existingMode >= 0) {
            ASSERT_TRUE(writeTestFile(file(), "old content that is longer than the new"));
            ASSERT_EQ(::chmod(QFile::encodeName(file()).constData(), mode_t(c.existingMode)), 0);
        }
        EXPECT_TRUE(AtomicFileWriter::write(file(), "new", c.mode));
        EXPECT_EQ(contents(file()), QByteArray("new"));
        EXPECT_EQ(fileMode(file()), c.expectedMode);
        EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("data.txt")}) << "no temporary file is left";
    }
}

// A link stays a link: the file it points at is replaced, and keeps its mode.
TEST_F(AtomicFileWriterTest, ALinkedFileIsReplacedAndTheLinkKept)
{
    const QString real = testHome.path(QStringLiteral("elsewhere/real.sh"));
    ASSERT_TRUE(writeTestFile(real, "old"));
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0755), 0);
    ASSERT_TRUE(QFile::link(real, file()));

    EXPECT_TRUE(AtomicFileWriter::write(file(), "new", Mode::Shared));
    EXPECT_TRUE(QFileInfo(file()).isSymLink());
    EXPECT_EQ(contents(real), QByteArray("new"));
    EXPECT_EQ(fileMode(real), 0755);
    EXPECT_EQ(QDir(QFileInfo(real).path()).entryList(QDir::Files), QStringList{QStringLiteral("real.sh")});
}

// Each way a write can fail: reported in words, the target as it was, no temporary file.
TEST_F(AtomicFileWriterTest, AFailedWriteLeavesTheTargetAsItWas)
{
    const QByteArray old("old content");
    const struct {
        const char* name;
        std::function<QString()> prepare; // returns the path to write
        QString expectedError;             // empty: any text
    } cases[] = {
        {"folder missing",
         [&] { return folder() + QStringLiteral("/missing/data.txt"); },
         QStringLiteral("No such file or directory")},
        {"folder in the way",
         [&] {
             QDir().mkpath(file());
             writeTestFile(file() + QStringLiteral("/inside"), old);
             return file();
         },
         QStringLiteral("Filename refers to a directory")},
        {"read-only target",
         [&] {
             writeTestFile(file(), old);
             ::chmod(QFile::encodeName(file()).constData(), 0444);
             return file();
         },
         QStringLiteral("Existing file %1 is not writable").arg(file())},
        {"rename fails",
         [&] {
             // Something takes the name between the write and the rename.
             AtomicFileWriter::setBeforeReplace([](const QString& path) {
                 QDir().mkpath(path);
                 writeTestFile(path + QStringLiteral("/inside"), "old content");
             });
             return file();
         },
         QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder());
        const QString path = c.prepare();

        const tl::expected<void, QString> written = AtomicFileWriter::write(path, "new", Mode::Shared);
        AtomicFileWriter::setBeforeReplace({});

        ASSERT_FALSE(written.has_value());
        EXPECT_FALSE(written.error().isEmpty());
        if (!c.expectedError.isEmpty()) {
            EXPECT_EQ(written.error(), c.expectedError);
        }
        if (QFileInfo(path).isDir()) {
            EXPECT_EQ(contents(path + QStringLiteral("/inside")), old);
        } else if (QFileInfo::exists(path)) {
            EXPECT_EQ(contents(path), old);
        }
        EXPECT_EQ(QDir(folder()).entryList({QStringLiteral("data.txt.*")}, QDir::AllEntries), QStringList())
            << "a temporary file is left";
        EXPECT_FALSE(QFileInfo::exists(folder() + QStringLiteral("/missing"))) << "no folder is made";
    }
}

// Run only as the child of the test below: replaces the file named in the environment
// in the given mode and is killed at the last moment before the new file takes its place.
TEST(AtomicFileWriterKilled, DISABLED_IsKilledJustBeforeTheRename)
{
    const QString path = qEnvironmentVariable("DUZIVE_KILLED_WRITER_PATH");
    ASSERT_FALSE(path.isEmpty());
    const Mode mode = qEnvironmentVariable("DUZIVE_KILLED_WRITER_MODE") == QLatin1String("private") ? Mode::Private
                                                                                                   : Mode::Shared;
    AtomicFileWriter::setBeforeReplace([](const QString&) { raise(SIGKILL); });
    AtomicFileWriter::write(path, "new content", mode);
    ADD_FAILURE() << "the write was not interrupted";
}

// A process killed between writing and renaming leaves the old file whole (or none on a
// first write), never an empty or partial one.
TEST_F(AtomicFileWriterTest, AKillBeforeTheRenameLeavesTheOldContent)
{
    for (const bool existing : {true, false}) {
        for (const char* mode : {"shared", "private"}) {
            SCOPED_TRACE(std::string(mode) + (existing ? ", replacing" : ", first write"));
            QDir(folder()).removeRecursively();
            QDir().mkpath(folder());
            if (existing) {
                ASSERT_TRUE(writeTestFile(file(), "old content"));
            }

            QProcess child;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("DUZIVE_KILLED_WRITER_PATH"), file());
            environment.insert(QStringLiteral("DUZIVE_KILLED_WRITER_MODE"), QString::fromLatin1(mode));
            child.setProcessEnvironment(environment);
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--gtest_also_run_disabled_tests"),
                         QStringLiteral("--gtest_filter=AtomicFileWriterKilled.*")});
            ASSERT_TRUE(child.waitForFinished(30000));
            ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAll().toStdString();

            EXPECT_EQ(QFileInfo::exists(file()), existing);
            if (existing) {
                EXPECT_EQ(contents(file()), QByteArray("old content"));
            }
        }
    }
}

// In an open folder, the entry named is replaced whatever it is, a link included: the
// write never goes through the link, and the copied file gets the source's mode.
TEST_F(AtomicFileWriterTest, AnEntryOfAnOpenFolderIsReplacedNeverFollowed)
{
    const QString outside = testHome.path(QStringLiteral("outside.txt"));
    ASSERT_TRUE(writeTestFile(outside, "outside"));
    ASSERT_TRUE(QFile::link(outside, file()));
    const int folderFd = ::open(QFile::encodeName(folder()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folderFd, 0);
    EXPECT_TRUE(AtomicFileWriter::writeAt(folderFd, "data.txt", "new", Mode::Shared, file()));
    EXPECT_FALSE(QFileInfo(file()).isSymLink());
    EXPECT_EQ(contents(file()), QByteArray("new"));
    EXPECT_EQ(contents(outside), QByteArray("outside"));

    ASSERT_EQ(::chmod(QFile::encodeName(outside).constData(), 0750), 0);
    const int sourceFd = ::open(QFile::encodeName(outside).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(sourceFd, 0);
    EXPECT_TRUE(AtomicFileWriter::copyAt(folderFd, "copy.txt", sourceFd, folder() + QStringLiteral("/copy.txt")));
    EXPECT_EQ(contents(folder() + QStringLiteral("/copy.txt")), QByteArray("outside"));
    EXPECT_EQ(fileMode(folder() + QStringLiteral("/copy.txt")), 0750);
    const int folderAsSource = ::open(QFile::encodeName(folder()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_FALSE(AtomicFileWriter::copyAt(folderFd, "bad.txt", folderAsSource, folder() + QStringLiteral("/bad.txt")));
    EXPECT_EQ(folderEntries(), (QStringList{QStringLiteral("copy.txt"), QStringLiteral("data.txt")}));
    ::close(folderAsSource);
    ::close(sourceFd);
    ::close(folderFd);
}

} // namespace
