#include "app/CommandLineModes.h"
#include "app/DuziveAppDelegate.h"
#include "app/FirstFrameReport.h"
#include "app/ServiceLifecycle.h"
#include "app/VirovedAruzazApp.h"
#include "platform/Dialogs.h"
#include "platform/ExitLeakCheck.h"
#include "platform/UserDefaults.h"
#include "platform/WorkPool.h"
#include "services/account/AppBuildInfo.h"
#include "services/account/StudioAccountStore.h"
#include "theme/ApplicationStyle.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <cstdio>

namespace {

QStringList mainArguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// What every start shares, the one-shot modes too: names, then the common stage of the
// service table (alerts without a window, the services' hooks, the account session).
void startCommon()
{
    // Qt keeps the program's path in a cache that its first reader fills without a lock:
    // filled here, before any service starts, the workers that ask for it only read it
    // (two workers asking first at once each made their own, and one was lost).
    (void)QCoreApplication::applicationFilePath();
    QCoreApplication::setApplicationName(QStringLiteral("DUZIVE"));
    // The window title and the running bundle's version read it.
    QCoreApplication::setApplicationVersion(AppBuildInfo::marketingVersion());
    ServiceLifecycle::start(ServiceLifecycle::Stage::common, {});
}

// What the pool still runs finishes and the defaults reach the disk before the end. Open
// questions are answered "cancelled" first, so the pool never waits on the user.
void finishCommon()
{
    Dialogs::beginShutdown();
    WorkPool::shutdown();
    UserDefaults::standard().flush();
}

// The common stage began the account session's restore: it reads the keyring on the pool
// and goes on through the event queue. A mode runs no event loop of its own, so it lets
// the restore come back before the end instead of leaving it suspended half way, its
// frame and its reads dropped with the queue.
void finishAccountRestore()
{
    StudioAccountStore& account = StudioAccountStore::shared();
    if (!account.isRestoring())
        return;
    QEventLoop loop;
    QObject::connect(&account, &StudioAccountStore::restoreFinished, &loop, &QEventLoop::quit);
    loop.exec();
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
    finishAccountRestore();
    finishCommon();
    return status;
}

int runApplication(int argc, char** argv)
{
    QApplication app(argc, argv);
    FirstFrameReport::installIfAsked();
    ApplicationStyle::install();
    // Closing the last window is a quit request, answered by the quit coordinator; the
    // event loop ends only through it.
    QApplication::setQuitOnLastWindowClosed(false);
    // First, so that a logout during a slow start still ends the program the orderly way.
    DuziveAppDelegate::installTerminationSignals();
    startCommon();
    ServiceLifecycle::start(ServiceLifecycle::Stage::beforeWindows, {});

    // The window's root and its main workspace run their stages as they are first shown.
    VirovedAruzazApp application([] { return DuziveAppDelegate::shouldTerminate(); });
    application.followApplicationState(app);
    application.showMainWindow();
    DuziveAppDelegate::didFinishLaunching();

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
    const int status = request.kind != CommandLineModes::Kind::none ? runMode(argc, argv, request)
                                                                     : runApplication(argc, argv);
    ExitLeakCheck::runOnceThreadsSettle();
    return status;
}
