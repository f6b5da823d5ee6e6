#pragma once

#include "services/tools/ToolExecutor.h"

#include <QString>
#include <functional>
#include <optional>

// The accepted tool names (the catalogue's names and their alternative names) and the
// handlers behind them. Names listed together reach the same handler under its main
// name; no handler looks at which of its names was used.
namespace ToolExecutor {

struct ToolCall {
    QString name;       // the main name of the handler
    ToolArgs args;      // the call's own copy, after the entry rewrite
    std::optional<QString> projectRoot;
    const CancelToken* cancel = nullptr;
};

using ToolHandler = std::function<QString(const ToolCall& call)>;

// The main name for an accepted name (exact, case-sensitive), or none.
std::optional<QString> mainToolName(const QString& name);

// Every accepted name, in the order of the table.
QStringList acceptedToolNames();

// Handlers are registered by their families under the main name; a later registration
// replaces an earlier one (tests put scripted implementations in this way).
void registerToolHandler(const QString& mainName, ToolHandler handler);
ToolHandler toolHandler(const QString& mainName);

} // namespace ToolExecutor
