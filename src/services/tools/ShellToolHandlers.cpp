#include "services/tools/ShellToolHandlers.h"

#include "services/tools/ShellRunner.h"
#include "services/tools/ToolArguments.h"
#include "services/tools/ToolRegistry.h"

namespace ToolExecutor {

void registerShellToolHandlers(ToolRegistry& registry)
{
    // The safety gate and the audit records of a terminal run belong to the dispatcher.
    registry.add(QStringLiteral("run_terminal"), [](const ToolCall& call) {
        const QString cwd = str(call.args, QStringLiteral("cwd"));
        return runTerminal(str(call.args, QStringLiteral("command")),
                           cwd.isEmpty() ? call.projectRoot : std::optional<QString>(cwd), call.cancel);
    });
}

} // namespace ToolExecutor
