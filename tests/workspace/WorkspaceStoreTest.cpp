/*
 * Exercises the workspace store without a repository: choosing a folder, pairing side and centre
 * panels, the terminal and canvas, the launch policy, and saving a tab. Every test starts with a
 * fresh store on a temporary home and scripted dialogs where user input is needed. Results that
 * come later, such as the folder tree, are awaited by pumping the event loop, and coroutines are
 * run to their end with QCoro::waitFor. Tabs are returned as a list that a test edits and sets
 * back as a whole.
 */
#include "support/ScriptedDialogs.h"
#include "support/EventLoopWait.h"
#include "support/TestHome.h"

#include "platform/NotificationHub.h"
#include "platform/UserDefaults.h"
#include "services/foundation/StudioPreferences.h"
#include "services/projects/ProjectDiscovery.h"
#include "services/workspace/WorkspaceStore.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QSignalSpy>

class WorkspaceStoreTest : public TestHomeFixture {
protected:
    // The members depend on one another in this order: prefs is built from defaults, and workspace
    // from both. They are destroyed the other way round.
    UserDefaults defaults{testHome.path(QStringLiteral("workspace-defaults.json"))};
    StudioPreferences prefs{defaults};
    WorkspaceStore workspace{prefs, defaults};

    // EXPECT is used because a GoogleTest ASSERT cannot stand in a function that returns a value.
    QString makeFolder(const QString& relative)
    {
        const QString path = testHome.home() + u'/' + relative;
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }

    // The tab starts out marked as unsaved, so a test can tell whether a save cleared the mark.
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

    // A file that cannot be opened gives a marker text, which keeps it apart from an empty file in
    // a comparison.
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

    const QString folder = makeFolder(QStringLiteral("DUZIVE/Projects/Weather App"));
    // The trailing slash is added on purpose: the root, the title and the path given to the hook
    // are all expected without it.
    dialogs->answerOpenFolder(folder + u'/');
    workspace.pickFolder();
    EXPECT_EQ(workspace.rootURL(), QUrl::fromLocalFile(folder));
    EXPECT_EQ(workspace.projectTitle(), QStringLiteral("On Weather App"));
    // The tree is built in the background, and the next line dereferences it.
    EXPECT_TRUE(processEventsUntil([&] { return workspace.treeRoot() != nullptr; }));
    EXPECT_EQ(workspace.treeRoot()->url(), QUrl::fromLocalFile(folder));
    EXPECT_EQ(opened, (QList<std::pair<QString, bool>>{{folder, false}}));
    // Two dialogs were shown, the cancelled one included.
    EXPECT_EQ(dialogs->asked(ScriptedDialogs::Kind::OpenFolder).size(), 2);

    // Opened without telling the chat, the hook stays quiet.
    workspace.openFolder(QUrl::fromLocalFile(makeFolder(QStringLiteral("Other"))), false, true);
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(WorkspaceStoreTest, SelectPanelSetsTheSidebarAndOnlyACentrePanelThatGoesWithIt)
{
    // Each row gives the side panel to select, the centre panel before and after, and whether the
    // selection reloads the file tree. Only the Files rows reload it.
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
        // The panels without a centre panel of their own leave the centre where it is.
        {SidebarPanel::chats, MainPanel::browser, MainPanel::browser, false},
        {SidebarPanel::changes, MainPanel::terminal, MainPanel::terminal, false},
        {SidebarPanel::changes, MainPanel::canvas, MainPanel::canvas, false},
        {SidebarPanel::changes, MainPanel::editor, MainPanel::editor, false},
        {SidebarPanel::cloud, MainPanel::vault, MainPanel::vault, false},
        {SidebarPanel::files, MainPanel::terminal, MainPanel::terminal, true},
        {SidebarPanel::projects, MainPanel::canvas, MainPanel::canvas, false},
        {SidebarPanel::files, MainPanel::canvas, MainPanel::canvas, true},
    };
    workspace.openFolder(QUrl::fromLocalFile(makeFolder(QStringLiteral("Repo"))), false, false);
    // The first tree has to be there before the loop starts; arriving later, it could be mistaken
    // for a reload caused by one of the rows.
    ASSERT_TRUE(processEventsUntil([&] { return workspace.treeRoot() != nullptr; }));
    for (const auto& c : cases) {
        workspace.setMainPanel(c.before);
        // Read anew for each row, because earlier Files rows have already raised the revision.
        const qint64 tree = workspace.treeRevision();
        workspace.selectPanel(c.sidebar);
        EXPECT_EQ(workspace.sidebarPanel(), c.sidebar) << toRaw(c.sidebar).toStdString();
        EXPECT_EQ(workspace.mainPanel(), c.after) << toRaw(c.sidebar).toStdString();
        // A row that reloads may take up to ten seconds but ends as soon as the revision rises.
        // The others wait 50 milliseconds, which gives an unwanted reload time to show. The result
        // is ignored here because the next line compares the exact revision, so a double reload
        // fails too.
        processEventsUntil([&] { return workspace.treeRevision() > tree; }, std::chrono::milliseconds(c.reloadsTree ? 10'000 : 50));
        EXPECT_EQ(workspace.treeRevision(), tree + (c.reloadsTree ? 1 : 0)) << toRaw(c.sidebar).toStdString();
    }
}

TEST_F(WorkspaceStoreTest, ShowLiveTerminalOpensTheTerminalAndStoresTheOutputPanelOpen)
{
    prefs.setCenterOutputPanelVisible(false);
    workspace.showLiveTerminal();
    EXPECT_EQ(workspace.mainPanel(), MainPanel::terminal);
    EXPECT_TRUE(prefs.centerOutputPanelVisible());
    // The setting is also read under its key, which shows that it reached the stored defaults and
    // not just the preferences object.
    EXPECT_EQ(defaults.boolValue(QStringLiteral("ws.centerOutputPanelVisible")), true);

    // A run that writes a file, runs a command, writes again: the centre stays on the
    // canvas from the first file on, the command's output in the panel under it.
    workspace.openInCanvas(QStringLiteral("/w/main.py"), QStringLiteral("print(1)"), QString());
    // Hidden again, so that the check below proves the second call opened the panel.
    prefs.setCenterOutputPanelVisible(false);
    workspace.showLiveTerminal();
    // The same call gave the terminal panel above. With a file on the canvas the centre stays
    // there, and the output panel is what opens.
    EXPECT_EQ(workspace.mainPanel(), MainPanel::canvas);
    EXPECT_TRUE(prefs.centerOutputPanelVisible());
    workspace.openInCanvas(QStringLiteral("/w/main.py"), QStringLiteral("print(2)"), QString());
    EXPECT_EQ(workspace.mainPanel(), MainPanel::canvas);
}

TEST_F(WorkspaceStoreTest, APausedDiscoveryStartsWithNoFolderOpen)
{
    // Gives the policy something to clear: a root, an active tab, and a side panel other than
    // Files, to which a cleared workspace returns.
    const auto openSomething = [&] {
        workspace.openFolder(QUrl::fromLocalFile(makeFolder(QStringLiteral("Repo"))), false, false);
        workspace.setTabs({fileTab(testHome.home() + QStringLiteral("/Repo/a.txt"), QStringLiteral("a"))});
        workspace.setActiveTabID(workspace.tabs().constFirst().id);
        workspace.setSidebarPanel(SidebarPanel::chats);
    };

    // With the pause explicitly off, the policy leaves the folder, the tab and the side panel as
    // they were. That same state is then used for the paused case below.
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
    ScriptedDialogs::Scope dialogs;
    const QString path = makeFolder(QStringLiteral("Repo")) + QStringLiteral("/main.c");
    // The spy must be connected before the first save, since it records only what is posted from
    // then on.
    QSignalSpy notices(&NotificationHub::shared(), &NotificationHub::posted);

    // Nothing to save: no active tab, or a tab without a file.
    EXPECT_FALSE(QCoro::waitFor(workspace.saveActiveTab()));
    EditorTab scratch = fileTab(path, QStringLiteral("x"));
    // The tab still has text and is marked unsaved; the missing address alone makes the save
    // return false.
    scratch.url.reset();
    workspace.setTabs({scratch});
    workspace.setActiveTabID(scratch.id);
    EXPECT_FALSE(QCoro::waitFor(workspace.saveActiveTab()));

    const EditorTab tab = fileTab(path, QStringLiteral("int main() { return 0; }\n"));
    workspace.setTabs({scratch, tab});
    workspace.setActiveTabID(tab.id);
    EXPECT_TRUE(QCoro::waitFor(workspace.saveActiveTab()));
    EXPECT_EQ(fileBytes(path), QByteArray("int main() { return 0; }\n"));
    // Only the tab that was saved loses its mark. The scratch tab next to it stays marked.
    EXPECT_FALSE(workspace.tabs().at(1).dirty);
    EXPECT_TRUE(workspace.tabs().at(0).dirty);

    // Typing on while the file is written keeps the tab marked: the disk has the older text.
    QList<EditorTab> tabs = workspace.tabs();
    tabs[1].text = QStringLiteral("v2");
    tabs[1].dirty = true;
    workspace.setTabs(tabs);
    // A QCoro task starts running when it is called, so the save has already taken "v2" when it
    // first suspends. The text then becomes "v3" before the save is resumed, which is the case of
    // a user typing during the write.
    QCoro::Task<bool> save = workspace.saveActiveTab();
    tabs[1].text = QStringLiteral("v3");
    workspace.setTabs(tabs);
    // The task can be moved but not copied, so it is handed over to waitFor.
    EXPECT_TRUE(QCoro::waitFor(std::move(save)));
    EXPECT_EQ(fileBytes(path), QByteArray("v2"));
    // The file holds "v2" and the tab "v3". Clearing the mark here would hide that the newer text
    // was never written.
    EXPECT_TRUE(workspace.tabs().at(1).dirty);

    // A file that cannot be written leaves the tab as it was and tells the user why.
    EXPECT_TRUE(dialogs->asked(ScriptedDialogs::Kind::Alert).isEmpty());
    // The path treats the regular file main.c as a folder. Such a write fails for every user, root
    // included, which a test based on file permissions could not promise.
    tabs[1].url = QUrl::fromLocalFile(path + QStringLiteral("/inside-a-file"));
    workspace.setTabs(tabs);
    EXPECT_FALSE(QCoro::waitFor(workspace.saveActiveTab()));
    EXPECT_TRUE(workspace.tabs().at(1).dirty);
    // No alert existed before this save, so the single one found belongs to it. The size is
    // asserted because the next line reads the first entry.
    ASSERT_EQ(dialogs->asked(ScriptedDialogs::Kind::Alert).size(), 1);
    EXPECT_TRUE(dialogs->asked(ScriptedDialogs::Kind::Alert).constFirst().message.contains(QStringLiteral("inside-a-file")));

    // Outside the program's own source nothing is announced.
    QCoreApplication::processEvents();
    for (const QList<QVariant>& notice : notices)
        EXPECT_NE(notice.at(0).toString(), QStringLiteral("duzive.sourceFileSaved"));
}
