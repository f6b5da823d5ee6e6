/*
 * Converts an API key to compact JSON and back. Both directions use the same three member names,
 * so a rename must be made in both or keys already stored no longer load.
 */
#include "services/distribution/AppStoreConnectAPIKey.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace AppDistributionService {

QByteArray AppStoreConnectAPIKey::toJson() const
{
    const QJsonObject object{{QStringLiteral("keyID"), keyID},
                             {QStringLiteral("issuerID"), issuerID},
                             {QStringLiteral("privateKeyPath"), privateKeyPath}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<AppStoreConnectAPIKey> AppStoreConnectAPIKey::fromJson(const QByteArray& json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    // Malformed input parses to a null document, which is no object either, so this one test
    // covers both cases.
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue keyID = object.value(QStringLiteral("keyID"));
    const QJsonValue issuerID = object.value(QStringLiteral("issuerID"));
    const QJsonValue privateKeyPath = object.value(QStringLiteral("privateKeyPath"));
    // An absent member reads as undefined and fails isString() just as a number would. Empty
    // strings do pass.
    if (!keyID.isString() || !issuerID.isString() || !privateKeyPath.isString())
        return std::nullopt;
    return AppStoreConnectAPIKey{keyID.toString(), issuerID.toString(), privateKeyPath.toString()};
}

} // namespace AppDistributionService
