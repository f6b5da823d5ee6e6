#pragma once

#include "platform/Setting.h"

#include <QJsonObject>
#include <QString>
#include <optional>

// One server of the vendor cloud: a display name and the API base that the cloud clients
// append their endpoint paths to.
struct DuziveServerProfile {
    QString id;
    QString name;
    QString baseURL;

    bool operator==(const DuziveServerProfile&) const = default;

    static inline const QString cloudId = QStringLiteral("duzive-cloud");
    static inline const QString lanId = QStringLiteral("local-lan");

    // The built-in profiles, with the bases of the settings below.
    static DuziveServerProfile builtInCloud();
    static DuziveServerProfile builtInLan();

    // Exactly "id", "name" and "baseURL".
    QJsonObject toJson() const;
    // All three required as strings; other members ignored.
    static std::optional<DuziveServerProfile> fromJson(const QJsonObject& object);
};

// Where the two built-in servers are. Settings with the shipped values as defaults, so
// that a deployment, or a test, can move them.
namespace DuziveServerBases {

inline const Setting<QString> lanServer{"duzive.mobile.lanServerBase", QStringLiteral("http://192.168.1.50:8787")};
inline const Setting<QString> cloud{"duzive.mobile.cloudApiBase", QStringLiteral("https://api.duzive.app")};

// The settings above, trimmed; their defaults when blank.
QString lanServerBase();
QString cloudBase();

} // namespace DuziveServerBases
