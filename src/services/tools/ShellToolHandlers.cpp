#include "services/tools/ShellToolHandlers.h"

#include "services/tools/ShellRunner.h"
#include "services/tools/ToolArguments.h"
#include "services/tools/ToolRegistry.h"
#include "services/tools/XcodeOpenCommand.h"

namespace ToolExecutor {

void registerShellToolHandlers(ToolRegistry& registry)
{
    // The safety gate and the audit records of a terminal run belong to the dispatcher.
    registry.setHandler(QStringLiteral("run_terminal"), [](const ToolCall& call) {
        const QString command = str(call.args, QStringLiteral("command"));
        const QString cwd = str(call.args, QStringLiteral("cwd"));
        ToolResult result = ToolResult::fromText(
            runTerminal(command, cwd.isEmpty() ? call.projectRoot : std::optional<QString>(cwd), call.cancel));
        // A command that opened a project in Xcode makes it the workspace's project.
        if (result.ok) {
            if (const std::optional<QString> folder = xcodeFolderOpenedBy(command))
                result.effects.append(ToolEffects::ProjectOpened{*folder});
        }
        return result;
    });
}

} // namespace ToolExecutor
