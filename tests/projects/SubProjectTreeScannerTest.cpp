/*
 * Builds small folder trees on the real disk under a temporary project folder, runs
 * SubProjectTreeScanner::walk over them and compares the nodes it returns. The fixture's folder()
 * and file() create entries and return their paths, while names() reduces one level of nodes to a
 * comparable list. Together the tests fix the order of a level, the skipped names, what a node
 * carries, the depth limit, and the empty result for a walk that cannot list or was cancelled.
 */
#include "services/projects/SubProjectTreeScanner.h"

#include "platform/CancelToken.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

class SubProjectTreeScannerTest : public TestHomeFixture {
protected:
    QString folder(const QString& relative)
    {
        const QString path = testHome.path("project/" + relative);
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }
    // Makes the parent folders first, because QFile does not create them on open. The destructor
    // of out closes the file on return, so its content is written before a walk starts.
    QString file(const QString& relative)
    {
        const QString path = testHome.path("project/" + relative);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("x");
        return path;
    }
    QString project() const { return testHome.path("project"); }

    static QStringList names(const QList<SubProjectTreeNode>& nodes)
    {
        QStringList names;
        for (const SubProjectTreeNode& node : nodes)
            names << node.name;
        return names;
    }
};

TEST_F(SubProjectTreeScannerTest, OrdersFoldersFirstThenNamesAndSkipsHiddenAndBuildOutput)
{
    struct Case {
        const char* what;
        QStringList folders;
        QStringList files;
        QStringList shown;
    };
    // Folders precede files, and each group is compared character by character without case:
    // "a10.txt" comes before "a2.txt" because '1' is less than '2'.
    const QList<Case> cases{
        {"skips are exact and case-sensitive",
         {"build", "App.xcodeproj", "App.xcworkspace", ".git", ".venv", "node_modules"},
         {},
         {"App.xcworkspace", "node_modules"}},
        {"other spellings stay", {"Build", "App.XCODEPROJ", "builds", "venv"}, {}, {"App.XCODEPROJ", "Build", "builds", "venv"}},
        {"folders first, then case-insensitive names", {"z"}, {"b.txt", "A.txt"}, {"z", "A.txt", "b.txt"}},
        {"names are not compared as numbers", {}, {"a2.txt", "a10.txt"}, {"a10.txt", "a2.txt"}},
        {"hidden files and a skipped file name", {}, {".env", "notes.md", "Tool.xcodeproj", "build"}, {"notes.md"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Entries left from the previous case would appear in this one's listing, so the project
        // is emptied and its root made again.
        QDir(project()).removeRecursively();
        folder(QString());
        for (const QString& name : c.folders)
            folder(name);
        for (const QString& name : c.files)
            file(name);
        EXPECT_EQ(names(SubProjectTreeScanner::walk(project(), 0, 6)), c.shown);
    }
}

TEST_F(SubProjectTreeScannerTest, NodesCarryPathsAndOnlyFilesCarryAUrl)
{
    const QString source = file("Sources/main.swift");
    const QString readme = file("README.md");
    ASSERT_EQ(::symlink(QFile::encodeName(project() + "/Sources").constData(),
                        QFile::encodeName(project() + "/link").constData()), 0);

    const QList<SubProjectTreeNode> nodes = SubProjectTreeScanner::walk(project(), 0, 6);
    // The link sorts among the files, and ahead of README.md only because case is ignored; a
    // case-sensitive compare would put the capital R first.
    ASSERT_EQ(names(nodes), (QStringList{"Sources", "link", "README.md"}));
    const SubProjectTreeNode& sources = nodes.at(0);
    EXPECT_TRUE(sources.isDirectory);
    EXPECT_EQ(sources.id, project() + "/Sources");
    EXPECT_FALSE(sources.url);
    ASSERT_EQ(sources.children.size(), 1);
    EXPECT_EQ(sources.children.at(0).id, source);
    EXPECT_EQ(sources.children.at(0).url, QUrl::fromLocalFile(source));
    // A link is listed as a file and never followed out of the project.
    EXPECT_FALSE(nodes.at(1).isDirectory);
    EXPECT_TRUE(nodes.at(1).children.isEmpty());
    EXPECT_TRUE(nodes.at(1).url);
    EXPECT_EQ(nodes.at(2).url, QUrl::fromLocalFile(readme));
    EXPECT_FALSE(nodes.at(2).iconName);
}

TEST_F(SubProjectTreeScannerTest, NamesEqualButForCaseKeepTheListingOrder)
{
    file("readme");
    file("README");
    file("ReadMe");
    // The unsorted order depends on the file system, so it is read back rather than written down.
    // The three names tie without case, so the sort must leave equal names in place.
    QStringList listed = QDir(project()).entryList(QDir::Files, QDir::Unsorted);
    EXPECT_EQ(names(SubProjectTreeScanner::walk(project(), 0, 6)), listed);
}

TEST_F(SubProjectTreeScannerTest, ListsSevenLevelsAndShowsTheSeventhWithoutChildren)
{
    // Depths 0 to 6 make seven levels. d7 sits at depth 6 and its content would be depth 7, past
    // the limit, so d8 never appears.
    folder("d1/d2/d3/d4/d5/d6/d7/d8");
    QList<SubProjectTreeNode> level = SubProjectTreeScanner::walk(project(), 0, 6);
    QStringList path;
    while (!level.isEmpty()) {
        ASSERT_EQ(level.size(), 1);
        path << level.at(0).name;
        EXPECT_TRUE(level.at(0).isDirectory);
        level = level.at(0).children;
    }
    EXPECT_EQ(path, (QStringList{"d1", "d2", "d3", "d4", "d5", "d6", "d7"}));
    EXPECT_TRUE(SubProjectTreeScanner::walk(project(), 7, 6).isEmpty());
}

TEST_F(SubProjectTreeScannerTest, WhatCannotBeListedHasNoChildren)
{
    EXPECT_TRUE(SubProjectTreeScanner::walk(project() + "/missing", 0, 6).isEmpty());
    // plain.txt stays in the project and is expected again in the listing below.
    EXPECT_TRUE(SubProjectTreeScanner::walk(file("plain.txt"), 0, 6).isEmpty());

    const QString locked = folder("locked");
    file("locked/secret.txt");
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
    // The other user must be able to pass through the temporary root to reach the project at all.
    ASSERT_EQ(::chmod(QFile::encodeName(testHome.root()).constData(), 0755), 0);
    // The superuser lists any folder: the walk then runs on a thread of its own that
    // reaches the disk as an ordinary user.
    QList<SubProjectTreeNode> nodes;
    // On Linux setfsuid affects the calling thread only, so the main thread keeps its rights.
    // Leaving id 0 also drops the capabilities that bypass permission bits, which makes mode 0
    // count.
    std::thread walker([&] {
        const bool asOrdinaryUser = ::geteuid() == 0;
        if (asOrdinaryUser)
            ::setfsuid(65534);
        nodes = SubProjectTreeScanner::walk(project(), 0, 6);
        if (asOrdinaryUser)
            ::setfsuid(0);
    });
    // The walker fills nodes, so it is read only after the join. The mode is restored before the
    // assertions, since a failing ASSERT returns at once and would leave the folder locked.
    walker.join();
    ::chmod(QFile::encodeName(locked).constData(), 0755);
    ASSERT_EQ(names(nodes), (QStringList{"locked", "plain.txt"}));
    EXPECT_TRUE(nodes.at(0).isDirectory);
    EXPECT_TRUE(nodes.at(0).children.isEmpty());
}

TEST_F(SubProjectTreeScannerTest, ACancelledWalkListsNothingMore)
{
    file("a/b/c.txt");
    CancelToken cancel;
    // Cancelled before the walk begins, so even the top-level folder a is missing.
    cancel.cancel();
    EXPECT_TRUE(SubProjectTreeScanner::walk(project(), 0, 6, &cancel).isEmpty());
}

} // namespace
