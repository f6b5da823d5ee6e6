#include "models/ProjectMeta.h"

#include "platform/DateCodec.h"

QJsonObject ProjectMeta::toJson() const
{
    return QJsonObject{
        {QStringLiteral("description"), description},
        {QStringLiteral("techStack"), techStack},
        {QStringLiteral("status"), status},
        {QStringLiteral("researchNotes"), researchNotes},
        {QStringLiteral("lastModified"), DateCodec::toReferenceSeconds(lastModified)},
    };
}

std::optional<ProjectMeta> ProjectMeta::fromJson(const QJsonObject& json)
{
    const auto text = [&json](const char* key) -> std::optional<QString> {
        const QJsonValue value = json.value(QLatin1String(key));
        if (!value.isString())
            return std::nullopt;
        return value.toString();
    };
    const auto description = text("description");
    const auto techStack = text("techStack");
    const auto status = text("status");
    const auto notes = text("researchNotes");
    const QJsonValue modified = json.value(QLatin1String("lastModified"));
    if (!description || !techStack || !status || !notes || !modified.isDouble())
        return std::nullopt;
    ProjectMeta meta;
    meta.description = *description;
    meta.techStack = *techStack;
    meta.status = *status;
    meta.researchNotes = *notes;
    meta.lastModified = DateCodec::fromReferenceSeconds(modified.toDouble());
    return meta;
}
