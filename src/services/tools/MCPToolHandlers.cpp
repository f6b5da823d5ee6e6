#include "services/tools/MCPToolHandlers.h"

#include "services/tools/MCPClient.h"
#include "services/tools/ToolArguments.h"
#include "services/tools/ToolRegistry.h"

#include <QStringList>

namespace ToolExecutor {

void registerMCPToolHandlers(ToolRegistry& registry)
{
    registry.add(QStringLiteral("mcp_list_tools"), [](const ToolCall& call) {
        QStringList replies;
        for (const MCPClient::ServerConfig& server : MCPClient::loadServers())
            replies << MCPClient::fetchTools(server, call.cancel);
        return MCPClient::listTools() + QStringLiteral("\n\n") + replies.join(QLatin1Char('\n'));
    });
    registry.add(QStringLiteral("mcp_call_tool"), [](const ToolCall& call) {
        // Only a text (or number) counts: an object given as "arguments" is not turned
        // back into JSON here, so the call goes out with {}.
        const QString arguments = str(call.args, QStringLiteral("arguments_json"),
                                      str(call.args, QStringLiteral("arguments"), QStringLiteral("{}")));
        return MCPClient::callTool(str(call.args, QStringLiteral("server")), str(call.args, QStringLiteral("tool")),
                                   arguments, call.cancel);
    });
}

} // namespace ToolExecutor
