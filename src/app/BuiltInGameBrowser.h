#pragma once

#include "services/games/GamePageOpener.h"

class BrowserModule;

// The built-in browser as the game studio opens a game's page in it: the browser's
// library is loaded (or its refusal given: it does not run as root) and the page shown
// in the browser panel of the workspace the module knows, all in one visit of the main
// thread, where the library and the workspace live.
class BuiltInGameBrowser final : public GamePageOpener::BuiltInBrowser {
public:
    explicit BuiltInGameBrowser(BrowserModule& module);

    QString show(const QString& url, const CancelToken* cancel) override;

private:
    BrowserModule& m_module;
};
