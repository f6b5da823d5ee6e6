#include "services/remote/RemoteToolHandlers.h"

#include "services/remote/SSHHostRegistry.h"
#include "services/remote/SSHRunner.h"
#include "services/tools/ShellRunner.h"
#include "services/tools/ToolArguments.h"
#include "services/tools/ToolCallText.h"
#include "services/tools/ToolRegistry.h"

namespace ToolExecutor {

void registerRemoteToolHandlers(ToolRegistry& registry, DefaultSshHost defaultSshHost)
{
    registry.add({.name = RemoteTools::sshRun,
                  .catalogue = {{150, RemoteTools::sshRun,
                                  "Run command over SSH",
                                  {{"host"}, {"user"}, {"command"}, {"identity_file"}},
                                  {"host", "user", "command"}}},
                  .guard = ToolGuard::remoteShell,
                  .streamsTerminal = true,
                  .handler = [](const ToolCall& call) {
                      ToolResult result = sshRun(str(call.args, QStringLiteral("host")), str(call.args, QStringLiteral("user")),
                                                 str(call.args, QStringLiteral("command")),
                                                 str(call.args, QStringLiteral("identity_file")), call.projectRoot, call.cancel);
                      markCommandErrorOutput(result);
                      return result;
                  },
                  .kind = ToolKind::remoteShell,
                  .presentation = {.icons = {{RemoteTools::sshRun, "terminal"}},
                                   .cursorLine = [](const QString&, const QJsonObject& args) -> QString {
                                       return ToolCallText::ranCommand(args, QStringLiteral("Ran SSH"));
                                   },
                                   .summary = ToolCallText::commandSummary,
                                   .argumentSummary = ToolCallText::commandArgumentSummary,
                                   .jobStatus = ToolJobStatus::runningCommand}});
    registry.add({.name = "resolve_ssh_profile",
                  .aliases = {"ssh_profile"},
                  .handler = [defaultSshHost](const ToolCall& call) {
                      const QString fallback = defaultSshHost ? defaultSshHost() : QString();
                      const QString host = str(call.args, QStringLiteral("host"), str(call.args, QStringLiteral("host_or_alias"), fallback));
                      return ToolResult::success(SSHHostRegistry::describe(host));
                  }});
}

} // namespace ToolExecutor
