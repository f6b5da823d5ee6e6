#include "services/account/StudioDeviceAuth.h"

#include "platform/DeviceIdentity.h"
#include "services/account/StudioAccountStore.h"

namespace StudioDeviceAuth {

QJsonObject desktopBody(const QJsonObject& extra)
{
    QJsonObject body{{QStringLiteral("machine_id"), DeviceIdentity::machineId()}};
    const SecretKey key = StudioAccountStore::tokenSecret();
    const QString token = SecretCache::shared().read(key.service, key.account).value().value_or(QString());
    if (!token.isEmpty())
        body.insert(QStringLiteral("user_token"), token);
    for (auto it = extra.begin(); it != extra.end(); ++it)
        body.insert(it.key(), it.value());
    return body;
}

} // namespace StudioDeviceAuth
