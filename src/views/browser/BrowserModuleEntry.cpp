#include "views/browser/BrowserModuleInterface.h"

#include "views/browser/BrowserPanelMaker.h"
#include "views/browser/BrowserToolHandlers.h"

// The browser library's entry point, looked up by name when the program loads it.
extern "C" Q_DECL_EXPORT const BrowserModuleInterface* duzive_browser_module()
{
    static BrowserPanelMaker panelMaker;
    static const BrowserModuleInterface seams{BrowserModuleInterface::kVersion, &panelMaker,
                                              &ToolExecutor::browserToolHandler,
                                              &BrowserWiring::installShowBrowser};
    return &seams;
}
