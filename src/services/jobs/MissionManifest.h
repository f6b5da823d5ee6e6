#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

// The part a job plays in a persisted mission.
enum class MissionRole { explore, architect, implement, test, review, deploy };

QString toRaw(MissionRole role); // the case name, as stored under "owner_role"
std::optional<MissionRole> missionRoleFromRaw(const QString& raw);

// Where a mission job stands; only done satisfies a dependency.
enum class MissionJobStatus { queued, running, blocked, done, failed };

QString toRaw(MissionJobStatus status); // the case name, as stored under "status"
std::optional<MissionJobStatus> missionJobStatusFromRaw(const QString& raw);

// One job of a mission. The JSON form carries the id and role alone so far: the rest
// is what the blueprint planner fills in for the mission flows.
struct MissionJob {
    QString id;
    MissionRole ownerRole = MissionRole::implement;
    QString title{};
    QString phase{};
    QStringList dependsOn{};
    std::optional<QString> parallelGroup{};
    QStringList acceptanceTests{};
    MissionJobStatus status = MissionJobStatus::queued;
    std::optional<QString> rollbackNote{};
    bool hyperEligible = false;
    // The job's own instructions to the agent that runs it.
    QString prompt{};

    bool operator==(const MissionJob&) const = default;

    // "id" and "owner_role".
    QJsonObject toJson() const;
    static std::optional<MissionJob> fromJson(const QJsonObject& object);
};

// The persisted plan of a mission.
struct MissionManifest {
    // Chosen when the manifest is created; not part of the JSON form yet.
    QUuid missionID{};
    QList<MissionJob> jobs;
    // "draft", "approved", "running", "paused" or "complete"; empty when the file names
    // none.
    QString status;
    // The approved blueprint in words; the architect's job confirms it.
    QString blueprintSummary{};

    bool operator==(const MissionManifest&) const = default;

    // The manifest as it travels to the cloud: "jobs", an array of its jobs. Reading
    // fails on a missing or mistyped key or a job that does not read.
    QJsonObject toJson() const;
    static std::optional<MissionManifest> fromJson(const QJsonObject& object);
};
