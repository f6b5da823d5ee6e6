#include "services/devtools/RemoteToolHandlers.h"

#include "services/devtools/SSHHostRegistry.h"
#include "services/devtools/SSHRunner.h"
#include "services/tools/ToolArguments.h"
#include "services/tools/ToolRegistry.h"

namespace ToolExecutor {

void registerRemoteToolHandlers(ToolRegistry& registry, DefaultSshHost defaultSshHost)
{
    registry.add(QStringLiteral("ssh_run"), [](const ToolCall& call) {
        return sshRun(str(call.args, QStringLiteral("host")), str(call.args, QStringLiteral("user")),
                      str(call.args, QStringLiteral("command")), str(call.args, QStringLiteral("identity_file")),
                      call.projectRoot, call.cancel);
    });
    registry.add(QStringLiteral("resolve_ssh_profile"), [defaultSshHost](const ToolCall& call) {
        const QString fallback = defaultSshHost ? defaultSshHost() : QString();
        const QString host = str(call.args, QStringLiteral("host"), str(call.args, QStringLiteral("host_or_alias"), fallback));
        return SSHHostRegistry::describe(host);
    });
}

} // namespace ToolExecutor
