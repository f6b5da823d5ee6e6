#include "app/MainWindow.h"

#include "app/DuziveProcessManager.h"
#include "app/DuziveQuitCoordinator.h"
#include "services/foundation/StudioPreferences.h"
#include "views/app/InstallRequiredView.h"
#include "views/workspace/MainWorkspaceView.h"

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

MainWindow::MainWindow(WorkspaceStore& workspace, AgentEngine& agent, ModelRegistry& registry, QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("DUZIVE"));
    resize(1440, 900);
    m_installRequired = InstallRequiredView::isNeeded();
    if (m_installRequired) {
        setCentralWidget(new InstallRequiredView(installerGateExit(), InstallFolderBuilder::Source::running(), this));
        return;
    }
    auto* view = new MainWorkspaceView(workspace, agent, registry, StudioPreferences::shared(), this);
    // The toolbar sits in the window's chrome, above the row the view frames.
    addToolBar(Qt::TopToolBarArea, view->toolBar());
    setUnifiedTitleAndToolBarOnMac(true);
    setCentralWidget(view);
}
