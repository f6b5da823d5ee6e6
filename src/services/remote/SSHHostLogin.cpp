#include "services/remote/SSHHostLogin.h"

#include "services/remote/SSHHostRegistry.h"
#include "services/remote/SSHRunner.h"

QString SSHHostLogin::run(const QString& host, const QString& user, const QString& command, const QString& identityFile,
                          const QString& password, const CancelToken* cancel)
{
    return ToolExecutor::sshRunResolved(host, user, command, identityFile, password, cancel).text;
}

SshLogin::HostDefaults SSHHostLogin::hostDefaults(const QString& host) const
{
    const SSHHostRegistry::ResolvedTarget target = SSHHostRegistry::resolve(host);
    return HostDefaults{target.user, target.identityFile};
}
