#include "app/MainWindow.h"

#include "app/DuziveProcessManager.h"
#include "app/DuziveQuitCoordinator.h"
#include "app/EngineViewParts.h"
#include "app/MenuCommands.h"
#include "app/WindowPlacement.h"
#include "services/account/StudioAccountStore.h"
#include "services/foundation/StudioPreferences.h"
#include "views/common/WindowFramePacer.h"
#include "views/onboarding/AccountGateView.h"
#include "views/onboarding/InstallRequiredView.h"
#include "views/workspace/MainWorkspaceView.h"

#include <QGuiApplication>
#include <QScreen>
#include <QToolBar>

namespace {

// The inline setup confirms its quit itself: no dialog, the orderly shutdown under its
// own reason, then the copy starts and the application ends.
InstallRequiredView::Exit installerGateExit()
{
    InstallRequiredView::Exit exit;
    exit.shutDown = [] {
        DuziveQuitCoordinator::shared().setSuppressConfirmation();
        DuziveProcessManager::shared().shutdownAll(
            DuziveQuitCoordinator::toRaw(DuziveQuitCoordinator::Source::installerGate));
    };
    exit.terminate = [] { DuziveQuitCoordinator::shared().requestTerminate(); };
    return exit;
}

} // namespace

MainWindow::MainWindow(WorkspaceStore& workspace, AgentEngine& agent, ModelRegistry& registry,
                       StudioAccountStore& account, Handlers handlers, QWidget* parent)
    : QMainWindow(parent)
    , m_workspace(workspace)
    , m_agent(agent)
    , m_registry(registry)
    , m_account(account)
    , m_handlers(std::move(handlers))
{
    setWindowTitle(QStringLiteral("DUZIVE"));
    // A live run changes the window many times a frame; it is painted once a frame.
    new WindowFramePacer(*this);

    MenuCommands::Handlers menu;
    menu.openSettings = [this] {
        if (m_handlers.openSettings)
            m_handlers.openSettings();
    };
    menu.quit = [this] {
        if (m_handlers.requestQuit)
            m_handlers.requestQuit();
    };
    MenuCommands::install(*this, m_workspace, m_agent, std::move(menu));

    // A sign-in (or a sign-out) can change what the root shows.
    connect(&m_account, &StudioAccountStore::userTokenChanged, this, &MainWindow::chooseRoot);
    chooseRoot();

    // The root's minimum is known now; the first size must leave it room.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        placeFirst(screen->availableGeometry());
    else
        resize(kDefaultWidth, kDefaultHeight);
}

void MainWindow::placeFirst(const QRect& available)
{
    setGeometry(WindowPlacement::firstFrame(available, minimumSizeHint().expandedTo(minimumSize())));
}

void MainWindow::chooseRoot()
{
    const RootChoice::Root root = RootChoice::choose(QProcessEnvironment::systemEnvironment(), m_account.userToken());
    if (m_hasRoot && root == m_root)
        return;
    showRoot(root);
}

void MainWindow::showRoot(RootChoice::Root root)
{
    m_root = root;
    m_hasRoot = true;
    // The workspace's toolbar belongs to the window's chrome, not to the view it came with.
    delete m_workspaceToolBar;

    QWidget* view = nullptr;
    switch (root) {
    case RootChoice::Root::accountGate:
        view = new AccountGateView(m_account, this);
        break;
    case RootChoice::Root::installRequired:
        view = new InstallRequiredView(installerGateExit(), InstallFolderBuilder::Source::running(), this);
        break;
    case RootChoice::Root::mainWorkspace: {
        auto* workspaceView = new MainWorkspaceView(m_workspace, EngineViewParts::of(m_agent), m_registry,
                                                    StudioPreferences::shared(), this);
        m_workspaceToolBar = workspaceView->toolBar();
        addToolBar(Qt::TopToolBarArea, m_workspaceToolBar);
        // Its wiring runs when it is first on screen, after the view's own launch policy.
        connect(workspaceView, &MainWorkspaceView::appeared, this, &MainWindow::mainWorkspaceShown,
                Qt::SingleShotConnection);
        view = workspaceView;
        break;
    }
    }
    setCentralWidget(view);
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_wasShown)
        return;
    m_wasShown = true;
    Q_EMIT rootShown();
}
