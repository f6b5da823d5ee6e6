#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>
#include <tl/expected.hpp>

// The part a job plays in a persisted mission.
enum class MissionRole { explore, architect, implement, test, review, deploy };

QString toRaw(MissionRole role); // the case name, as stored under "owner_role"
std::optional<MissionRole> missionRoleFromRaw(const QString& raw);

// Where a mission job stands; only done satisfies a dependency.
enum class MissionJobStatus { queued, running, blocked, done, failed };

QString toRaw(MissionJobStatus status); // the case name, as stored under "status"
std::optional<MissionJobStatus> missionJobStatusFromRaw(const QString& raw);

// One job of a mission. Its JSON keys are the snake_case names of the mission file.
struct MissionJob {
    // Referenced by other jobs' `dependsOn`; look-ups take the first job of an id.
    QString id;
    MissionRole ownerRole = MissionRole::implement;
    QString title{};
    QString phase{};
    // Ids of the jobs that must be done first; an id that names no job never is.
    QStringList dependsOn{};
    // Ready jobs that share the first ready job's group start together.
    std::optional<QString> parallelGroup{};
    QStringList acceptanceTests{};
    MissionJobStatus status = MissionJobStatus::queued;
    // Why a failed job failed.
    std::optional<QString> rollbackNote{};
    bool hyperEligible = false;
    // The job's own instructions to the agent that runs it.
    QString prompt{};

    bool operator==(const MissionJob&) const = default;

    // Every key; "parallel_group" and "rollback_note" only when they hold a value.
    QJsonObject toJson() const;
    // Every key but those two is required and typed; nothing on the first fault.
    static std::optional<MissionJob> fromJson(const QJsonObject& object);
};

// The persisted plan of a mission: the content of a project's mission file, and the
// form it travels in to the cloud.
struct MissionManifest {
    QUuid missionID{};
    // The request the mission was planned from.
    QString prompt{};
    // The approved blueprint in words; the architect's job confirms it.
    QString blueprintSummary{};
    QDateTime createdAt{};
    // Stamped by every save on the copy it writes.
    QDateTime updatedAt{};
    // "draft", "approved", "running", "paused" or "complete".
    QString status{};
    QList<MissionJob> jobs{};
    QStringList keyDecisions{};
    // The mission pauses after each finished job until the user says to go on.
    bool stepwiseApproval = false;

    bool operator==(const MissionManifest&) const = default;

    // The nine keys; dates as UTC ISO-8601 text in whole seconds, the id in upper case.
    QJsonObject toJson() const;
    // All or nothing: a missing or mistyped required key, an id that is no UUID, an
    // unknown role or job status or a malformed date anywhere gives the first problem
    // instead. Absent "keyDecisions" and "stepwiseApproval" read as empty and false;
    // unknown keys are ignored.
    static tl::expected<MissionManifest, QString> fromJson(const QJsonObject& object);

    // "approved", "running" and "paused": a mission in one of them may be continued.
    static bool isResumableStatus(const QString& status);
};
