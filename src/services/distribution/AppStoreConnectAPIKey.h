#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace AppDistributionService {

// The optional App Store Connect API key: kept in the secret store as JSON with the
// members "keyID", "issuerID" and "privateKeyPath", all three required when read.
struct AppStoreConnectAPIKey {
    QString keyID;
    QString issuerID;
    QString privateKeyPath; // absolute path of the .p8 file

    QByteArray toJson() const;
    static std::optional<AppStoreConnectAPIKey> fromJson(const QByteArray& json);
    bool operator==(const AppStoreConnectAPIKey&) const = default;
};

} // namespace AppDistributionService
