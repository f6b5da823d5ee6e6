#pragma once

#include <QString>

class CancelToken;

// Opens a game's page (a web game or a ROM preview on its local server) where the
// player can see it: the desktop's browser when there is one, else the built-in
// browser, else nowhere, and then the player is told where to open it themselves.
namespace GamePageOpener {

// The built-in browser, as the application provides it (registered in the
// ServiceRegistry; with nothing registered there is none).
class BuiltInBrowser {
public:
    virtual ~BuiltInBrowser() = default;
    // Shows `url` in the built-in browser; empty when it does, else why it cannot (it
    // does not run as root, its library is missing). Blocks until that is known: worker
    // threads only.
    virtual QString show(const QString& url, const CancelToken* cancel) = 0;
};

enum class Where { desktopBrowser, builtInBrowser, nowhere };

struct Opened {
    Where where = Where::nowhere;
    // The lines that tell the player where the page is: "Opened in …", or "No browser
    // could be opened: open <url> yourself." with why each way failed.
    QString text;
};

// Blocks for as long as the desktop's opener takes to answer (a few seconds at most):
// worker threads only.
Opened open(const QString& url, const CancelToken* cancel);

} // namespace GamePageOpener
