#include "support/CloudServersFixture.h"
#include "app/StartedServicesFixture.h"
#include "support/ClosedModelRoutes.h"
#include "support/ScriptedDialogs.h"

#include "app/BrowserModule.h"
#include "app/DuziveProcessManager.h"
#include "app/DuziveQuitCoordinator.h"
#include "app/MainWindow.h"
#include "app/VirovedAruzazApp.h"
#include "app/WindowPlacement.h"
#include "services/account/DuziveServerStore.h"
#include "services/account/StudioAccountStore.h"
#include "services/engine/AgentEngine.h"
#include "services/routing/ModelRegistry.h"
#include "services/workspace/WorkspaceStore.h"
#include "views/onboarding/AccountGateView.h"
#include "views/onboarding/InstallRequiredView.h"
#include "views/workspace/MainWorkspaceView.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

namespace {

// Sets an environment variable for one test.
class LaunchEnv {
public:
    LaunchEnv(const char* name, const QByteArray& value) : m_name(name) { qputenv(name, value); }
    ~LaunchEnv() { qunsetenv(m_name); }
    LaunchEnv(const LaunchEnv&) = delete;
    LaunchEnv& operator=(const LaunchEnv&) = delete;

private:
    const char* m_name;
};

QAction* launchMenuAction(QMainWindow& window, const QString& title)
{
    for (QAction* menuAction : window.menuBar()->actions()) {
        for (QAction* action : menuAction->menu()->actions()) {
            if (action->text() == title)
                return action;
        }
    }
    return nullptr;
}

// The application with a quit coordinator of its own: its shutdown records instead of
// stopping the test program's services, and its end leaves the event loop.
class ApplicationLaunchTest : public CloudServersFixture {
protected:
    void SetUp() override
    {
        CloudServersFixture::SetUp();
        DuziveServerBases::cloud.set(closedBase);
        DuziveServerBases::lanServer.set(closedBase);
        closeModelRoutes();
    }
    void TearDown() override
    {
        stopStartedServices();
        CloudServersFixture::TearDown();
    }

    // Runs the event loop until the application ends, with `steps` queued first; the
    // loop's status (7 when it never ended).
    static int runUntilQuit(const QList<QAction*>& steps)
    {
        for (QAction* step : steps)
            QTimer::singleShot(0, step, &QAction::trigger);
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
        guard.start(30000);
        return QCoreApplication::exec();
    }

    QStringList shutdowns;
    DuziveProcessManager processes{{{QStringLiteral("record"), [this](DuziveProcessManager&) {
                                         shutdowns << QStringLiteral("ran");
                                     }}}};
    DuziveQuitCoordinator coordinator{processes, [] { QCoreApplication::quit(); }};
    ScriptedDialogs::Scope dialogs;
};

} // namespace

TEST_F(ApplicationLaunchTest, LaunchesToTheWorkspaceAndEndsOnAConfirmedQuit)
{
    LaunchEnv skipInstall("DUZIVE_SKIP_INSTALL_GATE", "1");
    dialogs->answerQuestion(true);

    VirovedAruzazApp application([this] { return coordinator.requestTerminate(); });
    MainWindow& window = application.showMainWindow();
    // The working size of the test's screen, or the window's minimum where that screen is
    // smaller.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(window.size(), WindowPlacement::workingSize(available).expandedTo(window.minimumSize()));
    EXPECT_EQ(window.root(), RootChoice::Root::mainWorkspace);
    EXPECT_NE(qobject_cast<MainWorkspaceView*>(window.rootView()), nullptr);
    // The workspace's wiring ran when it was shown: the browser's tools bring its browser
    // panel forward once the browser's library loads.
    EXPECT_NE(BrowserModule::shared().showBrowserWorkspace(), nullptr);

    QAction* quit = launchMenuAction(window, QStringLiteral("Quit"));
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    EXPECT_EQ(runUntilQuit({quit}), 0);

    ASSERT_EQ(dialogs->asked(ScriptedDialogs::Kind::Question).size(), 1);
    EXPECT_EQ(dialogs->asked(ScriptedDialogs::Kind::Question).first().title, QStringLiteral("Quit DUZIVE?"));
    EXPECT_EQ(shutdowns, QStringList{"ran"});
}

TEST_F(ApplicationLaunchTest, LaunchesToTheInstallViewWhereCancelKeepsItRunning)
{
    dialogs->answerQuestion(false);
    dialogs->answerQuestion(true);

    VirovedAruzazApp application([this] { return coordinator.requestTerminate(); });
    MainWindow& window = application.showMainWindow();
    EXPECT_EQ(window.root(), RootChoice::Root::installRequired);
    EXPECT_NE(qobject_cast<InstallRequiredView*>(window.rootView()), nullptr);

    // Cancel first: the window stays and the next request asks again.
    QAction* quit = launchMenuAction(window, QStringLiteral("Quit"));
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(runUntilQuit({quit, quit}), 0);
    EXPECT_EQ(dialogs->asked(ScriptedDialogs::Kind::Question).size(), 2);
    EXPECT_EQ(shutdowns, QStringList{"ran"});
}

TEST_F(ApplicationLaunchTest, ClosingTheWindowIsAQuitRequest)
{
    LaunchEnv skipInstall("DUZIVE_SKIP_INSTALL_GATE", "1");
    dialogs->answerQuestion(false);
    VirovedAruzazApp application([this] { return coordinator.requestTerminate(); });
    MainWindow& window = application.showMainWindow();
    // What the application's did-finish step does for every window it shows.
    coordinator.attachWindow(&window);

    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(shutdowns.isEmpty());

    // Confirmed, the close is still refused: the window goes away and the whole
    // application quits instead.
    dialogs->answerQuestion(true);
    EXPECT_FALSE(window.close());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(dialogs->asked(ScriptedDialogs::Kind::Question).size(), 2);
    EXPECT_EQ(shutdowns, QStringList{"ran"});
}

TEST_F(ApplicationLaunchTest, TheRootFollowsTheAccount)
{
    LaunchEnv requireAccount("DUZIVE_REQUIRE_ACCOUNT_GATE", "1");
    LaunchEnv skipInstall("DUZIVE_SKIP_INSTALL_GATE", "1");
    DuziveServerStore servers;
    StudioAccountStore account(servers);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !account.isRestoring(); }, 10000));
    WorkspaceStore workspace;
    AgentEngine agent;

    MainWindow window(workspace, agent, ModelRegistry::shared(), account, {});
    int workspacesShown = 0;
    QObject::connect(&window, &MainWindow::mainWorkspaceShown, [&] { ++workspacesShown; });
    window.show();
    EXPECT_EQ(window.root(), RootChoice::Root::accountGate);
    EXPECT_NE(qobject_cast<AccountGateView*>(window.rootView()), nullptr);
    EXPECT_EQ(workspacesShown, 0);

    account.save(QStringLiteral("a@b.example"), QStringLiteral("tenant"), QStringLiteral("token-1"));
    EXPECT_EQ(window.root(), RootChoice::Root::mainWorkspace);
    EXPECT_NE(qobject_cast<MainWorkspaceView*>(window.rootView()), nullptr);
    // A child added to a shown window appears with the next turn of the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return workspacesShown == 1; }, 5000));
    // The workspace's toolbar came with it, once.
    EXPECT_EQ(window.findChildren<QToolBar*>().size(), 1);

    // A second token keeps the same workspace.
    QWidget* shown = window.rootView();
    account.save(QStringLiteral("a@b.example"), QStringLiteral("tenant"), QStringLiteral("token-2"));
    EXPECT_EQ(window.rootView(), shown);

    account.save(QString(), QString(), QString());
    EXPECT_EQ(window.root(), RootChoice::Root::accountGate);
    EXPECT_TRUE(window.findChildren<QToolBar*>().isEmpty());
    account.waitForFileWrites();
}
