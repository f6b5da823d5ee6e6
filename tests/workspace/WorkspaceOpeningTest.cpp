/*
 * Opens, renames and leaves project folders through a workspace store and checks the title, root,
 * panels, tabs and stored path that result. The fixture swaps the generator of the shared
 * documentation store for one that records project paths, and collects the calls of
 * onProjectOpened in `opened`. Tree building and documentation finish after the call that started
 * them, so tests pump the event loop until the result shows. TearDown() takes the generator out
 * again because the store is shared by the whole process.
 */
#include "services/workspace/WorkspaceStore.h"

#include "support/EventLoopWait.h"
#include "support/InstalledStudioFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/TestClock.h"

#include "platform/UserDefaults.h"
#include "services/docs/ProjectDocStore.h"
#include "services/foundation/StudioPreferences.h"
#include "services/projects/ProjectDiscovery.h"
#include "services/projects/SubProjectStore.h"
#include "services/workspace/WorkspaceSettings.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QMutex>

namespace {

class WorkspaceOpeningTest : public InstalledStudioFixture {
protected:
    void SetUp() override
    {
        InstalledStudioFixture::SetUp();
        // A generation may still run on the pool after the test: it records into state it
        // shares, never into the fixture.
        ProjectDocStore::shared().setGenerator([recorded = documented](const QString& project, const std::optional<QString>&) {
            QMutexLocker lock(&recorded->mutex);
            recorded->projects << project;
            return ProjectDocResult{QStringLiteral("done"), 1, 0};
        });
        // The entry is the path with "+new" attached when a new chat is asked for, so one string
        // checks both arguments: "/p/Shop" with true becomes "/p/Shop+new".
        workspace.onProjectOpened = [this](const QString& path, bool newChat) { opened << path + (newChat ? "+new" : ""); };
    }
    void TearDown() override
    {
        ProjectDocStore::shared().setGenerator({});
        InstalledStudioFixture::TearDown();
    }
    // Pending events are handled first so that finished work can report. The list is copied under
    // the lock because the generator may be adding to it on a pool thread.
    QStringList documentedSoFar()
    {
        QCoreApplication::processEvents();
        QMutexLocker lock(&documented->mutex);
        return documented->projects;
    }
    // A failed ASSERT leaves just this helper. The calling test is marked as failed but goes on
    // with its next line.
    void waitForTree() { ASSERT_TRUE(processEventsUntil([&] { return workspace.treeRoot() != nullptr; })); }

    ScriptedDialogs::Scope dialogs;
    // These three are built in this order and destroyed in reverse: prefs is made from defaults,
    // and workspace from both. Reordering them would hand out objects that are not yet
    // constructed.
    UserDefaults defaults{testHome.path(QStringLiteral("workspace-defaults.json"))};
    StudioPreferences prefs{defaults};
    WorkspaceStore workspace{prefs, defaults};
    QStringList opened;
    struct Documented {
        QMutex mutex;
        QStringList projects;
    };
    std::shared_ptr<Documented> documented = std::make_shared<Documented>();
};

TEST_F(WorkspaceOpeningTest, AFolderOutsideTheWorkspaceShowsTheProjectsFolder)
{
    const QString outside = testHome.path(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(outside));
    // The first flag asks for the onProjectOpened call and the second is handed on as newChat. The
    // hook therefore gets the projects folder, which replaced the requested one, with "+new".
    workspace.openFolder(QUrl::fromLocalFile(outside), true, true);
    EXPECT_EQ(workspace.rootURL(), QUrl::fromLocalFile(projects));
    EXPECT_EQ(workspace.projectTitle(), QStringLiteral("DUZIVE Projects"));
    EXPECT_EQ(WorkspaceSettings::lastProjectPath.value(defaults), projects);
    EXPECT_EQ(opened, QStringList{projects + "+new"});
    EXPECT_EQ(workspace.folderNotice(), WorkspaceStore::outsideFolderNotice(outside, projects));
    EXPECT_TRUE(workspace.folderNotice().contains(QStringLiteral("copy or move its folder into the Projects folder")));
    waitForTree();
    // The first tree of a folder does not count as a reload, so the revision is still 0.
    EXPECT_EQ(workspace.treeRevision(), 0);
    EXPECT_TRUE(documentedSoFar().isEmpty());

    // Inside: "On <name>", and its missing documentation is made.
    const QString shop = projects + QStringLiteral("/Shop");
    ASSERT_TRUE(QDir().mkpath(shop));
    workspace.openFolder(QUrl::fromLocalFile(shop), false, false);
    EXPECT_EQ(workspace.projectTitle(), QStringLiteral("On Shop"));
    EXPECT_TRUE(workspace.folderNotice().isEmpty());
    EXPECT_EQ(WorkspaceSettings::lastProjectPath.value(defaults), shop);
    EXPECT_TRUE(processEventsUntil([&] { return documentedSoFar() == QStringList{shop}; }));
}

TEST_F(WorkspaceOpeningTest, AProjectOpensItselfAndActivatesItsXcodeChild)
{
    const QString game = projects + QStringLiteral("/Game");
    ASSERT_TRUE(writeTestFile(game + "/app/project.yml", "name: Game\n"));
    workspace.openProjectFolder(projects + QStringLiteral("/Nowhere"), true, false);
    // A project folder that does not exist changes nothing: no root is set and the hook is not
    // called, although the flag asks for it.
    EXPECT_FALSE(workspace.rootURL());
    EXPECT_TRUE(opened.isEmpty());

    workspace.openProjectFolder(game, true, false);
    EXPECT_EQ(workspace.rootURL(), QUrl::fromLocalFile(game));
    // The fallback entry has an empty path, so a missing active sub-project fails the comparison
    // and no empty optional is read.
    EXPECT_EQ(SubProjectStore::shared().activeSubProject().value_or(SubProjectEntry{}).path, game + "/app");
    EXPECT_EQ(opened, QStringList{game});
    EXPECT_EQ(workspace.sidebarPanel(), SidebarPanel::files);
    EXPECT_EQ(workspace.mainPanel(), MainPanel::canvas);
    EXPECT_TRUE(processEventsUntil([&] {
        QStringList both = documentedSoFar();
        // The project and its child are documented independently and may finish in either order.
        // Sorting makes the comparison stable, with the parent path first because it is a prefix
        // of the other.
        both.sort();
        return both == QStringList({game, game + "/app"});
    }));
}

TEST_F(WorkspaceOpeningTest, RenamingTakesOneNameAndReopensTheOpenProject)
{
    const QString shop = projects + QStringLiteral("/Shop");
    ASSERT_TRUE(QDir().mkpath(shop));
    ASSERT_TRUE(QDir().mkpath(projects + QStringLiteral("/Taken")));
    workspace.openFolder(QUrl::fromLocalFile(shop), false, false);

    // These are the names that cannot name a sibling folder: nothing at all, the folder itself,
    // its parent, and a path with a separator.
    for (const char* bad : {"", ".", "..", "a/b"}) {
        QCoro::waitFor(workspace.renameProject(shop, QString::fromUtf8(bad)));
        EXPECT_TRUE(QFileInfo(shop).isDir()) << bad;
    }
    // One alert for each of the four rejected names. The count is taken before the attempt with a
    // name already in use, so it does not cover that one.
    EXPECT_EQ(dialogs->asked(ScriptedDialogs::Kind::Alert).size(), 4);
    QCoro::waitFor(workspace.renameProject(shop, QStringLiteral("Taken")));
    EXPECT_TRUE(QFileInfo(shop).isDir());

    // Emptied so that the last check speaks for the rename alone: the project is reopened under
    // its new path without calling the hook.
    opened.clear();
    QCoro::waitFor(workspace.renameProject(shop, QStringLiteral("Store")));
    EXPECT_FALSE(QFileInfo::exists(shop));
    EXPECT_EQ(workspace.projectTitle(), QStringLiteral("On Store"));
    EXPECT_EQ(workspace.rootURL(), QUrl::fromLocalFile(projects + QStringLiteral("/Store")));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(WorkspaceOpeningTest, AgentWritesShowTheChangesOrTheFileAsItNowIs)
{
    // The test clock has to be in place before the typing below, because the time of that typing
    // is later compared with the advanced clock.
    TestClock::Scope clock;
    const QString plain = projects + QStringLiteral("/Plain");
    ASSERT_TRUE(writeTestFile(plain + "/main.c", "old\n"));
    workspace.openFolder(QUrl::fromLocalFile(plain), false, false);
    QCoro::waitFor(workspace.openFile(QUrl::fromLocalFile(plain + "/main.c")));
    workspace.updateActiveText(QStringLiteral("unsaved"));

    // Outside a repository the tab takes the agent's version and is clean again.
    ASSERT_TRUE(writeTestFile(plain + "/main.c", "agent\n"));
    // Another panel is chosen first, so that the switch to Files after the agent's write is
    // visible.
    workspace.setSidebarPanel(SidebarPanel::chats);
    QCoro::waitFor(workspace.agentDidModifyFile(plain + "/main.c"));
    EXPECT_EQ(workspace.activeTab()->text, QStringLiteral("agent\n"));
    EXPECT_FALSE(workspace.activeTab()->dirty);
    EXPECT_EQ(workspace.sidebarPanel(), SidebarPanel::files);

    // Markdown opens in an editable tab like any text file (once the typing is a while
    // back: a tab just typed into keeps the selection).
    clock.clock().advance(std::chrono::seconds(11));
    ASSERT_TRUE(writeTestFile(plain + "/README.md", "# Plain\n"));
    QCoro::waitFor(workspace.agentDidModifyFile(plain + "/README.md"));
    EXPECT_EQ(workspace.mainPanel(), MainPanel::editor);
    ASSERT_EQ(workspace.tabs().size(), 2);
    EXPECT_EQ(workspace.activeTab()->text, QStringLiteral("# Plain\n"));

    // A vanished file leaves the Files panel.
    QCoro::waitFor(workspace.agentDidModifyFile(plain + "/gone.txt"));
    EXPECT_EQ(workspace.sidebarPanel(), SidebarPanel::files);

    // Inside a repository: the Changes panel, the tab untouched.
    ASSERT_TRUE(QDir().mkpath(plain + "/.git"));
    ASSERT_TRUE(writeTestFile(plain + "/main.c", "again\n"));
    QCoro::waitFor(workspace.agentDidModifyFile(plain + "/main.c"));
    EXPECT_EQ(workspace.sidebarPanel(), SidebarPanel::changes);
    // The disk now holds "again", while the tab keeps the text from the earlier write.
    EXPECT_EQ(workspace.tabs().first().text, QStringLiteral("agent\n"));
}

TEST_F(WorkspaceOpeningTest, APausedDiscoveryClearsTheWorkspaceWithoutBuildingATree)
{
    workspace.openFolder(QUrl::fromLocalFile(projects), false, false);
    waitForTree();
    // Taken after the first tree has arrived, so an equal number at the end means that clearing
    // the workspace built no further tree.
    const qint64 revision = workspace.treeRevision();
    // An absent setting means paused, so removing the key is what turns the pause on.
    defaults.remove(ProjectDiscovery::discoveryPaused.key());
    workspace.applyLaunchProjectPolicy();
    EXPECT_FALSE(workspace.treeRoot());
    EXPECT_EQ(workspace.treeRevision(), revision);
    EXPECT_EQ(workspace.projectTitle(), QStringLiteral("DUZIVE"));
}

} // namespace
