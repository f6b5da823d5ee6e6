#pragma once

#include "models/LiveActivityFeedEntry.h"
#include "models/RequestOrigin.h"
#include "platform/CancelToken.h"
#include "services/tools/TerminalStream.h"

#include <QString>
#include <functional>
#include <optional>

// What one tool call carries besides its arguments: the agent run it belongs to, the
// token that stops it, and where its command output goes. Two agent tasks running at
// once pass their own contexts, so their output is told apart.
struct ToolContext {
    // Stamped on every stream event of the call; empty outside an agent run.
    QString runId;
    CancelToken cancel;
    // Absent: the process-wide handler (ToolExecutor::setTerminalStreamHandler).
    ToolExecutor::TerminalStreamHandler sink;
    // Whom the call acts for; a call from another device is confirmed here first where
    // the tool asks for it.
    RequestOrigin origin = RequestOrigin::typed;
    // Where the tool reports its findings to the run as it works: an entry of the live
    // feed, a line of the thoughts. Absent outside an agent run. Called on the handler's
    // thread.
    std::function<void(LiveActivityFeedKind kind, const QString& title, const QString& detail)> feed{};
    std::function<void(const QString& text)> thought{};
    // Set for the agent's tool calls: every command the call starts runs in the sandbox
    // (AgentSandbox.h), which lets it change `workspace` (none: the install's work
    // folders) and nothing else of the user's.
    bool sandboxed = false;
    std::optional<QString> workspace{};

    // The context of the tool call running on this thread, or none. Services that a
    // handler calls run commands on the same thread, so the call's output reaches its
    // own sink however deep the command is started.
    static const ToolContext* current();
};

// Makes a context the current one of this thread for a scope; scopes nest.
class ToolContextScope {
public:
    explicit ToolContextScope(const ToolContext& context);
    ~ToolContextScope();
    ToolContextScope(const ToolContextScope&) = delete;
    ToolContextScope& operator=(const ToolContextScope&) = delete;

private:
    const ToolContext* m_previous;
};
