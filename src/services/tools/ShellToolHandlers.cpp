/*
 * Adds the terminal tool to the registry: its catalogue entry, its display texts and the handler
 * that turns a call's arguments into one blocking run of the shell runner. The handler passes the
 * call's cancel token on, has the output judged once more, and only then attaches an opened Xcode
 * project to the result as an effect.
 */
#include "services/tools/ShellToolHandlers.h"

#include "services/foundation/PlatformWords.h"
#include "services/tools/ShellRunner.h"
#include "services/tools/ToolCallText.h"
#include "services/tools/ToolArguments.h"
#include "services/tools/ToolRegistry.h"
#include "services/tools/XcodeOpenCommand.h"

namespace ToolExecutor {

void registerShellToolHandlers(ToolRegistry& registry)
{
    // The safety gate and the audit records of a terminal run belong to the dispatcher.
    registry.add({.name = ShellTools::runTerminal,
                  .catalogue = {{10,
                                  ShellTools::runTerminal,
                                  QStringLiteral("Run zsh (bash where zsh is missing) ") + PlatformWords::onThisMachine(),
                                  {{"command"}, {"cwd"}},
                                  {"command"}}},
                  .offeredForProgramming = true,
                  .guard = ToolGuard::shell,
                  .streamsTerminal = true,
                  .handler = [](const ToolCall& call) {
                      const QString command = str(call.args, QStringLiteral("command"));
                      const QString cwd = str(call.args, QStringLiteral("cwd"));
                      // An empty cwd falls back to the call's project root; any other is handed on
                      // as given, not joined to that root here.
                      ToolResult result = runTerminalResult(
                          command, cwd.isEmpty() ? call.projectRoot : std::optional<QString>(cwd), call.cancel);
                      // Must come before result.ok is read: a command that ran counts as a success
                      // whatever its status, and this step turns output beginning with "Error"
                      // into a failure, which then reports no opened project.
                      markCommandErrorOutput(result);
                      // A command that opened a project in Xcode makes it the workspace's project.
                      if (result.ok) {
                          // Judged from the command text alone, so the check of result.ok is what
                          // ties the effect to a run that worked.
                          if (const std::optional<QString> folder = xcodeFolderOpenedBy(command))
                              result.effects.append(ToolEffects::ProjectOpened{*folder});
                      }
                      return result;
                  },
                  .kind = ToolKind::shell,
                  .presentation = {.icons = {{ShellTools::runTerminal, "terminal"}},
                                   .cursorLine = [](const QString&, const QJsonObject& args) -> QString {
                                       return ToolCallText::ranCommand(args, QStringLiteral("Ran terminal"));
                                   },
                                   .summary = ToolCallText::commandSummary,
                                   .argumentSummary = ToolCallText::commandArgumentSummary,
                                   .progressLabels = {{ShellTools::runTerminal, "Terminal command"}},
                                   .jobStatus = ToolJobStatus::runningCommand},
                  .offload = ToolOffload::command});
}

} // namespace ToolExecutor
