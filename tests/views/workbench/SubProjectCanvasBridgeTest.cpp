/*
 * Drives a live SubProjectCanvasBridge against real project folders in a test home and checks what
 * its list, its tree and the workspace show afterwards. A test writes folders and store entries
 * through listed(), builds the bridge with bridge(), acts by click, press, drag or coroutine, then
 * waits on the event loop before reading the rows back with shownNames(). Trees load in the
 * background, so an expectation read before settle() or a processEventsUntil() may still see the
 * earlier tree. The bridge, the list and the tests share one SubProjectStore, one WorkspaceStore
 * and one set of defaults.
 */
#include "views/workbench/SubProjectCanvasBridge.h"

#include "support/EventLoopWait.h"
#include "support/InstalledStudioFixture.h"
#include "support/PanelHandleDrag.h"
#include "support/ProjectFolder.h"
#include "support/QuietProjectDocs.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHome.h"

#include "platform/UserDefaults.h"
#include "services/foundation/StudioPreferences.h"
#include "services/foundation/StudioSettings.h"
#include "services/projects/ProjectDiscovery.h"
#include "services/projects/ProjectRegistry.h"
#include "services/projects/SubProjectStore.h"
#include "services/workspace/WorkspaceStore.h"
#include "views/common/LazyRowColumn.h"
#include "views/common/PanelResizeHandle.h"
#include "views/workbench/SubProjectListPane.h"
#include "views/workbench/SubProjectTreeView.h"
#include "views/common/FileTreeModel.h"
#include "workspace/WorkspaceShell.h"
#include "support/FileTreeDump.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QSemaphore>
#include <QTest>
#include <atomic>
#include <memory>

namespace {

// The stores are members and the bridge is a raw pointer built on references to them. TearDown
// deletes it while they are still alive, since members are destroyed only after TearDown has run.
class SubProjectCanvasBridgeTest : public InstalledStudioFixture {
protected:
    void TearDown() override
    {
        // A tree still held by a failed test goes on and is dropped.
        released.release(100);
        // Deleting null does nothing, so a test that stops before building the bridge ends here
        // without trouble.
        delete m_bridge;
        InstalledStudioFixture::TearDown();
    }

    // Builds the bridge on the first call and returns the same one afterwards, so services passed
    // to a later call are ignored. Store entries and preferences set before the first call are
    // what the bridge starts with, and its first load has settled when this returns.
    SubProjectCanvasBridge& bridge(SubProjectCanvasBridge::Services services = {})
    {
        if (!m_bridge) {
            services.registry = &registry;
            m_bridge = new SubProjectCanvasBridge(workspace, subProjects, prefs, services);
            m_bridge->resize(900, 600);
            m_bridge->show();
            settle();
        }
        return *m_bridge;
    }
    // Needs m_bridge to be built already. A timeout fails the test, but ASSERT_TRUE returns from
    // this function alone, so the calling test carries on with its next line.
    void settle() { ASSERT_TRUE(processEventsUntil([&] { return !m_bridge->isBusy(); })); }

    // Creates the folder on disk and appends a matching entry to the store, keeping those already
    // there. The entry's path is the one makeProjectFolder() returned, which the tests compare
    // with the paths shown later.
    SubProjectEntry listed(const QString& name, const std::map<QString, QByteArray>& files)
    {
        const QString path = makeProjectFolder(projects + "/" + name, files);
        SubProjectEntry entry{name, path, "python_server", QDateTime::currentDateTimeUtc()};
        QList<SubProjectEntry> entries = subProjects.subProjects();
        entries.append(entry);
        subProjects.setSubProjects(entries);
        return entry;
    }
    // The rows on show, top to bottom, indented two spaces a level.
    QStringList shownNames() const
    {
        QStringList names;
        const SubProjectTreeView& tree = *m_bridge->tree();
        const QModelIndex top = tree.rootIndex();
        // An invalid root index means the top of the model in Qt, so without this return the walk
        // would list top-level rows as if they belonged to a shown folder.
        if (!top.isValid())
            return names;
        // indexBelow() steps to the next row that is on show, so the children of a closed folder
        // are left out.
        for (QModelIndex at = tree.model()->index(0, 0, top); at.isValid(); at = tree.indexBelow(at)) {
            int depth = 0;
            // Counts the parents below the shown folder. For src/main.py the first parent is src,
            // which gives 1, and the next is the shown folder, which stops the count, so the row
            // is written as "  main.py".
            for (QModelIndex up = at.parent(); up.isValid() && up != top; up = up.parent())
                ++depth;
            names << QString(depth * 2, u' ') + at.data().toString();
        }
        return names;
    }
    // Returns the first visible row with this bare name at whatever depth, or an invalid index if
    // there is none. A file inside a closed folder is not found, and of two rows with one name the
    // upper one wins.
    QModelIndex rowNamed(const QString& name) const
    {
        const SubProjectTreeView& tree = *m_bridge->tree();
        for (QModelIndex at = tree.model()->index(0, 0, tree.rootIndex()); at.isValid(); at = tree.indexBelow(at)) {
            if (at.data().toString() == name)
                return at;
        }
        return {};
    }

    ScriptedDialogs::Scope dialogs;
    QuietProjectDocs quietDocs;
    // Members are initialised in the order they are declared: prefs reads from defaults, workspace
    // takes both, and registry points at subProjects. Moving one above what it depends on would
    // hand it an object not yet built.
    UserDefaults defaults{testHome.path(QStringLiteral("bridge-defaults.json"))};
    StudioPreferences prefs{defaults};
    WorkspaceStore workspace{prefs, defaults};
    SubProjectStore subProjects;
    ProjectRegistry registry{nullptr, &subProjects};
    // Starts with no permits, so an acquire() blocks until a test or TearDown releases one.
    QSemaphore released;
    SubProjectCanvasBridge* m_bridge = nullptr;
};

TEST_F(SubProjectCanvasBridgeTest, WithoutAnActiveProjectThePaneAsksForOneAndAnEmptyProjectShowsAnEmptyTree)
{
    bridge();
    EXPECT_TRUE(bridge().showsPlaceholder());
    EXPECT_EQ(bridge().placeholder()->text(), "Select a sub-project");
    EXPECT_EQ(bridge().list()->rows()->rowCount(), 0);

    // A project without files must still count as a project: the placeholder goes, although the
    // tree has no row to show in its place.
    const SubProjectEntry empty = listed("Empty", {});
    subProjects.setActiveSubProject(empty);
    settle();
    EXPECT_FALSE(bridge().showsPlaceholder());
    EXPECT_TRUE(shownNames().isEmpty());
    EXPECT_EQ(bridge().activeProjectPath(), empty.path);
    EXPECT_EQ(bridge().activeProjectType(), "python_server");
}

TEST_F(SubProjectCanvasBridgeTest, ListHighlightsTheEntryWithExactlyTheActivePathAndOffersItsMenu)
{
    const SubProjectEntry upper = listed("Shop", {{"a.py", "x"}});
    // Differs from the first entry in letter case alone and is not created on disk. A comparison
    // that ignored case would highlight both rows.
    const SubProjectEntry lower{"shop", projects + "/shop", "python_server", {}};
    // Replaces the list that listed() wrote, so the store holds exactly these two entries.
    subProjects.setSubProjects({upper, lower});
    subProjects.setActiveSubProject(upper);
    SubProjectListPane& list = *bridge().list();
    EXPECT_TRUE(list.isActive(upper));
    EXPECT_FALSE(list.isActive(lower));
    EXPECT_EQ(list.rows()->rowCount(), 2);
    EXPECT_EQ(SubProjectListPane::titles(list.menuFor(upper)),
              (QStringList{"Open", "Show in Files", "-", "Remove from list", "Delete from disk…"}));

    subProjects.setActiveSubProject(std::nullopt);
    EXPECT_FALSE(list.isActive(upper));
}

TEST_F(SubProjectCanvasBridgeTest, PressingAnEntryActivatesItOpensItsFolderAndShowsItsTree)
{
    // build/out.txt and .env are there to be left out: the rows expected below name neither.
    const SubProjectEntry shop = listed("Shop", {{"src/main.py", "print()\n"}, {"README.md", "# Shop\n"},
                                                 {"build/out.txt", "x"}, {".env", "SECRET=1"}});
    bridge();
    // The row's widget appears some time after the entry is listed, and a click needs a widget to
    // land on.
    ASSERT_TRUE(processEventsUntil([&] { return bridge().list()->rows()->rowWidget(0) != nullptr; }));
    QTest::mouseClick(bridge().list()->rows()->rowWidget(0), Qt::LeftButton);
    settle();
    ASSERT_TRUE(subProjects.activeSubProject());
    EXPECT_EQ(subProjects.activeSubProject()->path, shop.path);
    ASSERT_TRUE(workspace.rootURL());
    EXPECT_EQ(workspace.rootURL()->toLocalFile(), shop.path);
    // The Files tree's own nodes, in its order (folders not first).
    EXPECT_TRUE(bridge().showsWorkspaceTree());
    EXPECT_EQ(bridge().tree()->shownFolder(), workspace.treeRoot());
    EXPECT_EQ(shownNames(), (QStringList{"README.md", "src", "  main.py"}));

    // A press closes and opens a folder in this column only: the Files tree keeps its own.
    SubProjectTreeView& tree = *bridge().tree();
    // Folders start open, so the first press closes src and hides main.py, and the second brings
    // it back, which makes three rows again.
    tree.press(rowNamed("src"));
    EXPECT_EQ(shownNames(), (QStringList{"README.md", "src"}));
    tree.press(rowNamed("src"));
    EXPECT_EQ(shownNames().size(), 3);
    // The row is open in this column while the shared node still says it is not expanded, so the
    // open state must live in the view and not in the node.
    EXPECT_FALSE(bridge().tree()->treeModel()->node(rowNamed("src"))->isExpanded());
}

TEST_F(SubProjectCanvasBridgeTest, AFileClickFillsTheCanvasAndAnImageOpensAsEmptyText)
{
    // The size is given so that exactly these ten bytes are written. They are not valid UTF-8, as
    // 0x89 and 0xff cannot begin a character, so the file cannot be read as text.
    const SubProjectEntry shop = listed("Shop", {{"main.py", "print('hi')\n"}, {"logo.png", QByteArray("\x89PNG\r\n\x1a\n\xff\xfe", 10)}});
    // Made active before the bridge exists, so the settle() inside bridge() already covers the
    // loading of this tree and the rows can be looked up at once.
    subProjects.setActiveSubProject(shop);
    bridge();
    SubProjectTreeView& tree = *bridge().tree();

    // A real click on the file's row.
    const QModelIndex script = rowNamed("main.py");
    ASSERT_TRUE(script.isValid());
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(script).center());
    ASSERT_TRUE(processEventsUntil([&] { return workspace.mainPanel() == MainPanel::canvas; }));
    EXPECT_EQ(workspace.canvasPath(), shop.path + "/main.py");
    EXPECT_EQ(workspace.canvasContent(), "print('hi')\n");
    EXPECT_EQ(workspace.canvasLanguage(), "Python");
    ASSERT_TRUE(workspace.activeTab());
    EXPECT_EQ(workspace.activeTab()->url, QUrl::fromLocalFile(shop.path + "/main.py"));

    // Leaves the canvas first. Otherwise the next wait would be met at once by the panel main.py
    // opened, and the checks could read the old file.
    workspace.setMainPanel(MainPanel::editor);
    tree.press(rowNamed("logo.png"));
    ASSERT_TRUE(processEventsUntil([&] { return workspace.mainPanel() == MainPanel::canvas; }));
    EXPECT_EQ(workspace.canvasPath(), shop.path + "/logo.png");
    EXPECT_EQ(workspace.canvasContent(), "");
    EXPECT_EQ(workspace.canvasLanguage(), "Plain Text");
}

TEST_F(SubProjectCanvasBridgeTest, ListWidthIsClampedAndADragStoresOnlyWidthsWithinBounds)
{
    // A stored 100 is raised to 140, 500 is lowered to 360, and 200 lies within the bounds and
    // stays.
    for (const auto& [stored, shown] : std::vector<std::pair<double, double>>{{100, 140}, {500, 360}, {200, 200}})
        EXPECT_EQ(SubProjectCanvasBridge::listWidth(stored), shown);
    prefs.setSubProjectTreeWidth(500);
    bridge();
    EXPECT_LE(bridge().list()->width(), 360);

    prefs.setSubProjectTreeWidth(200);
    // From a width of 200 this asks for 1200, far past the upper bound, so 360 is what gets
    // stored. The drag back then asks for 360 - 1000 = -640 and ends at 140.
    dragPanelHandle(bridge().handle(), QPointF(1000, 0));
    // Read through the defaults and not from the widget, to check the stored value itself.
    EXPECT_EQ(StudioSettings::subProjectTreeWidth.value(defaults), 360);
    dragPanelHandle(bridge().handle(), QPointF(-1000, 0));
    EXPECT_EQ(StudioSettings::subProjectTreeWidth.value(defaults), 140);
    EXPECT_EQ(bridge().list()->width(), 140);
}

TEST_F(SubProjectCanvasBridgeTest, CancelledDeleteShowsTheGateLineAndKeepsTheEntry)
{
    const SubProjectEntry shop = listed("Shop", {{"a.py", "x"}});
    bridge();
    // Answers the confirmation with no, so the deletion is refused before anything on disk is
    // touched.
    dialogs->setDefaultQuestionAnswer(false);
    // Runs the event loop until the coroutine has ended, so the alert has been recorded by the
    // next line.
    QCoro::waitFor(bridge().list()->deleteFromDisk(shop));

    const QList<ScriptedDialogs::Asked> alerts = dialogs->asked(ScriptedDialogs::Kind::Alert);
    // Has to stop the test on failure, because alerts.at(0) below needs an element.
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.at(0).title, "Could not delete project");
    EXPECT_TRUE(alerts.at(0).message.startsWith(QStringLiteral("❌"))) << alerts.at(0).message.toStdString();
    EXPECT_TRUE(QFileInfo::exists(shop.path));
    EXPECT_EQ(subProjects.subProjects().size(), 1);
}

TEST_F(SubProjectCanvasBridgeTest, DeletingTheOpenFolderClosesItAndDeletingAnotherReloadsTheTree)
{
    const SubProjectEntry shop = listed("Shop", {{"a.py", "x"}});
    const SubProjectEntry old = listed("Old", {{"b.py", "x"}});
    const SubProjectEntry open = listed("Open", {{"c.py", "x"}});
    subProjects.setActiveSubProject(shop);
    bridge();
    EXPECT_EQ(shownNames(), QStringList{"a.py"});
    dialogs->setDefaultQuestionAnswer(true);

    // Another folder: the active project's tree is read again.
    makeProjectFolder(shop.path, {{"added.py", "x"}});
    QCoro::waitFor(bridge().list()->deleteFromDisk(old));
    settle();
    EXPECT_FALSE(QFileInfo::exists(old.path));
    EXPECT_EQ(shownNames(), (QStringList{"a.py", "added.py"}));
    EXPECT_TRUE(dialogs->asked(ScriptedDialogs::Kind::Alert).isEmpty());

    // The open folder: the launch policy closes it while discovery is paused.
    workspace.openFolder(QUrl::fromLocalFile(open.path), false, false);
    ProjectDiscovery::discoveryPaused.set(true);
    QCoro::waitFor(bridge().list()->deleteFromDisk(open));
    EXPECT_FALSE(QFileInfo::exists(open.path));
    EXPECT_FALSE(workspace.rootURL());
    for (const SubProjectEntry& entry : subProjects.subProjects())
        EXPECT_NE(entry.path, open.path);
}

// Every entry of a tree below `folder`, as shownNames() writes the rows of a tree opened whole.
QStringList entriesBelow(const FileTreeNode& folder, int depth = 0)
{
    QStringList names;
    // A node without a child list ends the recursion and adds nothing.
    if (!folder.children())
        return names;
    for (const FileTreeNode::Ptr& child : *folder.children()) {
        names << QString(depth * 2, u' ') + child->name();
        names << entriesBelow(*child, depth + 1);
    }
    return names;
}

// The column shows the Files tree's own nodes: the same entries, left out by the same
// rules, and what a command or the agent writes reaches both by the one refresh path.
TEST_F(SubProjectCanvasBridgeTest, TheColumnAndTheFilesTreeShowTheSameEntries)
{
    // __pycache__, node_modules and .env are expected in neither tree, so both leave out the same
    // three.
    const SubProjectEntry api = listed("Api", {{"main.py", "x"}, {"__pycache__/m.pyc", "x"}, {"node_modules/x/i.js", "x"},
                                               {".env", "x"}, {"lib/util.py", "x"}});
    subProjects.setActiveSubProject(api);
    workspace.openFolder(QUrl::fromLocalFile(api.path), false, false);
    bridge();
    ASSERT_TRUE(processEventsUntil([&] { return bridge().showsWorkspaceTree(); }));
    EXPECT_EQ(bridge().tree()->shownFolder(), workspace.treeRoot());
    EXPECT_EQ(shownNames(), (QStringList{"lib", "  util.py", "main.py"}));
    EXPECT_EQ(shownNames(), entriesBelow(*workspace.treeRoot()));

    // A command makes folders and fills them at once; the agent writes at the top.
    ASSERT_TRUE(processEventsUntil([&] { return workspace.watchedFolders().contains(api.path); }));
    // Both folders and the file may exist before a watch on the new folder a can begin, so its
    // contents have to be found by listing it and not from later events alone.
    runShellIn(api.path, "mkdir -p a/b && echo > a/b/c");
    ASSERT_TRUE(writeTestFile(api.path + "/agent.md", "x"));
    workspace.followTreeChange(api.path + "/agent.md");
    // Folders and files are sorted together by name, which puts agent.md between the folders a and
    // lib.
    const QStringList expected{"a", "  b", "    c", "agent.md", "lib", "  util.py", "main.py"};
    EXPECT_TRUE(processEventsUntil([&] { return shownNames() == expected; })) << shownNames().join('|').toStdString();
    EXPECT_EQ(entriesBelow(*workspace.treeRoot()), expected);

    // A sub-project whose Xcode project sits in a child folder: that folder's node of the
    // Files tree.
    const SubProjectEntry shop = listed("Shop", {{"app/project.yml", "targets:\n  App:\n    sources: [Sources]\n"},
                                                 {"app/Sources/A.swift", "x"}, {"notes.md", "x"}});
    subProjects.setActiveSubProject(shop);
    workspace.openFolder(QUrl::fromLocalFile(shop.path), false, false);
    ASSERT_TRUE(processEventsUntil([&] {
        // The first test rules out null. With no folder shown and none listed yet, both sides
        // would be null and equal, and the wait would end too early.
        return bridge().tree()->shownFolder() && bridge().tree()->shownFolder() == workspace.listedFolderNode(shop.path + "/app");
    }));
    EXPECT_TRUE(bridge().showsWorkspaceTree());
    // notes.md lies above app and is therefore not shown. project.yml comes before Sources
    // although a capital S sorts first in byte order, so letter case does not decide the order.
    EXPECT_EQ(shownNames(), (QStringList{"project.yml", "Sources", "  A.swift"}));
}

TEST_F(SubProjectCanvasBridgeTest, RemoveFromListKeepsTheFolder)
{
    const SubProjectEntry shop = listed("Shop", {{"a.py", "x"}});
    bridge();
    // Plain call without a wait: the entry must be gone from the store when it returns.
    bridge().list()->removeFromList(shop);
    EXPECT_TRUE(subProjects.subProjects().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(shop.path + "/a.py"));
}

TEST_F(SubProjectCanvasBridgeTest, AnOlderReloadThatEndsLastIsNeverShown)
{
    const SubProjectEntry first = listed("First", {{"first.py", "x"}});
    const SubProjectEntry second = listed("Second", {{"second.py", "x"}});
    // Shared with the loader, which keeps its own reference to the counter. It is atomic because
    // the loader runs off the test's thread: on that thread, acquire() would block the event loop
    // that has to go on.
    auto calls = std::make_shared<std::atomic_int>(0);
    SubProjectCanvasBridge::Services services;
    // The first tree is held until the test lets it go, as a slow disk would hold it.
    services.treeLoader = [calls, held = &released, firstPath = first.path](const QString& path) {
        // The counter moves only for the first project's path, and only its first load is held. A
        // later load of the same folder would pass straight through.
        if (path == firstPath && (*calls)++ == 0)
            held->acquire();
        return SubProjectContext::loadTree(path);
    };
    subProjects.setActiveSubProject(first);
    // Built by hand, because bridge() would call settle() and wait for the very load that is being
    // held.
    m_bridge = new SubProjectCanvasBridge(workspace, subProjects, prefs, services);
    m_bridge->show();
    // Makes sure the first load has really begun before the switch. Otherwise it might be skipped,
    // and nothing old would be left to arrive late.
    ASSERT_TRUE(processEventsUntil([&] { return calls->load() == 1; }));

    subProjects.setActiveSubProject(second);
    ASSERT_TRUE(processEventsUntil([&] { return shownNames() == QStringList{"second.py"}; }));
    // Lets the old load end after the newer tree is already on show. Its result has to be dropped,
    // so the rows must be the same after settling.
    released.release();
    settle();
    EXPECT_EQ(shownNames(), QStringList{"second.py"});
    EXPECT_EQ(m_bridge->activeProjectPath(), second.path);
}

TEST_F(SubProjectCanvasBridgeTest, ALargeFolderBuildsNoRowWidgets)
{
    std::map<QString, QByteArray> files;
    // i / 10 names the folder and i % 10 is added to the file name: 1234 gives
    // lib/pkg123/index.js4. That makes 300 folders of ten files each.
    for (int i = 0; i < 3000; ++i)
        files[QStringLiteral("lib/pkg%1/index.js").arg(i / 10) + QString::number(i % 10)] = "x";
    const SubProjectEntry web = listed("Web", files);
    subProjects.setActiveSubProject(web);
    bridge();
    // One row for lib, 300 for the packages and 3000 for the files, 3301 in all, with each folder
    // open.
    EXPECT_EQ(shownNames().size(), 1 + 300 + 3000);
    EXPECT_TRUE(bridge().tree()->findChildren<QAbstractButton*>().isEmpty());
}

} // namespace
