/*
 * Opens a game's address in the built-in browser panel and returns an empty text on success, or
 * the reason it could not. Work on the window happens on the main thread: a call from there runs
 * at once, while a worker queues it and waits for the answer.
 */
#include "app/BuiltInGameBrowser.h"

#include "app/AppWorkspaceActions.h"
#include "app/BrowserModule.h"
#include "platform/CancelToken.h"

#include <QCoreApplication>
#include <QThread>
#include <chrono>
#include <future>
#include <memory>

namespace {

// Main thread.
QString showHere(BrowserModule& module, const QString& url)
{
    // Loading comes first, so a library failure is reported even when no window is open either.
    if (!module.load())
        return module.error();
    WorkspaceStore* workspace = module.showBrowserWorkspace();
    if (!workspace)
        return QStringLiteral("the main window is not open.");
    AppWorkspaceActions::showInBrowser(*workspace, url);
    return {};
}

} // namespace

BuiltInGameBrowser::BuiltInGameBrowser(BrowserModule& module)
    : m_module(module)
{
}

QString BuiltInGameBrowser::show(const QString& url, const CancelToken* cancel)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return QStringLiteral("the application is not running.");
    if (QThread::currentThread() == application->thread())
        return showHere(m_module, url);

    // Shared, because a stopped caller leaves before the queued call sets its answer.
    auto promise = std::make_shared<std::promise<QString>>();
    std::future<QString> shown = promise->get_future();
    // The module outlives every call (the program's one is never destroyed).
    QMetaObject::invokeMethod(
        application, [&module = m_module, url, promise] { promise->set_value(showHere(module, url)); },
        Qt::QueuedConnection);
    while (shown.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        // Ends the wait, not the queued call, so the page may still open after this answer.
        if (cancel && cancel->isCancelled())
            return QStringLiteral("stopped before it opened.");
    }
    return shown.get();
}
