/*
 * Adapts functions that answer with plain text to the tool handler interface, reading success from
 * how the text begins.
 */
#include "services/tools/TextToolHandler.h"

namespace ToolExecutor {

ToolResult resultFromText(QString text)
{
    // Must come before the move below, which gives `text` away. Case counts: "error: x" is a
    // success.
    const bool ok = !text.startsWith(QLatin1String("Error"));
    return ToolResult{ok, std::move(text), {}};
}

ToolHandler textHandler(TextToolBody body)
{
    if (!body)
        return {};
    return [body = std::move(body)](const ToolCall& call) { return resultFromText(body(call)); };
}

} // namespace ToolExecutor
