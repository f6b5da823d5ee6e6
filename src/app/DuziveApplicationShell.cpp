#include "app/DuziveApplicationShell.h"

#include "app/DuziveProcessManager.h"
#include "app/DuziveQuitCoordinator.h"
#include "app/ServiceWiring.h"

#include <QApplication>
#include <QWidget>

void DuziveApplicationShell::quitAfterUpdate()
{
    ServiceWiring::quitAfterUpdate(DuziveQuitCoordinator::shared(), DuziveProcessManager::shared());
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
