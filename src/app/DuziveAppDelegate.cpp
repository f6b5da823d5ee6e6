#include "app/DuziveAppDelegate.h"

#include "app/DuziveProcessManager.h"
#include "app/DuziveQuitCoordinator.h"
#include "app/WindowPlacement.h"
#include "services/foundation/StudioLog.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <QWidget>
#include <QWindow>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Windows the user works in: not menus, tool tips or splash screens.
bool appDelegateIsKeyCapable(const QWidget* widget)
{
    if (!widget->isWindow())
        return false;
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

// Windows whose closing asks to quit: not a secondary window (the settings window), which
// says so the standard way, by not quitting on close.
bool appDelegateClosingQuits(const QWidget* widget)
{
    return widget->testAttribute(Qt::WA_QuitOnClose);
}

QList<QWidget*> appDelegateKeyCapableWindows()
{
    QList<QWidget*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (appDelegateIsKeyCapable(widget))
            windows.append(widget);
    }
    return windows;
}

void appDelegateAttachWindows()
{
    for (QWidget* window : appDelegateKeyCapableWindows()) {
        if (appDelegateClosingQuits(window))
            DuziveQuitCoordinator::shared().attachWindow(window);
    }
}

void appDelegateBringWindowsOnScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    for (QWidget* window : appDelegateKeyCapableWindows()) {
        // Hidden windows (a settings window not opened yet) stay hidden.
        if (!window->isVisible())
            continue;
        if (const std::optional<QRect> frame = WindowPlacement::placed(window->frameGeometry(), available)) {
            window->move(frame->topLeft());
            window->resize(frame->size() - (window->frameGeometry().size() - window->size()));
        }
        window->raise();
        window->activateWindow();
    }
}

// The write end of the signal pipe; the handler may only write to it.
int g_appDelegateSignalPipe[2] = {-1, -1};

void appDelegateOnSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_appDelegateSignalPipe[1], &byte, 1);
}

} // namespace

void DuziveAppDelegate::didFinishLaunching()
{
    appDelegateBringWindowsOnScreen();
    appDelegateAttachWindows();
    // Windows that appear later join the first time they become active.
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [](QWindow* window) {
        if (window)
            appDelegateAttachWindows();
    });
}

bool DuziveAppDelegate::shouldTerminate()
{
    return DuziveQuitCoordinator::shared().requestTerminate();
}

void DuziveAppDelegate::willTerminate()
{
    DuziveProcessManager::shared().shutdownAll(QStringLiteral("applicationWillTerminate"));
}

void DuziveAppDelegate::installTerminationSignals()
{
    if (g_appDelegateSignalPipe[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_appDelegateSignalPipe) != 0) {
        StudioLog::warn(QStringLiteral("Termination signals are not handled: no signal pipe"));
        return;
    }
    // The handler only writes a byte; the main thread reads it and ends the program
    // the orderly way, as the system asked, without a dialog.
    auto* notifier = new QSocketNotifier(g_appDelegateSignalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [notifier] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(g_appDelegateSignalPipe[0], &byte, 1);
        notifier->setEnabled(false);
        DuziveQuitCoordinator::shared().setSuppressConfirmation();
        willTerminate();
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = appDelegateOnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}
