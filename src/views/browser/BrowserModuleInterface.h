#pragma once

#include "services/tools/ToolSpec.h"

#include <QString>

class CenterPanelMaker;
class WorkspaceStore;

// What the browser's loadable library hands the program: the seams through which the
// rest of the program reaches the browser. The library takes every symbol of the
// program (the stores, the registries, Qt) from the executable that loads it, so both
// share one copy of each; it brings only the browser's own code and the web engine.
struct BrowserModuleInterface {
    // Raised whenever the layout below or the meaning of a member changes, so that a
    // library of another build is refused instead of called.
    static constexpr int kVersion = 2;
    int version = kVersion;

    // The centre column's browser panel (main thread).
    CenterPanelMaker* panelMaker = nullptr;
    // The handler of one browser tool ("browser_navigate" and the ten others), or none
    // for another name. The handlers run on the dispatcher's worker threads.
    ToolExecutor::ToolHandler (*toolHandler)(const QString& name) = nullptr;
    // Gives the agent's browser tools the workspace whose browser panel they bring
    // forward (main thread).
    void (*installShowBrowser)(WorkspaceStore& workspace) = nullptr;
};

// The one symbol the program looks up in the library.
inline constexpr const char* kBrowserModuleEntry = "duzive_browser_module";
using BrowserModuleEntry = const BrowserModuleInterface* (*)();
