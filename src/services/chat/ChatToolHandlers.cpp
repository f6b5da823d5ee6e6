#include "services/chat/ChatToolHandlers.h"

#include "services/chat/ChatWebSearch.h"
#include "services/tools/ToolArguments.h"
#include "services/tools/ToolRegistry.h"

namespace ToolExecutor {

void registerChatToolHandlers(ToolRegistry& registry)
{
    registry.add(QStringLiteral("web_search"), [](const ToolCall& call) {
        return ChatWebSearch::runTool(strElse(call.args, QStringLiteral("query"), QStringLiteral("q")), call.cancel);
    });
}

} // namespace ToolExecutor
