#pragma once

#include "services/tools/ToolArguments.h"

#include <QHash>
#include <QString>
#include <functional>
#include <mutex>
#include <optional>

class CancelToken;
struct ToolContext;

namespace ToolExecutor {

// One call as a handler receives it.
struct ToolCall {
    QString name;       // the main name of the handler
    ToolArgs args;      // the call's own copy, after the entry rewrite
    std::optional<QString> projectRoot;
    const ToolContext* context = nullptr; // never null in a dispatched call
    const CancelToken* cancel = nullptr;  // the context's token
};

using ToolHandler = std::function<QString(const ToolCall& call)>;

} // namespace ToolExecutor

// The handlers behind the accepted tool names, filled by each area at start-up through
// its registration function; the dispatcher knows no area. A name whose handler is not
// registered keeps answering its "not available in this build yet" text. Safe to read
// from any thread while another registers.
class ToolRegistry {
public:
    // The registry the dispatcher uses.
    static ToolRegistry& shared();

    // Registers under a main name of the dispatch table; a later registration replaces
    // an earlier one (tests put scripted implementations in this way). A name that is
    // not a main name is refused: false.
    bool add(const QString& mainName, ToolExecutor::ToolHandler handler);
    void remove(const QString& mainName);
    // The handler of a main name, or an empty function.
    ToolExecutor::ToolHandler handler(const QString& mainName) const;

private:
    mutable std::mutex m_mutex;
    QHash<QString, ToolExecutor::ToolHandler> m_handlers;
};
