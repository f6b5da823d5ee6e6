#include "services/cloud/StudioFrpClient.h"

#include "platform/PlatformPaths.h"
#include "services/foundation/StudioLog.h"

StudioFrpClient& StudioFrpClient::shared()
{
    static StudioFrpClient* instance = new StudioFrpClient();
    return *instance;
}

void StudioFrpClient::restartFrpc()
{
    stop();
    if (Executables::find(QStringLiteral("frpc")).isEmpty()) {
        m_lastMessage = QStringLiteral("frpc is not installed");
        StudioLog::info(QStringLiteral("Tunnel not started: frpc is not installed"));
        return;
    }
    // Found but not run: the tunnel's configuration and process belong to the
    // tunnel's own work, which is not here yet.
    m_lastMessage = QStringLiteral("frpc tunnel is not available in this build");
    StudioLog::info(QStringLiteral("Tunnel not started: ") + m_lastMessage);
}

void StudioFrpClient::stop()
{
    // No tunnel process is ever started here, so there is nothing to end or untrack.
}
