#pragma once

class ToolRegistry;

namespace ToolExecutor {

// Registers "mcp_list_tools" and "mcp_call_tool", which reach the user's MCP servers.
void registerMCPToolHandlers(ToolRegistry& registry);

} // namespace ToolExecutor
