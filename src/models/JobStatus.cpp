#include "models/JobStatus.h"

#include "models/RawNames.h"

namespace {

constexpr std::array<const char*, 5> kNames = {"queued", "running", "done", "failed", "cancelled"};

} // namespace

QString toRaw(JobStatus status) { return RawNames::nameOf(kNames, status); }

std::optional<JobStatus> jobStatusFromRaw(const QString& raw)
{
    return RawNames::find<JobStatus>(kNames, raw);
}

std::optional<JobStatus> jobStatusFromJson(const QJsonValue& json)
{
    if (!json.isString())
        return std::nullopt;
    return jobStatusFromRaw(json.toString());
}
