/*
 * Delivers terminal events to one sink, the current tool call's own or else the process-wide
 * handler. The handler lives in the ServiceRegistry, and each call here looks it up afresh. A
 * handler removed between hasTerminalSink() and emitTerminalEvent() therefore just means that the
 * event is dropped.
 */
#include "services/tools/TerminalStream.h"

#include "platform/ServiceRegistry.h"
#include "services/tools/ToolContext.h"
#include "services/tools/ToolRegistry.h"

#include <memory>

namespace ToolExecutor {

namespace {

// The handler as the ServiceRegistry holds it: the engine registers it on the main
// thread and every run's worker calls it from its own copy of the pointer.
struct TerminalStreamSink {
    TerminalStreamHandler handler;
};

// The pointer aims at the handler but shares ownership of the whole sink, so a handler replaced
// during a call lives until that call returns.
std::shared_ptr<const TerminalStreamHandler> currentHandler()
{
    const std::shared_ptr<TerminalStreamSink> sink = ServiceRegistry::get<TerminalStreamSink>();
    return sink ? std::shared_ptr<const TerminalStreamHandler>(sink, &sink->handler) : nullptr;
}

} // namespace

void setTerminalStreamHandler(TerminalStreamHandler handler)
{
    // An empty function is stored as a null sink, so that a non-null currentHandler() can be
    // called without throwing.
    ServiceRegistry::set<TerminalStreamSink>(handler ? std::make_shared<TerminalStreamSink>(TerminalStreamSink{std::move(handler)})
                                                     : std::shared_ptr<TerminalStreamSink>());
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
    // Overwrites a run id set by the sender; outside a tool call the event keeps its own.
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
