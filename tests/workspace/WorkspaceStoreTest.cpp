#include "support/ScriptedDialogs.h"
#include "support/TestHome.h"

#include "platform/UserDefaults.h"
#include "services/foundation/StudioPreferences.h"
#include "services/projects/ProjectDiscovery.h"
#include "services/workspace/WorkspaceStore.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>

class WorkspaceStoreTest : public TestHomeFixture {
protected:
    UserDefaults defaults{testHome.path(QStringLiteral("workspace-defaults.json"))};
    StudioPreferences prefs{defaults};
    WorkspaceStore workspace{prefs, defaults};

    QString makeFolder(const QString& relative)
    {
        const QString path = testHome.home() + u'/' + relative;
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }

    static EditorTab fileTab(const QString& path, const QString& text)
    {
        EditorTab tab;
        tab.id = QUuid::createUuid();
        tab.url = QUrl::fromLocalFile(path);
        tab.title = QFileInfo(path).fileName();
        tab.text = text;
        tab.dirty = true;
        return tab;
    }

    static QByteArray fileBytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
};

TEST_F(WorkspaceStoreTest, PickFolderOpensTheChosenFolderAndTellsTheChat)
{
    ScriptedDialogs::Scope dialogs;
    QList<std::pair<QString, bool>> opened;
    workspace.onProjectOpened = [&](const QString& path, bool newChat) { opened.append({path, newChat}); };

    workspace.pickFolder(); // cancelled
    EXPECT_FALSE(workspace.rootURL());
    EXPECT_EQ(workspace.projectTitle(), QStringLiteral("DUZIVE"));
    EXPECT_TRUE(opened.isEmpty());

    const QString folder = makeFolder(QStringLiteral("Projects/Weather App"));
    dialogs->answerOpenFolder(folder + u'/');
    const qint64 treeBefore = workspace.fileTreeGeneration();
    workspace.pickFolder();
    EXPECT_EQ(workspace.rootURL(), QUrl::fromLocalFile(folder));
    EXPECT_EQ(workspace.projectTitle(), QStringLiteral("Weather App"));
    EXPECT_GT(workspace.fileTreeGeneration(), treeBefore);
    EXPECT_EQ(opened, (QList<std::pair<QString, bool>>{{folder, false}}));
    EXPECT_EQ(dialogs->asked(ScriptedDialogs::Kind::OpenFolder).size(), 2);

    // Opened without telling the chat, the hook stays quiet.
    workspace.openFolder(QUrl::fromLocalFile(makeFolder(QStringLiteral("Other"))), false, true);
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(WorkspaceStoreTest, SelectPanelSetsTheSidebarAndTheCentrePanelThatGoesWithIt)
{
    const struct {
        SidebarPanel sidebar;
        MainPanel before;
        MainPanel after;
        bool reloadsTree;
    } cases[] = {
        {SidebarPanel::browser, MainPanel::canvas, MainPanel::browser, false},
        {SidebarPanel::terminal, MainPanel::editor, MainPanel::terminal, false},
        {SidebarPanel::media, MainPanel::vault, MainPanel::media, false},
        {SidebarPanel::games, MainPanel::editor, MainPanel::games, false},
        {SidebarPanel::chats, MainPanel::browser, MainPanel::editor, false},
        {SidebarPanel::changes, MainPanel::vault, MainPanel::editor, false},
        {SidebarPanel::files, MainPanel::terminal, MainPanel::editor, true},
        // The canvas stays in front for the panels without a centre panel of their own.
        {SidebarPanel::projects, MainPanel::canvas, MainPanel::canvas, false},
        {SidebarPanel::files, MainPanel::canvas, MainPanel::canvas, true},
    };
    for (const auto& c : cases) {
        workspace.setMainPanel(c.before);
        const qint64 tree = workspace.fileTreeGeneration();
        workspace.selectPanel(c.sidebar);
        EXPECT_EQ(workspace.sidebarPanel(), c.sidebar) << toRaw(c.sidebar).toStdString();
        EXPECT_EQ(workspace.mainPanel(), c.after) << toRaw(c.sidebar).toStdString();
        EXPECT_EQ(workspace.fileTreeGeneration() > tree, c.reloadsTree) << toRaw(c.sidebar).toStdString();
    }
}

TEST_F(WorkspaceStoreTest, ShowLiveTerminalOpensTheTerminalAndStoresTheOutputPanelOpen)
{
    prefs.setCenterOutputPanelVisible(false);
    workspace.showLiveTerminal();
    EXPECT_EQ(workspace.mainPanel(), MainPanel::terminal);
    EXPECT_TRUE(prefs.centerOutputPanelVisible());
    EXPECT_EQ(defaults.boolValue(QStringLiteral("ws.centerOutputPanelVisible")), true);
}

TEST_F(WorkspaceStoreTest, APausedDiscoveryStartsWithNoFolderOpen)
{
    const auto openSomething = [&] {
        workspace.openFolder(QUrl::fromLocalFile(makeFolder(QStringLiteral("Repo"))), false, false);
        workspace.setTabs({fileTab(testHome.home() + QStringLiteral("/Repo/a.txt"), QStringLiteral("a"))});
        workspace.setActiveTabID(workspace.tabs().constFirst().id);
        workspace.setSidebarPanel(SidebarPanel::chats);
    };

    ProjectDiscovery::discoveryPaused.set(false, defaults);
    openSomething();
    workspace.applyLaunchProjectPolicy();
    EXPECT_TRUE(workspace.rootURL());
    EXPECT_EQ(workspace.tabs().size(), 1);
    EXPECT_EQ(workspace.sidebarPanel(), SidebarPanel::chats);

    // Paused is also what an absent setting means.
    defaults.remove(ProjectDiscovery::discoveryPaused.key());
    workspace.applyLaunchProjectPolicy();
    EXPECT_FALSE(workspace.rootURL());
    EXPECT_TRUE(workspace.tabs().isEmpty());
    EXPECT_FALSE(workspace.activeTabID());
    EXPECT_EQ(workspace.projectTitle(), QStringLiteral("DUZIVE"));
    EXPECT_EQ(workspace.sidebarPanel(), SidebarPanel::files);
}

TEST_F(WorkspaceStoreTest, SaveActiveTabWritesItsFileAndClearsTheMarkOfWhatWasWritten)
{
    const QString path = makeFolder(QStringLiteral("Repo")) + QStringLiteral("/main.c");
    QStringList saved;
    workspace.onSourceSaved = [&](const QString& file) { saved << file; };

    // Nothing to save: no active tab, or a tab without a file.
    EXPECT_FALSE(QCoro::waitFor(workspace.saveActiveTab()));
    EditorTab scratch = fileTab(path, QStringLiteral("x"));
    scratch.url.reset();
    workspace.setTabs({scratch});
    workspace.setActiveTabID(scratch.id);
    EXPECT_FALSE(QCoro::waitFor(workspace.saveActiveTab()));

    const EditorTab tab = fileTab(path, QStringLiteral("int main() { return 0; }\n"));
    workspace.setTabs({scratch, tab});
    workspace.setActiveTabID(tab.id);
    EXPECT_TRUE(QCoro::waitFor(workspace.saveActiveTab()));
    EXPECT_EQ(fileBytes(path), QByteArray("int main() { return 0; }\n"));
    EXPECT_FALSE(workspace.tabs().at(1).dirty);
    EXPECT_TRUE(workspace.tabs().at(0).dirty);
    EXPECT_EQ(saved, QStringList{path});

    // Typing on while the file is written keeps the tab marked: the disk has the older text.
    QList<EditorTab> tabs = workspace.tabs();
    tabs[1].text = QStringLiteral("v2");
    tabs[1].dirty = true;
    workspace.setTabs(tabs);
    QCoro::Task<bool> save = workspace.saveActiveTab();
    tabs[1].text = QStringLiteral("v3");
    workspace.setTabs(tabs);
    EXPECT_TRUE(QCoro::waitFor(std::move(save)));
    EXPECT_EQ(fileBytes(path), QByteArray("v2"));
    EXPECT_TRUE(workspace.tabs().at(1).dirty);

    // A file that cannot be written leaves the tab as it was.
    tabs[1].url = QUrl::fromLocalFile(path + QStringLiteral("/inside-a-file"));
    workspace.setTabs(tabs);
    EXPECT_FALSE(QCoro::waitFor(workspace.saveActiveTab()));
    EXPECT_TRUE(workspace.tabs().at(1).dirty);
    EXPECT_EQ(saved.size(), 2);
}
