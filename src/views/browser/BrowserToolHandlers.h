#pragma once

#include "services/tools/ToolSpec.h"

class ToolRegistry;
class WorkspaceStore;

namespace ToolExecutor {

// Declares the browser tools (declareBrowserTools) and attaches their handlers
// ("browser_navigate" and the ten others). Each runs on the dispatcher's worker thread and
// waits there for the browser controller's answer on the main thread. Called once at
// start-up.
void registerBrowserToolHandlers(ToolRegistry& registry);

// The handler of one browser tool by its main name, or none for another name: what the
// program attaches, on the browser library's first use, behind the declared tools.
ToolHandler browserToolHandler(const QString& name);

} // namespace ToolExecutor

namespace BrowserWiring {

// The controller's show-browser callback: sets the workspace's browser address, brings
// the browser panel to the centre and asks it to load the address.
void installShowBrowser(WorkspaceStore& workspace);

} // namespace BrowserWiring
