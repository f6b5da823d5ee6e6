#include "services/jobs/MissionManifest.h"

#include "models/RawNames.h"
#include "models/RecordJson.h"
#include "platform/DateCodec.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace {
constexpr std::array<const char*, 6> kMissionRoleNames = {"explore", "architect", "implement",
                                                           "test",    "review",    "deploy"};
constexpr std::array<const char*, 5> kMissionJobStatusNames = {"queued", "running", "blocked", "done", "failed"};

const QString kParallelGroup = QStringLiteral("parallel_group");
const QString kRollbackNote = QStringLiteral("rollback_note");
const QString kKeyDecisions = QStringLiteral("keyDecisions");
const QString kStepwiseApproval = QStringLiteral("stepwiseApproval");

// The form the file is written in, with fractions of a second or an offset allowed;
// a date alone, a time without a zone or anything around it is malformed.
std::optional<QDateTime> readDate(RecordJson::Reader& reader, const QString& key)
{
    static const QRegularExpression form(
        QStringLiteral("\\A\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(?:\\.\\d+)?(?:Z|[+-]\\d{2}:\\d{2})\\z"));
    const QString text = reader.string(key);
    if (!reader.ok())
        return std::nullopt;
    const std::optional<QDateTime> date = form.match(text).hasMatch() ? DateCodec::fromIso8601(text) : std::nullopt;
    if (!date)
        reader.fail(QStringLiteral("key \"%1\" is not an ISO-8601 date").arg(key));
    return date;
}

// A present optional key read as its type; missing or null is the default.
QStringList optionalStringList(RecordJson::Reader& reader, const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    return reader.stringList(key);
}

QJsonArray stringArray(const QStringList& list)
{
    return QJsonArray::fromStringList(list);
}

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
    QJsonObject object{{QStringLiteral("id"), id},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("phase"), phase},
                       {QStringLiteral("depends_on"), stringArray(dependsOn)},
                       {QStringLiteral("owner_role"), toRaw(ownerRole)},
                       {QStringLiteral("acceptance_tests"), stringArray(acceptanceTests)},
                       {QStringLiteral("status"), toRaw(status)},
                       {QStringLiteral("hyper_eligible"), hyperEligible},
                       {QStringLiteral("prompt"), prompt}};
    RecordJson::insertIfPresent(object, kParallelGroup, parallelGroup);
    RecordJson::insertIfPresent(object, kRollbackNote, rollbackNote);
    return object;
}

namespace {

std::optional<MissionJob> readJob(RecordJson::Reader& reader)
{
    MissionJob job;
    job.id = reader.string(QStringLiteral("id"));
    job.title = reader.string(QStringLiteral("title"));
    job.phase = reader.string(QStringLiteral("phase"));
    job.dependsOn = reader.stringList(QStringLiteral("depends_on"));
    job.parallelGroup = reader.optionalString(kParallelGroup);
    const QString role = reader.string(QStringLiteral("owner_role"));
    job.acceptanceTests = reader.stringList(QStringLiteral("acceptance_tests"));
    const QString status = reader.string(QStringLiteral("status"));
    job.rollbackNote = reader.optionalString(kRollbackNote);
    job.hyperEligible = reader.boolean(QStringLiteral("hyper_eligible"));
    job.prompt = reader.string(QStringLiteral("prompt"));
    if (!reader.ok())
        return std::nullopt;
    const std::optional<MissionRole> ownerRole = missionRoleFromRaw(role);
    const std::optional<MissionJobStatus> jobStatus = missionJobStatusFromRaw(status);
    if (!ownerRole)
        reader.fail(QStringLiteral("job \"%1\" has an unknown owner_role \"%2\"").arg(job.id, role));
    else if (!jobStatus)
        reader.fail(QStringLiteral("job \"%1\" has an unknown status \"%2\"").arg(job.id, status));
    if (!reader.ok())
        return std::nullopt;
    job.ownerRole = *ownerRole;
    job.status = *jobStatus;
    return job;
}

} // namespace

std::optional<MissionJob> MissionJob::fromJson(const QJsonObject& object)
{
    RecordJson::Reader reader(object);
    return readJob(reader);
}

QJsonObject MissionManifest::toJson() const
{
    QJsonArray jobArray;
    for (const MissionJob& job : jobs)
        jobArray.append(job.toJson());
    return {{QStringLiteral("missionID"), RecordJson::uuidText(missionID)},
            {QStringLiteral("prompt"), prompt},
            {QStringLiteral("blueprintSummary"), blueprintSummary},
            {QStringLiteral("createdAt"), DateCodec::toIso8601(createdAt)},
            {QStringLiteral("updatedAt"), DateCodec::toIso8601(updatedAt)},
            {QStringLiteral("status"), status},
            {QStringLiteral("jobs"), jobArray},
            {kKeyDecisions, stringArray(keyDecisions)},
            {kStepwiseApproval, stepwiseApproval}};
}

tl::expected<MissionManifest, QString> MissionManifest::fromJson(const QJsonObject& object)
{
    RecordJson::Reader reader(object);
    MissionManifest manifest;
    manifest.missionID = reader.uuid(QStringLiteral("missionID"));
    manifest.prompt = reader.string(QStringLiteral("prompt"));
    manifest.blueprintSummary = reader.string(QStringLiteral("blueprintSummary"));
    manifest.createdAt = readDate(reader, QStringLiteral("createdAt")).value_or(QDateTime());
    manifest.updatedAt = readDate(reader, QStringLiteral("updatedAt")).value_or(QDateTime());
    manifest.status = reader.string(QStringLiteral("status"));
    const QJsonArray jobArray = reader.array(QStringLiteral("jobs"));
    manifest.keyDecisions = optionalStringList(reader, object, kKeyDecisions);
    manifest.stepwiseApproval = reader.optionalBoolean(kStepwiseApproval).value_or(false);
    for (qsizetype i = 0; reader.ok() && i < jobArray.size(); ++i) {
        if (!jobArray.at(i).isObject()) {
            reader.fail(QStringLiteral("job %1 is not an object").arg(i + 1));
            break;
        }
        RecordJson::Reader jobReader(jobArray.at(i).toObject());
        const std::optional<MissionJob> job = readJob(jobReader);
        if (!job) {
            reader.fail(QStringLiteral("job %1: %2").arg(i + 1).arg(jobReader.error()));
            break;
        }
        manifest.jobs.append(*job);
    }
    return reader.result(std::move(manifest));
}

bool MissionManifest::isResumableStatus(const QString& status)
{
    return status == QLatin1String("approved") || status == QLatin1String("running")
        || status == QLatin1String("paused");
}
