/*
 * Builds the two built-in server profiles from settings read at each call, so a profile built
 * earlier keeps its old base when a setting changes, and turns profiles into JSON and back.
 */
#include "services/account/DuziveServerProfile.h"

#include "platform/Text.h"

namespace {

QString baseOf(const Setting<QString>& setting)
{
    const QString base = Text::trimmed(setting.value());
    // A setting of nothing but spaces trims to empty and yields the default, which is returned as
    // it stands, untrimmed.
    return base.isEmpty() ? setting.defaultValue() : base;
}

} // namespace

namespace DuziveServerBases {

QString lanServerBase()
{
    return baseOf(lanServer);
}

QString cloudBase()
{
    return baseOf(cloud);
}

} // namespace DuziveServerBases

DuziveServerProfile DuziveServerProfile::builtInCloud()
{
    return {cloudId, QStringLiteral("DUZIVE Cloud"), DuziveServerBases::cloudBase()};
}

DuziveServerProfile DuziveServerProfile::builtInLan()
{
    return {lanId, QStringLiteral("Local Server (LAN)"), DuziveServerBases::lanServerBase()};
}

QJsonObject DuziveServerProfile::toJson() const
{
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("baseURL"), baseURL}};
}

std::optional<DuziveServerProfile> DuziveServerProfile::fromJson(const QJsonObject& object)
{
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue name = object.value(QStringLiteral("name"));
    const QJsonValue base = object.value(QStringLiteral("baseURL"));
    // A missing member reads as undefined and fails here just as a number would; an empty string
    // passes.
    if (!id.isString() || !name.isString() || !base.isString())
        return std::nullopt;
    return DuziveServerProfile{id.toString(), name.toString(), base.toString()};
}
