#include "services/workspace/WorkspaceStore.h"

#include "support/QuietProjectDocs.h"
#include "support/EventLoopWait.h"
#include "support/FileTreeDump.h"
#include "support/TestClock.h"
#include "support/TestHome.h"

#include "platform/UserDefaults.h"
#include "services/foundation/StudioPreferences.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QSignalSpy>

namespace {

class WorkspaceFileTreeTest : public TestHomeFixture {
protected:
    QuietProjectDocs quietDocs;
    UserDefaults defaults{testHome.path(QStringLiteral("workspace-defaults.json"))};
    StudioPreferences prefs{defaults};
    WorkspaceStore workspace{prefs, defaults};

    // A folder the workspace may show: inside the install's projects folder.
    QString at(const QString& relative) const { return testHome.home() + QStringLiteral("/DUZIVE/Projects/Repo/") + relative; }
    void make(const QStringList& paths) const
    {
        for (const QString& path : paths) {
            if (path.endsWith(u'/'))
                ASSERT_TRUE(QDir().mkpath(at(path)));
            else
                ASSERT_TRUE(writeTestFile(at(path), "x"));
        }
    }
    QString plainTree() const { return dumpTree(WorkspaceStore::buildTree(QUrl::fromLocalFile(at(QString())), {}, 0)); }
    void openRepo()
    {
        workspace.openFolder(QUrl::fromLocalFile(at(QString())), false, false);
        ASSERT_TRUE(processEventsUntil([&] { return workspace.treeRoot() != nullptr; }));
    }
};

TEST_F(WorkspaceFileTreeTest, ThePlainTreeListsByNameHidesBuildFoldersAndHiddenEntries)
{
    make({"b.txt", "A.txt", "a.md", "c/", "Build/x", "build/y", "build.gradle", ".git/HEAD", ".env", "node_modules/m/",
          "DerivedData/", "__pycache__/", ".build/", "empty/"});
    EXPECT_EQ(plainTree(),
              "+Repo Repo/\n"
              "  a.md a.md\n"
              "  A.txt A.txt\n"
              "  b.txt b.txt\n"
              "  Build Build/\n"
              "    Build/x x\n"
              "  build.gradle build.gradle\n"
              "  c c/ {}\n"
              "  empty empty/ {}\n");
    // A file given as the root is a node without children.
    EXPECT_EQ(dumpTree(WorkspaceStore::buildTree(QUrl::fromLocalFile(at("a.md")), QString(), 0)), "+a.md a.md\n");
}

TEST_F(WorkspaceFileTreeTest, DeepFoldersStopAtTheDepthLimitAndALinkToAnAncestorIsNotFollowed)
{
    QString deep;
    for (int level = 1; level <= 40; ++level)
        deep += QStringLiteral("d%1/").arg(level);
    make({deep});
    ASSERT_TRUE(QFile::link(at(QString()), at("d1/up")));
    ASSERT_TRUE(QFile::link(at(QString()), at("d1/d2/up-again")));

    const FileTreeNode::Ptr root = WorkspaceStore::buildTree(QUrl::fromLocalFile(at(QString())), QString(), 0);
    FileTreeNode::Ptr node = root;
    int shown = 0;
    while (node->children() && !node->children()->isEmpty()) {
        node = node->children()->constFirst(); // "dN" sorts before "up"
        ++shown;
    }
    // 32 levels of folders below the root; the last is shown and not listed.
    EXPECT_EQ(shown, 32);
    EXPECT_EQ(node->id().count(u'/'), 31);
    EXPECT_FALSE(node->children());

    // The links show as folders that are never listed, so the tree stays finite.
    const FileTreeNode::Ptr d1 = root->children()->constFirst();
    const FileTreeNode::Ptr up = d1->children()->constLast();
    EXPECT_EQ(up->id(), QStringLiteral("d1/up"));
    EXPECT_TRUE(up->isDirectory());
    EXPECT_FALSE(up->children());
}

TEST_F(WorkspaceFileTreeTest, ReloadingBuildsTheOpenFolderAndRaisesTheRevisionOnce)
{
    // No folder: nothing is built and the revision stays.
    QCoro::waitFor(workspace.reloadTree());
    workspace.selectPanel(SidebarPanel::files);
    QCoreApplication::processEvents();
    EXPECT_EQ(workspace.treeRevision(), 0);
    EXPECT_FALSE(workspace.treeRoot());

    make({"src/main.c"});
    openRepo();
    const qint64 revision = workspace.treeRevision();
    QCoro::waitFor(workspace.reloadTree());
    EXPECT_EQ(workspace.treeRevision(), revision + 1);
    EXPECT_EQ(workspace.treeRoot()->thread(), workspace.thread());
    EXPECT_EQ(workspace.treeRoot()->children()->constFirst()->thread(), workspace.thread());

    // An Xcode project gets the navigator tree.
    make({"project.yml", "Sources/App.swift"});
    QCoro::waitFor(workspace.reloadTree());
    EXPECT_EQ(dumpTree(workspace.treeRoot()),
              "+Repo Repo/ #folder.fill\n"
              "  +target:Repo Repo/ #app.fill *\n"
              "    +Repo/Sources Sources/ #folder.fill\n"
              "      +Repo/Sources/App.swift App.swift #swift\n"
              "  project.yml project.yml #gearshape.fill\n");
}

TEST_F(WorkspaceFileTreeTest, NewFolderIsMadeOnceAndTheTreeRebuiltEachTime)
{
    QCoro::waitFor(workspace.newFolder(std::nullopt)); // no folder open: nothing
    make({"sub/"});
    openRepo();
    const qint64 revision = workspace.treeRevision();
    QCoro::waitFor(workspace.newFolder(std::nullopt));
    ASSERT_TRUE(writeTestFile(at("NewFolder/keep.txt"), "kept"));
    QCoro::waitFor(workspace.newFolder(std::nullopt));
    EXPECT_EQ(workspace.treeRevision(), revision + 2);
    EXPECT_TRUE(QFileInfo::exists(at("NewFolder/keep.txt")));
    QCoro::waitFor(workspace.newFolder(at("sub")));
    EXPECT_TRUE(QFileInfo(at("sub/NewFolder")).isDir());
}

TEST_F(WorkspaceFileTreeTest, NewFileNeverReplacesAFileAndOpensInATab)
{
    QCoro::waitFor(workspace.newFile(std::nullopt)); // no folder open: nothing
    EXPECT_TRUE(workspace.tabs().isEmpty());

    TestClock::Scope clock;
    make({"sub/"});
    openRepo();
    // Three files within one second: the later ones take a suffix instead of the same name.
    for (int i = 0; i < 3; ++i)
        QCoro::waitFor(workspace.newFile(at("sub")));
    const QStringList made = QDir(at("sub")).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(made, QStringList({"untitled-1800000000-2.swift", "untitled-1800000000-3.swift",
                                 "untitled-1800000000.swift"}));
    for (const QString& file : made) {
        QFile f(at("sub/") + file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("// New file\n"));
    }
    ASSERT_EQ(workspace.tabs().size(), 3);
    EXPECT_EQ(workspace.activeTab()->text, QStringLiteral("// New file\n"));
    EXPECT_EQ(workspace.sidebarPanel(), SidebarPanel::files);
    EXPECT_EQ(workspace.mainPanel(), MainPanel::editor);
}

} // namespace
