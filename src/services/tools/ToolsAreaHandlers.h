#pragma once

class ToolRegistry;

namespace ToolExecutor {

// Registers the handlers that the tool layer itself implements (files, shell and code
// search); called once at start-up.
void registerToolsAreaHandlers(ToolRegistry& registry);

} // namespace ToolExecutor
