#include "app/DuziveProcessManager.h"
#include "app/DuziveQuitCoordinator.h"
#include "app/MainWindow.h"
#include "app/ServiceWiring.h"
#include "platform/Dialogs.h"
#include "platform/UserDefaults.h"
#include "platform/WorkPool.h"
#include "services/engine/AgentEngine.h"
#include "services/app/AppBuildInfo.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/StudioLog.h"
#include "services/jobs/RestartResumeStore.h"
#include "services/projects/KnownProjectsRegistry.h"
#include "services/projects/ProjectRegistry.h"
#include "services/routing/ModelAvailabilityCache.h"
#include "services/routing/ModelRegistry.h"
#include "services/workspace/WorkspaceStore.h"
#include "views/app/InstallAppLauncher.h"
#include "views/platform/WidgetDialogs.h"

#include <QApplication>
#include <QTimer>
#include <QUrl>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("DUZIVE"));
    // The window title and the running bundle's version read it.
    QApplication::setApplicationVersion(AppBuildInfo::marketingVersion());
    // An alert that finds no window (before the UI is up) still reaches the log.
    Dialogs::setHeadlessAlertLog([](const QString& line) { StudioLog::warn(line); });
    WidgetDialogs::install();
    ServiceWiring::install();
    // Before the first window: an application started from inside an install folder
    // finds its layout, and a usable install gets its folder structure.
    DuziveInstallLayout::bootstrap();
    // The application's one agent engine; it outlives the window that shows it.
    AgentEngine engine;
    ServiceWiring::installEngineHooks(engine);
    // The application's one workspace; the services reach it through their hooks.
    WorkspaceStore workspace;
    ServiceWiring::installWorkspaceHooks(workspace);
    MainWindow window(workspace, engine, ModelRegistry::shared());
    window.show();
    // The monitors and the model checks belong to the workspace: not while the window
    // asks for an install.
    if (!window.showsInstallRequired()) {
        ServiceWiring::startResourceMonitors();
        // The engine gets the registry and tests the active profile's connection; the
        // GPU idle check watches its work; the picker's online list is filled.
        engine.bindRegistry(&ModelRegistry::shared());
        // Service lines, verified builds and source saves reach the window through the engine.
        engine.bindDistributionNotifications();
        engine.bindRestartNotifications(&workspace);
        // The chat the user worked in last comes back for the folder the workspace opened.
        const std::optional<QUrl> root = workspace.rootURL();
        engine.restoreOnLaunch(root ? std::optional<QString>(root->toLocalFile()) : std::nullopt);
        // The project lists start from the known sample folders and what the scan finds;
        // records of folders removed while the program was away leave on each return.
        KnownProjectsRegistry::bootstrap();
        ProjectRegistry::shared().refresh();
        QObject::connect(&app, &QGuiApplication::applicationStateChanged, &app, [](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                ProjectRegistry::shared().pruneMissing();
        });
        ServiceWiring::startGPUIdleCoordinator(engine);
        (void)ModelAvailabilityCache::shared().refresh(&ModelRegistry::shared());
    }
    // "Restart Now" after a change to the program's own source starts a fresh copy of
    // the application; this one ends half a second later without asking.
    RestartResumeStore::shared().relaunch = [] {
        InstallAppLauncher::launch(QCoreApplication::applicationDirPath());
        QTimer::singleShot(500, qApp, [] {
            DuziveQuitCoordinator::shared().setSuppressConfirmation();
            DuziveProcessManager::shared().shutdownAll(QStringLiteral("restart"));
            QApplication::quit();
        });
    };
    const int status = QApplication::exec();
    // Does nothing when a confirmed quit or the inline setup ran it already; it also
    // stops the monitors started above.
    DuziveProcessManager::shared().shutdownAll(QStringLiteral("applicationWillTerminate"));
    // Stops what still runs on the pool (commands past their caller) and waits for it.
    WorkPool::shutdown();
    UserDefaults::standard().flush();
    return status;
}
