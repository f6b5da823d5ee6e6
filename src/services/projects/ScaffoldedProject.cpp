/*
 * Converts a project record to and from JSON and derives the key by which names are matched.
 * Writer and reader share the key spellings and the date codec, so a change to one needs the same
 * change in the other.
 */
#include "services/projects/ScaffoldedProject.h"

#include "platform/DateCodec.h"
#include "platform/Text.h"

QJsonObject ScaffoldedProject::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("name"), name);
    object.insert(QStringLiteral("path"), path);
    object.insert(QStringLiteral("type"), type);
    object.insert(QStringLiteral("createdAt"), DateCodec::toReferenceSeconds(createdAt));
    return object;
}

std::optional<ScaffoldedProject> ScaffoldedProject::fromJson(const QJsonObject& object)
{
    const QJsonValue name = object.value(QStringLiteral("name"));
    const QJsonValue path = object.value(QStringLiteral("path"));
    const QJsonValue type = object.value(QStringLiteral("type"));
    const QJsonValue createdAt = object.value(QStringLiteral("createdAt"));
    // A missing key fails its type test too, so one bad field rejects the whole record.
    if (!name.isString() || !path.isString() || !type.isString() || !createdAt.isDouble())
        return std::nullopt;
    return ScaffoldedProject{name.toString(), path.toString(), type.toString(),
                             DateCodec::fromReferenceSeconds(createdAt.toDouble())};
}

QString ScaffoldedProject::logicalNameKey(const QString& name)
{
    const QString lowered = Text::trimmed(name).toLower();
    QString key;
    key.reserve(lowered.size());
    for (const QChar c : lowered) {
        // Other letters are dropped, not converted: "Café 2" gives "caf2", and a name without any
        // a-z or 0-9 gives an empty key.
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            key.append(c);
    }
    return key;
}
