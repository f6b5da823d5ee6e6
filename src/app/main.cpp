#include "app/CommandLineModes.h"
#include "app/DuziveAppDelegate.h"
#include "app/DuziveProcessManager.h"
#include "app/DuziveQuitCoordinator.h"
#include "app/MainWindow.h"
#include "app/ServiceWiring.h"
#include "app/VirovedAruzazApp.h"
#include "platform/Dialogs.h"
#include "platform/UserDefaults.h"
#include "platform/WorkPool.h"
#include "services/app/AppBuildInfo.h"
#include "services/app/StudioAccountStore.h"
#include "services/foundation/StudioLog.h"
#include "services/jobs/RestartResumeStore.h"
#include "views/app/InstallAppLauncher.h"
#include "views/platform/RemoteWorkQuestion.h"
#include "views/platform/WidgetDialogs.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <cstdio>

namespace {

QStringList mainArguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// What every start shares, the one-shot modes too: names, the services' hooks and the
// account session, in that order.
void startCommon()
{
    QCoreApplication::setApplicationName(QStringLiteral("DUZIVE"));
    // The window title and the running bundle's version read it.
    QCoreApplication::setApplicationVersion(AppBuildInfo::marketingVersion());
    // An alert that finds no window (before the UI is up, or in a mode) still reaches the log.
    Dialogs::setHeadlessAlertLog([](const QString& line) { StudioLog::warn(line); });
    ServiceWiring::install();
    StudioAccountStore::shared();
}

// What the pool still runs finishes and the defaults reach the disk before the end.
void finishCommon()
{
    Dialogs::beginShutdown();
    WorkPool::shutdown();
    UserDefaults::standard().flush();
}

int runMode(int argc, char** argv, const CommandLineModes::Request& request)
{
    // No GUI object and no display: a mode is a tool for scripts.
    QCoreApplication app(argc, argv);
    startCommon();
    QFile out;
    out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered);
    const int status = CommandLineModes::run(request, [&out](const QString& line) {
        out.write(line.toUtf8() + '\n');
    });
    finishCommon();
    return status;
}

int runApplication(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Closing the last window is a quit request, answered by the quit coordinator; the
    // event loop ends only through it.
    QApplication::setQuitOnLastWindowClosed(false);
    // First, so that a logout during a slow start still ends the program the orderly way.
    DuziveAppDelegate::installTerminationSignals();
    startCommon();
    WidgetDialogs::install();
    RemoteWorkQuestion::install();
    DuziveAppDelegate::willFinishLaunching();

    VirovedAruzazApp application([] { return DuziveAppDelegate::shouldTerminate(); });
    application.followApplicationState(app);
    application.showMainWindow();
    DuziveAppDelegate::didFinishLaunching();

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
    // Does nothing when a confirmed quit or the inline setup ran the shutdown already.
    DuziveAppDelegate::willTerminate();
    finishCommon();
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    const CommandLineModes::Request request = CommandLineModes::parse(mainArguments(argc, argv));
    if (request.kind != CommandLineModes::Kind::none)
        return runMode(argc, argv, request);
    return runApplication(argc, argv);
}
