#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// The part a job plays in a persisted mission.
enum class MissionRole { explore, architect, implement, test, review, deploy };

QString toRaw(MissionRole role); // the case name, as stored under "owner_role"
std::optional<MissionRole> missionRoleFromRaw(const QString& raw);

// One job of a persisted mission, as far as the engine reads it.
struct MissionJob {
    QString id;
    MissionRole ownerRole = MissionRole::implement;

    bool operator==(const MissionJob&) const = default;

    // "id" and "owner_role".
    QJsonObject toJson() const;
    static std::optional<MissionJob> fromJson(const QJsonObject& object);
};

// The persisted plan of a mission.
struct MissionManifest {
    QList<MissionJob> jobs;
    // "draft", "approved", "running", "paused" or "complete"; empty when the file names
    // none.
    QString status;

    bool operator==(const MissionManifest&) const = default;

    // The manifest as it travels to the cloud: "jobs", an array of its jobs. Reading
    // fails on a missing or mistyped key or a job that does not read.
    QJsonObject toJson() const;
    static std::optional<MissionManifest> fromJson(const QJsonObject& object);
};
