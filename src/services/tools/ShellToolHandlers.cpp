#include "services/tools/ShellToolHandlers.h"

#include "services/tools/ShellRunner.h"
#include "services/tools/ToolArguments.h"
#include "services/tools/TextToolHandler.h"
#include "services/tools/ToolRegistry.h"

namespace ToolExecutor {

void registerShellToolHandlers(ToolRegistry& registry)
{
    // The safety gate and the audit records of a terminal run belong to the dispatcher.
    registry.add({.name = "run_terminal",
                  .catalogue = {{10, "run_terminal", "Run zsh on Mac", {{"command"}, {"cwd"}}, {"command"}}},
                  .offeredForProgramming = true,
                  .guard = ToolGuard::shell,
                  .streamsTerminal = true,
                  .handler = textHandler([](const ToolCall& call) {
                      const QString cwd = str(call.args, QStringLiteral("cwd"));
                      return runTerminal(str(call.args, QStringLiteral("command")),
                                         cwd.isEmpty() ? call.projectRoot : std::optional<QString>(cwd), call.cancel);
                  })});
}

} // namespace ToolExecutor
