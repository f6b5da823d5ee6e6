/*
 * Tries the desktop's browser, then the registered built-in one, and reports which of them worked.
 * The desktop's error is carried along, so a later answer still says why the first way was passed
 * over.
 */
#include "services/games/GamePageOpener.h"

#include "platform/Desktop.h"
#include "platform/ServiceRegistry.h"

namespace GamePageOpener {

Opened open(const QString& url, const CancelToken* cancel)
{
    const Desktop::Handover desktop = Desktop::openAndConfirm(url);
    if (desktop.opened)
        return {Where::desktopBrowser, QStringLiteral("Opened in the desktop's browser.")};

    // Stands as the reason when no browser is registered; otherwise show() overwrites it, and an
    // empty answer from show() means the page is up.
    QString builtInError = QStringLiteral("there is none in this build.");
    if (const std::shared_ptr<BuiltInBrowser> builtIn = ServiceRegistry::get<BuiltInBrowser>()) {
        builtInError = builtIn->show(url, cancel);
        if (builtInError.isEmpty())
            return {Where::builtInBrowser, QStringLiteral("Opened in the built-in browser. Desktop: ") + desktop.error
                                               + QLatin1Char('.')};
    }
    // The way to the game comes first: the reasons after it may be cut.
    return {Where::nowhere, QStringLiteral("No browser could be opened: open ") + url
                                + QStringLiteral(" yourself.\n• Desktop: ") + desktop.error
                                + QStringLiteral(".\n• Built-in: ") + builtInError};
}

} // namespace GamePageOpener
