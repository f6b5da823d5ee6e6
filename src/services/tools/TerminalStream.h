#pragma once

#include "models/TerminalStreamEvent.h"

#include <QStringList>
#include <functional>

// The stream of command output that the agent engine mirrors into its terminal log.
namespace ToolExecutor {

using TerminalStreamHandler = std::function<void(const TerminalStreamEvent&)>;

// The one process-wide handler (held in the ServiceRegistry), the default sink of every
// run; called from any thread.
// Absent: no events at all, except for a tool call whose context has its own sink.
void setTerminalStreamHandler(TerminalStreamHandler handler);
TerminalStreamHandler terminalStreamHandler();

// True when an event sent now would reach a sink: the current tool call's own, else the
// process-wide handler.
bool hasTerminalSink();
// Sends `event` to the current tool call's sink, else to the handler installed at this
// moment, if any; the event carries the run id of the current tool call.
void emitTerminalEvent(TerminalStreamEvent event);

// The tools whose runs the engine streams: every name of each tool declared with
// `streamsTerminal`, in declaration order.
QStringList terminalStreamingTools();

} // namespace ToolExecutor
