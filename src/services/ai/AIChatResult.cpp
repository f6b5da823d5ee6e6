#include "services/ai/AIChatResult.h"

#include "platform/Text.h"
#include "services/tools/ToolCallParsing.h"

AIChatResult AIChatResult::withConnectedVia(const QString& route) const
{
    AIChatResult result = *this;
    result.connectedVia = route;
    return result;
}

namespace AIClient {

AIChatResult parseContent(const QString& text)
{
    AIChatResult result;
    result.content = Text::trimmed(text);
    const QList<ToolExecutor::ParsedToolCall> calls = ToolExecutor::parseAllToolCalls(result.content);
    if (!calls.isEmpty()) {
        result.toolName = calls.first().name;
        result.toolArgs = calls.first().arguments;
    }
    return result;
}

} // namespace AIClient
