#include "services/projects/ScaffoldedProject.h"

#include "platform/DateCodec.h"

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
    if (!name.isString() || !path.isString() || !type.isString() || !createdAt.isDouble())
        return std::nullopt;
    return ScaffoldedProject{name.toString(), path.toString(), type.toString(),
                             DateCodec::fromReferenceSeconds(createdAt.toDouble())};
}
