#include "app/DuziveApplicationShell.h"

#include "app/DuziveProcessManager.h"
#include "app/DuziveQuitCoordinator.h"
#include "app/ServiceWiring.h"
#include "views/onboarding/InstallAppLauncher.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

void DuziveApplicationShell::quitAfterUpdate()
{
    ServiceWiring::quitAfterUpdate(DuziveQuitCoordinator::shared(), DuziveProcessManager::shared());
}

void DuziveApplicationShell::relaunch()
{
    InstallAppLauncher::launch(QCoreApplication::applicationDirPath());
    QTimer::singleShot(500, qApp, [] {
        DuziveQuitCoordinator::shared().setSuppressConfirmation();
        DuziveProcessManager::shared().shutdownAll(QStringLiteral("restart"));
        QApplication::quit();
    });
}

void DuziveApplicationShell::raiseWindows()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) {
            window->raise();
            window->activateWindow();
        }
    }
}
