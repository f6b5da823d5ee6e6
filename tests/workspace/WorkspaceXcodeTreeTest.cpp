#include "services/workspace/WorkspaceStore.h"

#include "workspace/WorkspaceShell.h"
#include "support/EventLoopWait.h"
#include "support/FileTreeDump.h"
#include "support/QuietProjectDocs.h"
#include "support/TestHome.h"

#include "platform/UserDefaults.h"
#include "services/foundation/StudioPreferences.h"
#include "services/workspace/ProjectFilesTree.h"

#include <QDir>

namespace {

// An Xcode project open in the workspace: its navigator, and beside it every other entry
// on disk, so that what the agent or a command writes there shows.
class WorkspaceXcodeTreeTest : public TestHomeFixture {
protected:
    QuietProjectDocs quietDocs;
    UserDefaults defaults{testHome.path(QStringLiteral("workspace-defaults.json"))};
    StudioPreferences prefs{defaults};
    WorkspaceStore workspace{prefs, defaults};

    QString at(const QString& relative) const
    {
        return testHome.home() + QStringLiteral("/DUZIVE/Projects/Repo/") + relative;
    }
    void makeProject()
    {
        ASSERT_TRUE(writeTestFile(at("project.yml"), "name: App\n"
                                                     "targets:\n"
                                                     "  App:\n"
                                                     "    type: application\n"
                                                     "    sources:\n"
                                                     "      - path: App/Sources\n"));
        for (const char* file : {"App/Sources/main.swift", "App/Info.plist", "App.xcodeproj/project.pbxproj",
                                 "Docs/guide.md", "README.md", "notes.txt", "scripts/run.sh"})
            ASSERT_TRUE(writeTestFile(at(QLatin1String(file)), "x"));
    }
    void openRepo()
    {
        workspace.openFolder(QUrl::fromLocalFile(at(QString())), false, false);
        ASSERT_TRUE(processEventsUntil([&] { return workspace.treeRoot() != nullptr; }));
    }
    void shell(const QString& script) { runShellIn(at(QString()), script); }
    QString tree() const { return dumpTree(workspace.treeRoot()); }
    // The Other Files group's lines, then the navigator's.
    static QString projectTree(const QString& otherFiles)
    {
        return QStringLiteral("+Repo Repo/ #folder.fill\n"
                              "  +other-files Other Files/ #tray.full.fill *\n") +
               otherFiles +
               QStringLiteral("  +target:App App/ #app.fill *\n"
                              "    +App/App/Sources Sources/ #folder.fill\n"
                              "      +App/App/Sources/main.swift main.swift #swift\n"
                              "  App.xcodeproj App.xcodeproj/ #hammer.fill\n"
                              "  +Docs Docs/ #book.closed.fill\n"
                              "    +Docs/guide.md guide.md #doc.richtext\n"
                              "  project.yml project.yml #gearshape.fill\n"
                              "  README.md README.md #doc.text\n");
    }
};

} // namespace

TEST_F(WorkspaceXcodeTreeTest, TheNavigatorShowsBesideItEveryOtherEntryOnDiskAndFollowsWrites)
{
    makeProject();
    openRepo();
    // The navigator's folders and files are not shown twice; "App" keeps what its target
    // does not hold.
    const QString before = QStringLiteral("    App App/\n"
                                          "      App/Info.plist Info.plist\n"
                                          "    notes.txt notes.txt\n"
                                          "    scripts scripts/\n"
                                          "      scripts/run.sh run.sh\n");
    EXPECT_EQ(tree().toStdString(), projectTree(before).toStdString());
    EXPECT_TRUE(ProjectFilesTree::isNavigatorTree(workspace.treeRoot()));
    // A grouping node is watched for nothing: it is no folder on disk.
    EXPECT_FALSE(workspace.watchedFolders().contains(at("Other Files")));

    // What the user closed stays closed while the tree follows the disk.
    workspace.treeRoot()->children()->at(1)->setExpanded(false);
    const QString closed = projectTree(before).replace(QStringLiteral("  +target:App"), QStringLiteral("  target:App"));

    // An agent's write at the top of the project, and a folder a command makes and fills.
    ASSERT_TRUE(writeTestFile(at("agent.md"), "# notes\n"));
    workspace.followTreeChange(at("agent.md"));
    shell(QStringLiteral("mkdir -p a/b && echo > a/b/c"));
    const QString after = QStringLiteral("    a a/\n"
                                         "      a/b b/\n"
                                         "        a/b/c c\n"
                                         "    agent.md agent.md\n") +
                          before;
    const QString expected = QString(closed).replace(before, after);
    EXPECT_TRUE(processEventsUntil([&] { return tree() == expected; })) << tree().toStdString();

    // Written into the new folder later: the watch put on it as it came reports it.
    shell(QStringLiteral("echo > a/b/d"));
    EXPECT_TRUE(processEventsUntil([&] { return tree().contains(QStringLiteral("a/b/d d\n")); })) << tree().toStdString();
}

TEST_F(WorkspaceXcodeTreeTest, AnyOtherFolderGetsThePlainTree)
{
    ASSERT_TRUE(writeTestFile(at("Sources.txt"), "x"));
    ASSERT_TRUE(writeTestFile(at("Docs/a.md"), "x"));
    openRepo();
    EXPECT_FALSE(ProjectFilesTree::isNavigatorTree(workspace.treeRoot()));
    EXPECT_EQ(tree(), dumpTree(WorkspaceStore::buildTree(QUrl::fromLocalFile(at(QString())), {}, 0)));
}
