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
#include <functional>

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

    // An Xcode project's tree is its navigator (here the one target a "Sources" folder
    // makes) with, at its top, every entry on disk it does not hold: no file beside the
    // project's own is hidden, none is shown twice.
    make({"project.yml", "Sources/App.swift", "notes.md"});
    QCoro::waitFor(workspace.reloadTree());
    EXPECT_EQ(dumpTree(workspace.treeRoot()).toStdString(),
              "+Repo Repo/ #folder.fill\n"
              "  +other-files Other Files/ #tray.full.fill *\n"
              "    notes.md notes.md\n"
              "    src src/\n"
              "      src/main.c main.c\n"
              "  +target:Repo Repo/ #app.fill *\n"
              "    +Repo/Sources Sources/ #folder.fill\n"
              "      +Repo/Sources/App.swift App.swift #swift\n"
              "  project.yml project.yml #gearshape.fill\n");
}

// The tree the agent's writes leave must be the tree a fresh build of the folder makes:
// what a restart or the refresh button would show.
TEST_F(WorkspaceFileTreeTest, AgentWritesChangeTheirEntriesInPlaceToTheTreeOnDisk)
{
    make({"Package.swift", "Sources/App.swift"});
    openRepo();
    const FileTreeNode::Ptr shown = workspace.treeRoot();
    QSignalSpy rebuilt(&workspace, &WorkspaceStore::treeRootChanged);
    const qint64 revision = workspace.treeRevision();
    const auto showsDisk = [&] { return dumpTree(workspace.treeRoot()) == plainTree(); };

    const struct {
        const char* what;
        std::function<void()> change;
        QStringList reported;
    } steps[] = {
        {"new files beside the project's own",
         [&] { make({"notes.md", "todo.md", "plan.txt"}); }, {"notes.md", "todo.md", "plan.txt"}},
        {"a file written again", [&] { make({"notes.md"}); }, {"notes.md"}},
        {"a file in new folders", [&] { make({"docs/design/plan.txt"}); }, {"docs/design/plan.txt"}},
        {"a file in a listed folder", [&] { make({"Sources/Model.swift"}); }, {"Sources/Model.swift"}},
        {"a file written and deleted before it was read",
         [&] { make({"scratch.txt"}); QFile::remove(at("scratch.txt")); }, {"scratch.txt"}},
        {"a deleted file", [&] { QFile::remove(at("todo.md")); }, {"todo.md"}},
        {"a file that became a folder",
         [&] { QFile::remove(at("plan.txt")); make({"plan.txt/inside.txt"}); }, {"plan.txt/inside.txt"}},
        {"hidden and build entries, never shown", [&] { make({".cache/x", "build/out.o"}); }, {".cache/x", "build/out.o"}},
        {"a path outside the folder", [&] {}, {"../Other/file.txt"}},
    };
    for (const auto& step : steps) {
        step.change();
        for (const QString& path : step.reported)
            QCoro::waitFor(workspace.agentDidModifyFile(at(path)));
        EXPECT_TRUE(processEventsUntil(showsDisk)) << step.what << "\n"
                                                   << dumpTree(workspace.treeRoot()).toStdString();
    }
    EXPECT_TRUE(dumpTree(shown).contains("  notes.md notes.md\n"));
    EXPECT_FALSE(dumpTree(shown).contains("todo.md"));
    // Each write cost its own entry: the tree shown is the one built at the opening.
    EXPECT_EQ(workspace.treeRoot(), shown);
    EXPECT_EQ(rebuilt.count(), 0);
    EXPECT_EQ(workspace.treeRevision(), revision);

    // A restart opens the folder afresh and shows the same.
    WorkspaceStore restarted{prefs, defaults};
    restarted.openFolder(QUrl::fromLocalFile(at(QString())), false, false);
    ASSERT_TRUE(processEventsUntil([&] { return restarted.treeRoot() != nullptr; }));
    EXPECT_EQ(dumpTree(restarted.treeRoot()), dumpTree(shown));
}

// Opening a project writes its documentation on the pool, after the tree was read.
TEST_F(WorkspaceFileTreeTest, TheDocumentationWrittenAfterOpeningShowsInTheTree)
{
    ProjectDocStore::shared().setGenerator([](const QString& project, const std::optional<QString>&) {
        writeTestFile(project + QStringLiteral("/Docs/ARCHITECTURE.md"), "# Architecture\n");
        return ProjectDocResult{QStringLiteral("done"), 1, 0};
    });
    make({"main.c"});
    openRepo();
    // The folder may show before its file lands in it; the tree ends as the disk is.
    EXPECT_TRUE(processEventsUntil([&] { return dumpTree(workspace.treeRoot()).contains("Docs/ARCHITECTURE.md"); }))
        << dumpTree(workspace.treeRoot()).toStdString();
    EXPECT_EQ(dumpTree(workspace.treeRoot()), plainTree());
}

TEST_F(WorkspaceFileTreeTest, TenThousandWritesInOneRunEndAsTheFolderOnDisk)
{
    make({"src/main.c"});
    openRepo();
    const FileTreeNode::Ptr shown = workspace.treeRoot();
    QSignalSpy rebuilt(&workspace, &WorkspaceStore::treeRootChanged);
    for (int i = 0; i < 10000; ++i) {
        const QString relative = QStringLiteral("gen/part%1/file%2.txt").arg(i % 10).arg(i);
        make({relative});
        workspace.followTreeChange(at(relative));
    }
    ASSERT_TRUE(processEventsUntil([&] { return dumpTree(workspace.treeRoot()) == plainTree(); },
                                   std::chrono::seconds(60)));
    EXPECT_EQ(workspace.treeRoot(), shown);
    EXPECT_EQ(rebuilt.count(), 0);

    // The same while a rebuild reads the folder: it ends as the disk is too.
    (void)workspace.reloadTree();
    make({"late.txt"});
    workspace.followTreeChange(at("late.txt"));
    EXPECT_TRUE(processEventsUntil([&] { return workspace.treeRoot() != shown && dumpTree(workspace.treeRoot()) == plainTree(); }));
}

TEST_F(WorkspaceFileTreeTest, AFolderThatVanishesWhileOpenLeavesTheTree)
{
    make({"a.txt", "sub/deeper/b.txt"});
    openRepo();
    ASSERT_TRUE(QDir(at("sub")).removeRecursively());
    workspace.followTreeChange(at("sub/deeper/b.txt"));
    EXPECT_TRUE(processEventsUntil([&] { return dumpTree(workspace.treeRoot()) == "+Repo Repo/\n  a.txt a.txt\n"; }))
        << dumpTree(workspace.treeRoot()).toStdString();

    // The open folder itself: read again whole, it is no folder any more.
    ASSERT_TRUE(QDir(at(QString())).removeRecursively());
    workspace.followTreeChange(at("a.txt"));
    EXPECT_TRUE(processEventsUntil([&] { return !workspace.treeRoot()->isDirectory(); }));
    EXPECT_FALSE(workspace.treeRoot()->children());
}

} // namespace
