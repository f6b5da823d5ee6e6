#pragma once

#include "services/foundation/WorkspacePath.h"
#include "services/tools/ToolArguments.h"
#include "services/tools/ToolResult.h"

#include <QString>
#include <QStringList>
#include <optional>

class CancelToken;
struct ToolContext;

// The dispatcher: runs one tool call by name. It applies the guard each tool declares,
// writes the audit records and the texts common to every tool; the tools, their names and
// their handlers are declared by their areas (ToolRegistry). Blocks its calling thread and is
// meant for worker threads; never throws, every outcome is a text.
namespace ToolExecutor {

// Runs one tool call by its exact name. Unknown names answer "Error: unknown tool " +
// the name as passed; a known name whose handler is not registered answers
// "Error: <name> is not available in this build yet".
QString run(const QString& name, const ToolArgs& args, const std::optional<QString>& projectRoot,
            const ToolContext& context);
// The same with the whole outcome: the text above, whether the tool did what it was
// asked, and its effects. Refusals and unknown names are failures without effects; a
// refusal of a guard or of the user's question here says who made it (ToolRefusal).
ToolResult call(const QString& name, const ToolArgs& args, const std::optional<QString>& projectRoot,
                const ToolContext& context);
// `call` for a caller that holds the folder as a value already (the agent loop: its run's
// folder): the folder is not normalised again.
ToolResult callInFolder(const QString& name, const ToolArgs& args, const std::optional<WorkspacePath>& folder,
                        const ToolContext& context);
// The same inside the current tool call's context (outside one: no run id, the
// process-wide sink), with `cancel` as its token when given.
QString run(const QString& name, const ToolArgs& args, const std::optional<QString>& projectRoot,
            const CancelToken* cancel = nullptr);

// The whole outcome inside the current tool call's context, as `run` above.
ToolResult call(const QString& name, const ToolArgs& args, const std::optional<QString>& projectRoot,
                const CancelToken* cancel);

// True when `name` is one of the accepted tool names: a declared tool's main name or alias.
bool isKnownTool(const QString& name);

// The main name for an accepted name (exact, case-sensitive), or none.
std::optional<QString> mainToolName(const QString& name);

// Every accepted name: each declared tool's main name followed by its aliases, in
// declaration order.
QStringList acceptedToolNames();

// The browser switch: the user default "ws.browserAutoRun" (absent or not a boolean: on).
bool browserAutoRunEnabled();

} // namespace ToolExecutor
