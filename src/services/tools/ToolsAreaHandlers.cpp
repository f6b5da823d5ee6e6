/*
 * Passes the one registry to the shell, file and MCP groups in turn, so that each adds its own
 * handlers.
 */
#include "services/tools/ToolsAreaHandlers.h"

#include "services/tools/FileToolHandlers.h"
#include "services/tools/MCPToolHandlers.h"
#include "services/tools/ShellToolHandlers.h"

namespace ToolExecutor {

void registerToolsAreaHandlers(ToolRegistry& registry)
{
    registerShellToolHandlers(registry);
    registerFileToolHandlers(registry);
    registerMCPToolHandlers(registry);
}

} // namespace ToolExecutor
