#include "models/JobStatus.h"

#include "models/RawNames.h"

namespace {

constexpr std::array<const char*, 5> kJobStatusNames = {"queued", "running", "done", "failed", "cancelled"};

} // namespace

QString toRaw(JobStatus status) { return RawNames::nameOf(kJobStatusNames, status); }

std::optional<JobStatus> jobStatusFromRaw(const QString& raw)
{
    return RawNames::find<JobStatus>(kJobStatusNames, raw);
}

std::optional<JobStatus> jobStatusFromJson(const QJsonValue& json)
{
    if (!json.isString())
        return std::nullopt;
    return jobStatusFromRaw(json.toString());
}
