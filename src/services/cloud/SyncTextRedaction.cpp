#include "services/cloud/SyncTextRedaction.h"

#include "services/foundation/SecretRedactor.h"

#include <QJsonArray>

namespace SyncTextRedaction {

QJsonValue redacted(const QJsonValue& value, const QSet<QString>& keptKeys)
{
    if (value.isString())
        return SecretRedactor::redact(value.toString());
    if (value.isArray()) {
        QJsonArray array;
        for (const QJsonValue& item : value.toArray())
            array.append(redacted(item, keptKeys));
        return array;
    }
    if (value.isObject())
        return redacted(value.toObject(), keptKeys);
    return value;
}

QJsonObject redacted(const QJsonObject& object, const QSet<QString>& keptKeys)
{
    QJsonObject result = object;
    for (auto it = result.begin(); it != result.end(); ++it) {
        if (!keptKeys.contains(it.key()))
            it.value() = redacted(it.value(), keptKeys);
    }
    return result;
}

} // namespace SyncTextRedaction
