#include "support/EventLoopWait.h"
#include "support/TestHome.h"

#include "app/MenuCommands.h"
#include "app/RootChoice.h"
#include "app/ScenePhaseHandler.h"
#include "services/engine/AgentEngine.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/workspace/WorkspaceStore.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

using RootChoice::Root;

namespace {

QProcessEnvironment shellEnv(std::initializer_list<std::pair<const char*, const char*>> values)
{
    QProcessEnvironment env;
    for (const auto& [name, value] : values)
        env.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    return env;
}

} // namespace

TEST(RootChoiceTest, TheGateComesFirstThenTheInstall)
{
    TestHome home;
    DuziveInstallLayout::resetForTesting();
    struct Case {
        const char* label;
        QProcessEnvironment env;
        QString token;
        Root expected;
    };
    const QList<Case> cases = {
        {"no variables, no install", shellEnv({}), QString(), Root::installRequired},
        {"gate not asked for: never shown, whatever the token", shellEnv({{"DUZIVE_SKIP_INSTALL_GATE", "1"}}),
         QString(), Root::mainWorkspace},
        {"gate asked for without a token, before the install check",
         shellEnv({{"DUZIVE_REQUIRE_ACCOUNT_GATE", "1"}}), QString(), Root::accountGate},
        {"gate asked for and skipped", shellEnv({{"DUZIVE_REQUIRE_ACCOUNT_GATE", "1"}, {"DUZIVE_SKIP_ACCOUNT_GATE", "1"}}),
         QString(), Root::installRequired},
        {"gate asked for with a token: the install decides",
         shellEnv({{"DUZIVE_REQUIRE_ACCOUNT_GATE", "1"}, {"DUZIVE_SKIP_INSTALL_GATE", "1"}}), QStringLiteral("t"),
         Root::mainWorkspace},
        {"only exactly 1 counts", shellEnv({{"DUZIVE_REQUIRE_ACCOUNT_GATE", "true"}, {"DUZIVE_SKIP_INSTALL_GATE", "yes"}}),
         QString(), Root::installRequired},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RootChoice::choose(c.env, c.token), c.expected) << c.label;
    DuziveInstallLayout::resetForTesting();
}

TEST(ScenePhaseHandlerTest, OnlyChangesAfterTheFirstActivationCount)
{
    QStringList ran;
    ScenePhaseHandler handler({[&] { ran << QStringLiteral("active"); }, [&] { ran << QStringLiteral("left"); }});

    handler.handle(Qt::ApplicationHidden); // still starting
    handler.handle(Qt::ApplicationActive); // where it starts
    EXPECT_TRUE(ran.isEmpty());

    handler.handle(Qt::ApplicationInactive);
    handler.handle(Qt::ApplicationActive);
    handler.handle(Qt::ApplicationActive); // no change
    handler.handle(Qt::ApplicationInactive);
    handler.handle(Qt::ApplicationSuspended); // inactive straight to background: again
    handler.handle(Qt::ApplicationHidden);    // both background: no change
    EXPECT_EQ(ran, (QStringList{"left", "active", "left", "left"}));
}

TEST(MenuCommandsTest, ANewChatBelongsToTheLockedProjectElseTheOpenFolder)
{
    const QUrl folderB = QUrl::fromLocalFile(QStringLiteral("/p/B"));
    EXPECT_EQ(MenuCommands::newChatProject(QStringLiteral("/p/A"), folderB), QStringLiteral("/p/A"));
    EXPECT_EQ(MenuCommands::newChatProject(std::nullopt, folderB), QStringLiteral("/p/B"));
    EXPECT_EQ(MenuCommands::newChatProject(std::nullopt, std::nullopt), std::nullopt);
}

class MenuCommandsWindowTest : public TestHomeFixture {
protected:
    void SetUp() override { MenuCommands::install(window, workspace, agent, {[this] { ++settingsOpened; }, [] {}}); }

    QAction* action(const QString& title) const
    {
        for (QAction* menu : window.menuBar()->actions()) {
            for (QAction* item : menu->menu()->actions()) {
                if (item->text() == title)
                    return item;
            }
        }
        ADD_FAILURE() << "no menu item " << title.toStdString();
        return nullptr;
    }

    QMainWindow window;
    WorkspaceStore workspace;
    AgentEngine agent;
    int settingsOpened = 0;
};

TEST_F(MenuCommandsWindowTest, MenusCarryTheirItemsAndCtrlShortcuts)
{
    QStringList menus;
    for (QAction* menu : window.menuBar()->actions())
        menus << menu->text();
    EXPECT_EQ(menus, (QStringList{"&File", "&View", "&Help"}));

    struct Item {
        const char* title;
        const char* keys;
    };
    for (const Item& item : QList<Item>{{"New Chat", "Ctrl+N"}, {"Open Folder…", "Ctrl+Shift+O"},
                                        {"New File", "Ctrl+Shift+N"}, {"New Terminal", "Ctrl+Shift+`"},
                                        {"New Browser", ""}, {"Save File", "Ctrl+S"}, {"Settings…", "Ctrl+,"},
                                        {"Quit", "Ctrl+Q"}, {"Chats", "Ctrl+Shift+L"}, {"Files", "Ctrl+G"},
                                        {"Changes", "Ctrl+E"}, {"Browser", "Ctrl+Shift+B"}, {"Canvas", "Ctrl+Shift+K"},
                                        {"Terminal", "Ctrl+J"}, {"Media", ""}, {"Downloads…", ""},
                                        {"Get latest DUZIVE", ""}}) {
        QAction* found = action(QString::fromUtf8(item.title));
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->shortcut(), QKeySequence(QString::fromUtf8(item.keys))) << item.title;
    }
    action(QStringLiteral("Settings…"))->trigger();
    EXPECT_EQ(settingsOpened, 1);
}

TEST_F(MenuCommandsWindowTest, PanelsAndTheCanvas)
{
    action(QStringLiteral("New Terminal"))->trigger();
    EXPECT_EQ(workspace.sidebarPanel(), SidebarPanel::terminal);
    EXPECT_EQ(workspace.mainPanel(), MainPanel::terminal);

    // The canvas leaves the sidebar alone, and a panel without a centre view keeps it.
    action(QStringLiteral("Canvas"))->trigger();
    EXPECT_EQ(workspace.sidebarPanel(), SidebarPanel::terminal);
    EXPECT_EQ(workspace.mainPanel(), MainPanel::canvas);
    action(QStringLiteral("Files"))->trigger();
    EXPECT_EQ(workspace.sidebarPanel(), SidebarPanel::files);
    EXPECT_EQ(workspace.mainPanel(), MainPanel::canvas);
}

TEST_F(MenuCommandsWindowTest, NewFileNeedsAnOpenFolder)
{
    action(QStringLiteral("New File"))->trigger();
    EXPECT_TRUE(workspace.tabs().isEmpty());

    const QString folder = DuziveInstallLayout::projectsRoot() + QStringLiteral("/proj");
    ASSERT_TRUE(QDir().mkpath(folder));
    workspace.openFolder(QUrl::fromLocalFile(folder), false, false);
    action(QStringLiteral("New File"))->trigger();
    ASSERT_TRUE(processEventsUntil([&] { return workspace.tabs().size() == 1; }));
    const QString title = workspace.tabs().constFirst().title;
    EXPECT_TRUE(title.startsWith(QStringLiteral("untitled-")) && title.endsWith(QStringLiteral(".swift")));
    EXPECT_TRUE(QFile::exists(folder + u'/' + title));
    EXPECT_EQ(workspace.activeTab()->text, QStringLiteral("// New file\n"));
}
