#include "services/tools/ToolHandlers.h"

#include "services/devtools/SSHHostRegistry.h"
#include "services/ai/AIEndpoints.h"
#include "services/tools/ToolArguments.h"

namespace ToolExecutor {

void registerBuiltInToolHandlers(QHash<QString, ToolHandler>& handlers)
{
    registerShellToolHandlers(handlers);
    registerRemoteToolHandlers(handlers);
    registerAppToolHandlers(handlers);
}

QString workingPath(const ToolCall& call)
{
    const auto path = call.args.constFind(QStringLiteral("path"));
    if (path != call.args.constEnd() && path->typeId() == QMetaType::QString && !path->toString().isEmpty())
        return path->toString();
    return call.projectRoot.value_or(QStringLiteral("."));
}

void registerShellToolHandlers(QHash<QString, ToolHandler>& handlers)
{
    // The safety gate and the audit records of a terminal run belong to the dispatcher.
    handlers.insert(QStringLiteral("run_terminal"), [](const ToolCall& call) {
        const QString cwd = str(call.args, QStringLiteral("cwd"));
        return runTerminal(str(call.args, QStringLiteral("command")),
                           cwd.isEmpty() ? call.projectRoot : std::optional<QString>(cwd), call.cancel);
    });
}

void registerRemoteToolHandlers(QHash<QString, ToolHandler>& handlers)
{
    handlers.insert(QStringLiteral("ssh_run"), [](const ToolCall& call) {
        return sshRun(str(call.args, QStringLiteral("host")), str(call.args, QStringLiteral("user")),
                      str(call.args, QStringLiteral("command")), str(call.args, QStringLiteral("identity_file")),
                      call.projectRoot, call.cancel);
    });
    handlers.insert(QStringLiteral("resolve_ssh_profile"), [](const ToolCall& call) {
        const QString host = str(call.args, QStringLiteral("host"),
                                 str(call.args, QStringLiteral("host_or_alias"), AIClient::lanHostAddress()));
        return SSHHostRegistry::describe(host);
    });
}

void registerAppToolHandlers(QHash<QString, ToolHandler>& handlers)
{
    handlers.insert(QStringLiteral("launch_mac_app"),
                    [](const ToolCall& call) { return launchMacApp(workingPath(call), call.cancel); });
}

} // namespace ToolExecutor
