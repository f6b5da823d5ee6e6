/*
 * Builds small folder trees in a temporary directory, removes them with TreeRemoval and then looks
 * at what is left. The removal returns an empty optional on success and a reason on failure, so
 * EXPECT_FALSE on its result means that it worked. Next to each tree stands a Documents folder
 * reached through links, whose contents must come through unchanged. The last test repeats the
 * cases without root's rights, since root passes most permission checks.
 */
#include "platform/TreeRemoval.h"
#include "support/OrdinaryUserRun.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray bytesOf(const QString& path)
{
    // The marker tells a file that cannot be opened from one that is there but empty.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool symlinkAt(const QString& target, const QString& link)
{
    // symlink() stores the target as plain text and does not look it up, which is what lets the
    // test make a dangling link.
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

bool chmodTo(const QString& path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

} // namespace

// What a job leaves in its temporary folder: links to the user's files and folders, and
// folders it took its own rights away from. The whole tree goes; nothing a link names,
// and as an ordinary user (whom missing rights stop, unlike root) too.
TEST(TreeRemoval, TakesTheWholeTreeAndNothingALinkNames)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString documents = scratch.path() + QStringLiteral("/Documents");
    ASSERT_TRUE(writeTestFile(documents + QStringLiteral("/thesis.txt"), "years of work\n"));
    ASSERT_TRUE(writeTestFile(documents + QStringLiteral("/notes/today.txt"), "notes\n"));
    const QString tree = scratch.path() + QStringLiteral("/tree");
    ASSERT_TRUE(writeTestFile(tree + QStringLiteral("/work/sub/file"), "scratch\n"));
    ASSERT_TRUE(symlinkAt(documents, tree + QStringLiteral("/work/documents")));
    ASSERT_TRUE(symlinkAt(documents + QStringLiteral("/thesis.txt"), tree + QStringLiteral("/thesis.txt")));
    ASSERT_TRUE(symlinkAt(tree + QStringLiteral("/nowhere"), tree + QStringLiteral("/dangling")));
    // No rights at all, no write right, no search right.
    ASSERT_TRUE(writeTestFile(tree + QStringLiteral("/locked/inner/file"), "x\n"));
    // The inner folder comes first: once the outer one has mode 0, an ordinary user can no longer
    // reach what is inside it.
    ASSERT_TRUE(chmodTo(tree + QStringLiteral("/locked/inner"), 0));
    ASSERT_TRUE(chmodTo(tree + QStringLiteral("/locked"), 0));
    ASSERT_TRUE(writeTestFile(tree + QStringLiteral("/readonly/file"), "x\n"));
    // With 0500 the file can be seen but not unlinked, since that takes write right on the folder.
    ASSERT_TRUE(chmodTo(tree + QStringLiteral("/readonly"), 0500));
    ASSERT_TRUE(writeTestFile(tree + QStringLiteral("/unsearchable/file"), "x\n"));
    // With 0600 the names can be listed, but nothing behind them can be reached.
    ASSERT_TRUE(chmodTo(tree + QStringLiteral("/unsearchable"), 0600));
    // chmod() follows links, so rights changed through the link into Documents would show here
    // even if no file were lost.
    const QFile::Permissions documentsRights = QFileInfo(documents).permissions();

    const std::optional<QString> why = TreeRemoval::remove(tree);
    EXPECT_FALSE(why) << why.value_or(QString()).toStdString();
    EXPECT_FALSE(QFileInfo::exists(tree));
    EXPECT_EQ(bytesOf(documents + QStringLiteral("/thesis.txt")), QByteArray("years of work\n"));
    EXPECT_EQ(bytesOf(documents + QStringLiteral("/notes/today.txt")), QByteArray("notes\n"));
    EXPECT_EQ(QFileInfo(documents).permissions(), documentsRights);
}

TEST(TreeRemoval, ALinkGivenIsUnlinkedAndAMissingEntryIsNoFailure)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString documents = scratch.path() + QStringLiteral("/Documents");
    ASSERT_TRUE(writeTestFile(documents + QStringLiteral("/thesis.txt"), "years of work\n"));
    const QString link = scratch.path() + QStringLiteral("/link");
    ASSERT_TRUE(symlinkAt(documents, link));

    // A trailing slash makes the system resolve the link to the folder behind it; the removal must
    // still take the link itself.
    EXPECT_FALSE(TreeRemoval::remove(link + QStringLiteral("/")));
    // exists() follows links, so isSymLink() is what tells whether the link itself is gone.
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(bytesOf(documents + QStringLiteral("/thesis.txt")), QByteArray("years of work\n"));
    EXPECT_FALSE(TreeRemoval::remove(scratch.path() + QStringLiteral("/never-there")));
    // This path names the parent of the scratch folder, so a reason must come back and nothing may
    // be removed.
    EXPECT_TRUE(TreeRemoval::remove(scratch.path() + QStringLiteral("/..")));
    EXPECT_TRUE(QFileInfo(documents).isDir());
}

// Run as root, the cases above run once more as an ordinary user.
TEST(TreeRemovalAsAnOrdinaryUser, TheCasesHoldThereToo)
{
    // As a test filter the dot is literal, so this picks the suite above and not this one, which
    // would otherwise start itself again.
    EXPECT_PASSES_AS_ORDINARY_USER(QStringLiteral("TreeRemoval.*"));
}
