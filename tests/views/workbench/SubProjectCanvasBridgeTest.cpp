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
#include "views/workbench/SubProjectTreeModel.h"
#include "views/workbench/SubProjectTreeView.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QSemaphore>
#include <QTest>
#include <atomic>
#include <memory>

namespace {

class SubProjectCanvasBridgeTest : public InstalledStudioFixture {
protected:
    void TearDown() override
    {
        // A tree still held by a failed test goes on and is dropped.
        released.release(100);
        delete m_bridge;
        InstalledStudioFixture::TearDown();
    }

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
    void settle() { ASSERT_TRUE(processEventsUntil([&] { return !m_bridge->isBusy(); })); }

    SubProjectEntry listed(const QString& name, const std::map<QString, QByteArray>& files)
    {
        const QString path = makeProjectFolder(projects + "/" + name, files);
        SubProjectEntry entry{name, path, "python_server", QDateTime::currentDateTimeUtc()};
        QList<SubProjectEntry> entries = subProjects.subProjects();
        entries.append(entry);
        subProjects.setSubProjects(entries);
        return entry;
    }
    QStringList shownNames() const
    {
        QStringList names;
        const SubProjectTreeModel& model = *m_bridge->tree()->treeModel();
        for (int row = 0; row < model.rowCount(); ++row)
            names << QString(model.row(row).depth * 2, u' ') + model.row(row).node->name;
        return names;
    }
    int rowNamed(const QString& name) const
    {
        const SubProjectTreeModel& model = *m_bridge->tree()->treeModel();
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.row(row).node->name == name)
                return row;
        }
        return -1;
    }

    ScriptedDialogs::Scope dialogs;
    QuietProjectDocs quietDocs;
    UserDefaults defaults{testHome.path(QStringLiteral("bridge-defaults.json"))};
    StudioPreferences prefs{defaults};
    WorkspaceStore workspace{prefs, defaults};
    SubProjectStore subProjects;
    ProjectRegistry registry{nullptr, &subProjects};
    QSemaphore released;
    SubProjectCanvasBridge* m_bridge = nullptr;
};

TEST_F(SubProjectCanvasBridgeTest, WithoutAnActiveProjectThePaneAsksForOneAndAnEmptyProjectShowsAnEmptyTree)
{
    bridge();
    EXPECT_TRUE(bridge().showsPlaceholder());
    EXPECT_EQ(bridge().placeholder()->text(), "Select a sub-project");
    EXPECT_EQ(bridge().list()->rows()->rowCount(), 0);

    const SubProjectEntry empty = listed("Empty", {});
    subProjects.setActiveSubProject(empty);
    settle();
    EXPECT_FALSE(bridge().showsPlaceholder());
    EXPECT_EQ(bridge().tree()->treeModel()->rowCount(), 0);
    EXPECT_EQ(bridge().activeProjectPath(), empty.path);
    EXPECT_EQ(bridge().activeProjectType(), "python_server");
}

TEST_F(SubProjectCanvasBridgeTest, ListHighlightsTheEntryWithExactlyTheActivePathAndOffersItsMenu)
{
    const SubProjectEntry upper = listed("Shop", {{"a.py", "x"}});
    const SubProjectEntry lower{"shop", projects + "/shop", "python_server", {}};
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
    const SubProjectEntry shop = listed("Shop", {{"src/main.py", "print()\n"}, {"README.md", "# Shop\n"},
                                                 {"build/out.txt", "x"}, {".env", "SECRET=1"}});
    bridge();
    ASSERT_TRUE(processEventsUntil([&] { return bridge().list()->rows()->rowWidget(0) != nullptr; }));
    QTest::mouseClick(bridge().list()->rows()->rowWidget(0), Qt::LeftButton);
    settle();
    ASSERT_TRUE(subProjects.activeSubProject());
    EXPECT_EQ(subProjects.activeSubProject()->path, shop.path);
    ASSERT_TRUE(workspace.rootURL());
    EXPECT_EQ(workspace.rootURL()->toLocalFile(), shop.path);
    EXPECT_EQ(shownNames(), (QStringList{"src", "  main.py", "README.md"}));

    // Only the chevron closes a folder; its name does nothing.
    SubProjectTreeView& tree = *bridge().tree();
    tree.press(0, SubProjectTreeView::Part::name);
    EXPECT_EQ(shownNames().size(), 3);
    tree.press(0, SubProjectTreeView::Part::chevron);
    EXPECT_EQ(shownNames(), (QStringList{"src", "README.md"}));
    EXPECT_FALSE(tree.treeModel()->isExpanded(tree.treeModel()->row(0).node));
    tree.press(0, SubProjectTreeView::Part::chevron);
    EXPECT_EQ(shownNames().size(), 3);
}

TEST_F(SubProjectCanvasBridgeTest, AFileClickFillsTheCanvasAndAnImageOpensAsEmptyText)
{
    const SubProjectEntry shop = listed("Shop", {{"main.py", "print('hi')\n"}, {"logo.png", QByteArray("\x89PNG\r\n\x1a\n\xff\xfe", 10)}});
    subProjects.setActiveSubProject(shop);
    bridge();
    SubProjectTreeView& tree = *bridge().tree();

    // A real click on the file's name.
    const int script = rowNamed("main.py");
    ASSERT_GE(script, 0);
    const QRect line = tree.visualRect(tree.model()->index(script, 0));
    const QPoint onName = SubProjectTreeView::nameRect(line, 0).topLeft() + QPoint(4, line.height() / 2);
    ASSERT_EQ(tree.hit(onName), std::make_pair(script, SubProjectTreeView::Part::name));
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, onName);
    ASSERT_TRUE(processEventsUntil([&] { return workspace.mainPanel() == MainPanel::canvas; }));
    EXPECT_EQ(workspace.canvasPath(), shop.path + "/main.py");
    EXPECT_EQ(workspace.canvasContent(), "print('hi')\n");
    EXPECT_EQ(workspace.canvasLanguage(), "Python");
    ASSERT_TRUE(workspace.activeTab());
    EXPECT_EQ(workspace.activeTab()->url, QUrl::fromLocalFile(shop.path + "/main.py"));

    workspace.setMainPanel(MainPanel::editor);
    tree.press(rowNamed("logo.png"), SubProjectTreeView::Part::name);
    ASSERT_TRUE(processEventsUntil([&] { return workspace.mainPanel() == MainPanel::canvas; }));
    EXPECT_EQ(workspace.canvasPath(), shop.path + "/logo.png");
    EXPECT_EQ(workspace.canvasContent(), "");
    EXPECT_EQ(workspace.canvasLanguage(), "Plain Text");
}

TEST_F(SubProjectCanvasBridgeTest, ListWidthIsClampedAndADragStoresOnlyWidthsWithinBounds)
{
    for (const auto& [stored, shown] : std::vector<std::pair<double, double>>{{100, 140}, {500, 360}, {200, 200}})
        EXPECT_EQ(SubProjectCanvasBridge::listWidth(stored), shown);
    prefs.setSubProjectTreeWidth(500);
    bridge();
    EXPECT_LE(bridge().list()->width(), 360);

    prefs.setSubProjectTreeWidth(200);
    dragPanelHandle(bridge().handle(), QPointF(1000, 0));
    EXPECT_EQ(StudioSettings::subProjectTreeWidth.value(defaults), 360);
    dragPanelHandle(bridge().handle(), QPointF(-1000, 0));
    EXPECT_EQ(StudioSettings::subProjectTreeWidth.value(defaults), 140);
    EXPECT_EQ(bridge().list()->width(), 140);
}

TEST_F(SubProjectCanvasBridgeTest, CancelledDeleteShowsTheGateLineAndKeepsTheEntry)
{
    const SubProjectEntry shop = listed("Shop", {{"a.py", "x"}});
    bridge();
    dialogs->setDefaultQuestionAnswer(false);
    QCoro::waitFor(bridge().list()->deleteFromDisk(shop));

    const QList<ScriptedDialogs::Asked> alerts = dialogs->asked(ScriptedDialogs::Kind::Alert);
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

// A folder a command makes in the open project shows in the column without a file-tool
// write, as it shows in the Files tree.
TEST_F(SubProjectCanvasBridgeTest, AFolderACommandMakesShowsWithoutARefresh)
{
    const SubProjectEntry api = listed("Api", {{"main.py", "x"}});
    subProjects.setActiveSubProject(api);
    workspace.openFolder(QUrl::fromLocalFile(api.path), false, false);
    bridge();
    ASSERT_TRUE(processEventsUntil([&] { return shownNames() == QStringList{"main.py"}; }));
    ASSERT_TRUE(processEventsUntil([&] { return workspace.watchedFolders().contains(api.path); }));
    ASSERT_TRUE(QDir().mkpath(api.path + "/pkg"));
    ASSERT_TRUE(writeTestFile(api.path + "/pkg/util.py", "x"));
    EXPECT_TRUE(processEventsUntil([&] { return shownNames() == QStringList({"pkg", "  util.py", "main.py"}); }))
        << shownNames().join('|').toStdString();
}

TEST_F(SubProjectCanvasBridgeTest, RemoveFromListKeepsTheFolder)
{
    const SubProjectEntry shop = listed("Shop", {{"a.py", "x"}});
    bridge();
    bridge().list()->removeFromList(shop);
    EXPECT_TRUE(subProjects.subProjects().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(shop.path + "/a.py"));
}

TEST_F(SubProjectCanvasBridgeTest, AnOlderReloadThatEndsLastIsNeverShown)
{
    const SubProjectEntry first = listed("First", {{"first.py", "x"}});
    const SubProjectEntry second = listed("Second", {{"second.py", "x"}});
    auto calls = std::make_shared<std::atomic_int>(0);
    SubProjectCanvasBridge::Services services;
    // The first tree is held until the test lets it go, as a slow disk would hold it.
    services.treeLoader = [calls, held = &released, firstPath = first.path](const QString& path,
                                                                             const CancelToken* cancel) {
        if (path == firstPath && (*calls)++ == 0)
            held->acquire();
        return SubProjectContext::loadTree(path, cancel);
    };
    subProjects.setActiveSubProject(first);
    m_bridge = new SubProjectCanvasBridge(workspace, subProjects, prefs, services);
    m_bridge->show();
    ASSERT_TRUE(processEventsUntil([&] { return calls->load() == 1; }));

    subProjects.setActiveSubProject(second);
    ASSERT_TRUE(processEventsUntil([&] { return shownNames() == QStringList{"second.py"}; }));
    released.release();
    settle();
    EXPECT_EQ(shownNames(), QStringList{"second.py"});
    EXPECT_EQ(m_bridge->activeProjectPath(), second.path);
}

TEST_F(SubProjectCanvasBridgeTest, ALargeFolderBuildsNoRowWidgets)
{
    std::map<QString, QByteArray> files;
    for (int i = 0; i < 3000; ++i)
        files[QStringLiteral("lib/pkg%1/index.js").arg(i / 10) + QString::number(i % 10)] = "x";
    const SubProjectEntry web = listed("Web", files);
    subProjects.setActiveSubProject(web);
    bridge();
    EXPECT_EQ(bridge().tree()->treeModel()->rowCount(), 1 + 300 + 3000);
    EXPECT_TRUE(bridge().tree()->findChildren<QAbstractButton*>().isEmpty());
}

} // namespace
