/*
 * Adds the "web_search" tool to the registry, with its catalogue entry and a handler that passes
 * the query to ChatWebSearch::runTool().
 */
#include "services/chat/ChatToolHandlers.h"

#include "services/chat/ChatWebSearch.h"
#include "services/tools/ToolArguments.h"
#include "services/tools/ToolRegistry.h"

namespace ToolExecutor {

void registerChatToolHandlers(ToolRegistry& registry)
{
    registry.add({.name = "web_search",
                  .catalogue = {{700, "web_search",
                                  "Search the live web (DuckDuckGo + wttr.in weather). Use for news, weather, prices, sports, facts, current events.",
                                  {{"query"}, {"q"}},
                                  {}}},
                  .handler = [](const ToolCall& call) {
                      // The text may come as "query" or "q", and the call's cancel token goes
                      // along to reach the HTTP requests.
                      return ChatWebSearch::runTool(strElse(call.args, QStringLiteral("query"), QStringLiteral("q")), call.cancel);
                  }});
}

} // namespace ToolExecutor
