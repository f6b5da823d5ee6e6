#include "services/tools/ToolsAreaHandlers.h"

#include "services/tools/MCPToolHandlers.h"
#include "services/tools/ShellToolHandlers.h"

namespace ToolExecutor {

void registerToolsAreaHandlers(ToolRegistry& registry)
{
    registerShellToolHandlers(registry);
    registerMCPToolHandlers(registry);
}

} // namespace ToolExecutor
