#include "app/DuziveApplicationShell.h"

#include "app/DuziveProcessManager.h"
#include "app/DuziveQuitCoordinator.h"
#include "app/ServiceWiring.h"
#include "views/onboarding/InstallAppLauncher.h"

#include "platform/Clock.h"
#include "services/jobs/RestartResumeStore.h"

#include <QApplication>
#include <chrono>
#include <QWidget>

void DuziveApplicationShell::quitAfterUpdate()
{
    ServiceWiring::quitAfterUpdate(DuziveQuitCoordinator::shared(), DuziveProcessManager::shared());
}

void DuziveApplicationShell::relaunch()
{
    // The new instance waits for this one to exit before it takes the pending session:
    // this one still writes the defaults as it ends.
    qputenv(RestartResumeStore::relaunchedFromVariable(), QByteArray::number(QCoreApplication::applicationPid()));
    InstallAppLauncher::launch(QCoreApplication::applicationDirPath());
    m_quitTimer = Clock::shared().singleShot(std::chrono::milliseconds(500), qApp, [] {
        DuziveQuitCoordinator::shared().setSuppressConfirmation();
        DuziveProcessManager::shared().shutdownAll(QStringLiteral("restart"));
        QApplication::quit();
    });
}

void DuziveApplicationShell::raiseWindows()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) {
            // A minimised window would stay minimised behind a plain raise.
            if (window->isMinimized())
                window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
            window->raise();
            window->activateWindow();
        }
    }
}
