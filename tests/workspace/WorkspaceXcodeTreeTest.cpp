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
#include <QSignalSpy>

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

namespace {

// A project file with one group holding a folder's two files and one target building them.
constexpr char kGroupAndTarget[] = R"({
	objects = {
		F1 = {isa = PBXFileReference; path = main.swift; sourceTree = "<group>"; };
		F2 = {isa = PBXFileReference; path = View.swift; sourceTree = "<group>"; };
		B1 = {isa = PBXBuildFile; fileRef = F1; };
		G0 = {isa = PBXGroup; children = (G1); sourceTree = "<group>"; };
		G1 = {isa = PBXGroup; children = (F1, F2); path = Demo; sourceTree = "<group>"; };
		S1 = {isa = PBXSourcesBuildPhase; files = (B1); };
		T1 = {isa = PBXNativeTarget; buildPhases = (S1); name = Demo; productType = "com.apple.product-type.application"; };
		P1 = {isa = PBXProject; mainGroup = G0; targets = (T1); };
	};
	rootObject = P1;
})";

} // namespace

// Only a project file: its target and group, the other entries beside them, and what a
// command writes into the group's folder (whose every file the group held) shows there.
TEST_F(WorkspaceXcodeTreeTest, AProjectFileAloneShowsItsNavigatorAndEverythingElseOnDisk)
{
    ASSERT_TRUE(writeTestFile(at("Demo.xcodeproj/project.pbxproj"), kGroupAndTarget));
    for (const char* file : {"Demo/main.swift", "Demo/View.swift", "notes.txt"})
        ASSERT_TRUE(writeTestFile(at(QLatin1String(file)), "x"));
    openRepo();
    const QString navigator = QStringLiteral("  +target:Demo Demo/ #app.fill *\n"
                                             "    Demo/main.swift main.swift #swift\n"
                                             "  +Demo Demo/ #folder.fill *\n"
                                             "    Demo/main.swift main.swift #swift\n"
                                             "    Demo/View.swift View.swift #swift\n"
                                             "  Demo.xcodeproj Demo.xcodeproj/ #hammer.fill\n");
    const auto shown = [&](const QString& otherFiles) {
        return QStringLiteral("+Repo Repo/ #folder.fill\n"
                              "  +other-files Other Files/ #tray.full.fill *\n") +
               otherFiles + navigator;
    };
    EXPECT_EQ(tree().toStdString(), shown(QStringLiteral("    notes.txt notes.txt\n")).toStdString());
    EXPECT_TRUE(workspace.treeNotice().isEmpty());

    ASSERT_TRUE(processEventsUntil([&] { return workspace.watchedFolders().contains(at("Demo")); }));
    ASSERT_TRUE(writeTestFile(at("agent.md"), "x"));
    workspace.followTreeChange(at("agent.md"));
    shell(QStringLiteral("mkdir -p a/b && echo > a/b/c && echo > Demo/Later.swift"));
    const QString expected = shown(QStringLiteral("    a a/\n"
                                                  "      a/b b/\n"
                                                  "        a/b/c c\n"
                                                  "    agent.md agent.md\n"
                                                  "    Demo Demo/\n"
                                                  "      Demo/Later.swift Later.swift\n"
                                                  "    notes.txt notes.txt\n"));
    EXPECT_TRUE(processEventsUntil([&] { return tree() == expected; })) << tree().toStdString();

    // The project file names a file that goes: shown as missing, not as present.
    shell(QStringLiteral("rm Demo/View.swift"));
    EXPECT_TRUE(processEventsUntil([&] {
        return tree().contains(QStringLiteral("Demo/View.swift View.swift #exclamationmark.triangle.fill !\n"));
    })) << tree().toStdString();
}

// A damaged project file: the plain tree, and one notice however often the tree is built.
TEST_F(WorkspaceXcodeTreeTest, ADamagedProjectFileShowsThePlainTreeAndSaysSoOnce)
{
    ASSERT_TRUE(writeTestFile(at("Demo.xcodeproj/project.pbxproj"), QByteArray(kGroupAndTarget).left(120)));
    ASSERT_TRUE(writeTestFile(at("Demo/main.swift"), "x"));
    QSignalSpy notices(&workspace, &WorkspaceStore::treeNoticeChanged);
    openRepo();
    EXPECT_FALSE(ProjectFilesTree::isNavigatorTree(workspace.treeRoot()));
    EXPECT_EQ(tree(), dumpTree(WorkspaceStore::buildTree(QUrl::fromLocalFile(at(QString())), {}, 0)));
    EXPECT_TRUE(workspace.treeNotice().contains(QLatin1String("Demo.xcodeproj: its project.pbxproj is damaged (line")))
        << workspace.treeNotice().toStdString();
    QCoro::waitFor(workspace.reloadTree());
    shell(QStringLiteral("echo > more.txt"));
    ASSERT_TRUE(processEventsUntil([&] { return tree().contains(QStringLiteral("more.txt")); }));
    EXPECT_EQ(notices.size(), 1);

    // Mended: the navigator, and the notice gone.
    ASSERT_TRUE(writeTestFile(at("Demo.xcodeproj/project.pbxproj"), kGroupAndTarget));
    QCoro::waitFor(workspace.reloadTree());
    EXPECT_TRUE(ProjectFilesTree::isNavigatorTree(workspace.treeRoot()));
    EXPECT_TRUE(workspace.treeNotice().isEmpty());
}
