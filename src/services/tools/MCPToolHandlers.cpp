#include "services/tools/MCPToolHandlers.h"

#include "services/tools/MCPClient.h"
#include "services/tools/ToolArguments.h"
#include "services/tools/ToolRegistry.h"

#include <QStringList>

namespace ToolExecutor {

void registerMCPToolHandlers(ToolRegistry& registry)
{
    registry.add({.name = "mcp_list_tools",
                  .catalogue = {{120, "mcp_list_tools", "List configured MCP stdio servers and their tools", {}, {}}},
                  .handler = [](const ToolCall& call) {
                      // The listing itself is the answer; a server that fails says so in its line.
                      QStringList replies;
                      for (const MCPClient::ServerConfig& server : MCPClient::loadServers())
                          replies << MCPClient::fetchTools(server, call.cancel).text;
                      return ToolResult::success(MCPClient::listTools() + QStringLiteral("\n\n")
                                                 + replies.join(QLatin1Char('\n')));
                  }});
    registry.add({.name = "mcp_call_tool",
                  .catalogue = {{130, "mcp_call_tool",
                                  "Call MCP tool on stdio server",
                                  {{"server"}, {"tool"}, {"arguments_json"}},
                                  {"server", "tool"}}},
                  .handler = [](const ToolCall& call) {
                      // Only a text (or number) counts: an object given as "arguments" is not turned
                      // back into JSON here, so the call goes out with {}.
                      const QString arguments = str(call.args, QStringLiteral("arguments_json"),
                                                    str(call.args, QStringLiteral("arguments"), QStringLiteral("{}")));
                      return MCPClient::callTool(str(call.args, QStringLiteral("server")), str(call.args, QStringLiteral("tool")),
                                                 arguments, call.cancel);
                  }});
}

} // namespace ToolExecutor
