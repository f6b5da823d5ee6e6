#include "app/MainWindow.h"

#include "app/DuziveProcessManager.h"
#include "app/DuziveQuitCoordinator.h"
#include "views/app/InstallRequiredView.h"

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

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("DUZIVE"));
    resize(1280, 800);
    m_installRequired = InstallRequiredView::isNeeded();
    if (m_installRequired)
        setCentralWidget(new InstallRequiredView(installerGateExit(), InstallFolderBuilder::Source::running(), this));
}
