#include "services/account/StudioDeviceAuth.h"

#include "platform/DeviceIdentity.h"
#include "services/account/StudioAccountStore.h"

namespace StudioDeviceAuth {

QJsonObject desktopBody(const QJsonObject& extra, const Destination& destination)
{
    QJsonObject body{{QStringLiteral("machine_id"), DeviceIdentity::machineId()}};
    const bool mayCarryToken = StudioAccountStore::mayCarryPassword(destination.base, destination.userChosenBases);
    if (mayCarryToken) {
        const SecretKey key = StudioAccountStore::tokenSecret();
        const QString token = SecretCache::shared().read(key.service, key.account).value().value_or(QString());
        if (!token.isEmpty())
            body.insert(QStringLiteral("user_token"), token);
    }
    for (auto it = extra.begin(); it != extra.end(); ++it)
        body.insert(it.key(), it.value());
    if (!mayCarryToken)
        body.remove(QStringLiteral("user_token"));
    return body;
}

} // namespace StudioDeviceAuth
