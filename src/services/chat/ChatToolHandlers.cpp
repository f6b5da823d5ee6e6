#include "services/chat/ChatToolHandlers.h"

#include "services/chat/ChatWebSearch.h"
#include "services/tools/ToolArguments.h"
#include "services/tools/ToolRegistry.h"

namespace ToolExecutor {

void registerChatToolHandlers(ToolRegistry& registry)
{
    registry.add(QStringLiteral("web_search"), [](const ToolCall& call) {
        QString query = str(call.args, QStringLiteral("query"));
        if (query.isEmpty())
            query = str(call.args, QStringLiteral("q"));
        return ChatWebSearch::runTool(query, call.cancel);
    });
}

} // namespace ToolExecutor
