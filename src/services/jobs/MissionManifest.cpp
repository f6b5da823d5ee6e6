#include "services/jobs/MissionManifest.h"

#include "models/RawNames.h"
#include "models/RecordJson.h"

#include <QJsonArray>

namespace {
constexpr std::array<const char*, 6> kMissionRoleNames = {"explore", "architect", "implement",
                                                           "test",    "review",    "deploy"};
constexpr std::array<const char*, 5> kMissionJobStatusNames = {"queued", "running", "blocked", "done", "failed"};
} // namespace

QString toRaw(MissionRole role)
{
    return RawNames::nameOf(kMissionRoleNames, role);
}

std::optional<MissionRole> missionRoleFromRaw(const QString& raw)
{
    return RawNames::find<MissionRole>(kMissionRoleNames, raw);
}

QString toRaw(MissionJobStatus status)
{
    return RawNames::nameOf(kMissionJobStatusNames, status);
}

std::optional<MissionJobStatus> missionJobStatusFromRaw(const QString& raw)
{
    return RawNames::find<MissionJobStatus>(kMissionJobStatusNames, raw);
}

QJsonObject MissionJob::toJson() const
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("owner_role"), toRaw(ownerRole)}};
}

std::optional<MissionJob> MissionJob::fromJson(const QJsonObject& object)
{
    RecordJson::Reader reader(object);
    MissionJob job;
    job.id = reader.string(QStringLiteral("id"));
    const auto role = missionRoleFromRaw(reader.string(QStringLiteral("owner_role")));
    if (!reader.ok() || !role)
        return std::nullopt;
    job.ownerRole = *role;
    return job;
}

QJsonObject MissionManifest::toJson() const
{
    QJsonArray array;
    for (const MissionJob& job : jobs)
        array.append(job.toJson());
    QJsonObject object{{QStringLiteral("jobs"), array}};
    if (!status.isEmpty())
        object.insert(QStringLiteral("status"), status);
    return object;
}

std::optional<MissionManifest> MissionManifest::fromJson(const QJsonObject& object)
{
    RecordJson::Reader reader(object);
    const QJsonArray array = reader.array(QStringLiteral("jobs"));
    if (!reader.ok())
        return std::nullopt;
    MissionManifest manifest;
    manifest.status = object.value(QStringLiteral("status")).toString();
    for (const QJsonValue& value : array) {
        const auto job = value.isObject() ? MissionJob::fromJson(value.toObject()) : std::nullopt;
        if (!job)
            return std::nullopt;
        manifest.jobs.append(*job);
    }
    return manifest;
}
