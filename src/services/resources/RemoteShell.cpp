#include "services/resources/RemoteShell.h"

#include "services/remote/SSHHostRegistry.h"
#include "services/remote/SSHRunner.h"
#include "services/tools/SshLogin.h"

#include <QStringList>

namespace RemoteShell {

QString run(const QString& host, const QString& user, const QString& command, const QString& identityFile,
            const QString& password, const CancelToken* cancel)
{
    if (const std::shared_ptr<SshLogin> login = SshLogin::registered())
        return login->run(host, user, command, identityFile, password, cancel);
    return ToolExecutor::sshRunResolved(host, user, command, identityFile, password, cancel).text;
}

bool isConfigured(const QString& hostOrAlias)
{
    return !hostOrAlias.isEmpty() && SSHHostRegistry::loadProfiles().contains(hostOrAlias.toLower());
}

bool isConnectionFailure(const QString& result)
{
    // The runner's own refusals (an invalid host or user, ssh that would not start) come
    // before any connection; a cancel or a time-out may come after the command began.
    if (result.startsWith(QLatin1String("Error: ")) && !result.startsWith(QLatin1String("Error: command ")))
        return true;
    if (!result.endsWith(QLatin1String("[exit 255]")))
        return false;
    // A remote command may itself end with status 255; only ssh's own words say that
    // the connection failed before anything ran.
    static const QStringList markers{
        QStringLiteral("ssh: connect to host"),      QStringLiteral("ssh: Could not resolve hostname"),
        QStringLiteral("Connection refused"),        QStringLiteral("Connection timed out"),
        QStringLiteral("Connection closed by"),      QStringLiteral("Connection reset by"),
        QStringLiteral("kex_exchange_identification"), QStringLiteral("Permission denied ("),
        QStringLiteral("No route to host"),          QStringLiteral("Network is unreachable"),
        QStringLiteral("Host key verification failed"),
    };
    return std::any_of(markers.begin(), markers.end(), [&](const QString& marker) { return result.contains(marker); });
}

bool isHostKeyRefusal(const QString& result)
{
    return result.contains(QLatin1String("Host key verification failed"));
}

} // namespace RemoteShell
