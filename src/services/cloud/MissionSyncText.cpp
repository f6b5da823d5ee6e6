#include "services/cloud/MissionSyncText.h"

#include "platform/DateCodec.h"
#include "services/cloud/SyncTextRedaction.h"

#include <QJsonDocument>
#include <cmath>

namespace {

const QString kMissionCreatedAt = QStringLiteral("createdAt");
const QString kMissionUpdatedAt = QStringLiteral("updatedAt");

// Identifiers and enumerations that peers match exactly; the dates are numbers here.
const QSet<QString>& missionKeptKeys()
{
    static const QSet<QString> keys{QStringLiteral("missionID"), QStringLiteral("id"),
                                    QStringLiteral("depends_on"), QStringLiteral("parallel_group"),
                                    QStringLiteral("owner_role"), QStringLiteral("status")};
    return keys;
}

double missionReferenceSeconds(const QDateTime& date)
{
    const double seconds = DateCodec::toReferenceSeconds(date);
    return std::isfinite(seconds) ? seconds : 0.0;
}

} // namespace

namespace MissionSyncText {

QString encode(const MissionManifest& manifest)
{
    QJsonObject object = SyncTextRedaction::redacted(manifest.toJson(), missionKeptKeys());
    object.insert(kMissionCreatedAt, missionReferenceSeconds(manifest.createdAt));
    object.insert(kMissionUpdatedAt, missionReferenceSeconds(manifest.updatedAt));
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<MissionManifest> decode(const QString& text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    QJsonObject object = document.object();
    // The manifest reads its dates as the file holds them: turn the numbers into that form.
    for (const QString& key : {kMissionCreatedAt, kMissionUpdatedAt}) {
        const QJsonValue value = object.value(key);
        if (!value.isDouble())
            return std::nullopt;
        const QDateTime date = DateCodec::fromReferenceSeconds(value.toDouble());
        if (!date.isValid())
            return std::nullopt;
        object.insert(key, DateCodec::toIso8601(date));
    }
    tl::expected<MissionManifest, QString> manifest = MissionManifest::fromJson(object);
    if (!manifest)
        return std::nullopt;
    return std::move(*manifest);
}

} // namespace MissionSyncText
