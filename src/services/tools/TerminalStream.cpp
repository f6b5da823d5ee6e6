#include "services/tools/TerminalStream.h"

#include "services/tools/ToolContext.h"
#include "services/tools/ToolRegistry.h"

#include <memory>
#include <atomic>

namespace ToolExecutor {

namespace {

// The slot is written by the engine on the main thread and read by every run's worker,
// so it is swapped whole and the handler is called from the reader's own copy.
std::atomic<std::shared_ptr<const TerminalStreamHandler>>& slot()
{
    static std::atomic<std::shared_ptr<const TerminalStreamHandler>> handler;
    return handler;
}

std::shared_ptr<const TerminalStreamHandler> currentHandler()
{
    return slot().load();
}

} // namespace

void setTerminalStreamHandler(TerminalStreamHandler handler)
{
    auto next = handler ? std::make_shared<const TerminalStreamHandler>(std::move(handler))
                        : std::shared_ptr<const TerminalStreamHandler>();
    slot().store(std::move(next));
}

TerminalStreamHandler terminalStreamHandler()
{
    const auto handler = currentHandler();
    return handler ? *handler : TerminalStreamHandler();
}

bool hasTerminalSink()
{
    const ToolContext* context = ToolContext::current();
    return (context && context->sink) || bool(currentHandler());
}

void emitTerminalEvent(TerminalStreamEvent event)
{
    const ToolContext* context = ToolContext::current();
    if (context)
        event.runId = context->runId;
    if (context && context->sink) {
        context->sink(event);
        return;
    }
    if (const auto handler = currentHandler())
        (*handler)(event);
}

QStringList terminalStreamingTools()
{
    QStringList names;
    for (const ToolSpec& declared : ToolRegistry::shared().tools()) {
        if (declared.streamsTerminal)
            names.append(declared.names());
    }
    return names;
}

} // namespace ToolExecutor
