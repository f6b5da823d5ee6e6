/*
 * Builds manifests and jobs from constants, with parameters for just the parts that tests vary.
 * Jobs from job() are collected in a list and handed to manifest(), which adds the fixed id and
 * dates.
 */
#pragma once

#include "services/jobs/MissionManifest.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <QUuid>

// Manifests that read back as written: a fixed id and dates in whole UTC seconds.
namespace MissionSamples {

inline QDateTime sampleDate()
{
    return QDateTime(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC);
}

// Two manifests made here share one id, and `updatedAt` equals `createdAt`; a test that needs them
// to differ sets the fields afterwards.
inline MissionManifest manifest(QList<MissionJob> jobs, const QString& status = QStringLiteral("running"))
{
    MissionManifest made;
    made.missionID = QUuid(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    made.prompt = QStringLiteral("build the shop");
    made.blueprintSummary = QStringLiteral("# Blueprint");
    made.createdAt = sampleDate();
    made.updatedAt = sampleDate();
    made.status = status;
    made.jobs = std::move(jobs);
    return made;
}

// The title follows from the id: "a" gives "Job a". By default a job depends on nothing, has no
// parallel group and has the implement role.
inline MissionJob job(const QString& id, MissionJobStatus status, QStringList dependsOn = {},
                      std::optional<QString> group = std::nullopt, MissionRole role = MissionRole::implement)
{
    MissionJob made{id, role};
    made.title = QStringLiteral("Job ") + id;
    made.phase = QStringLiteral("build");
    made.status = status;
    made.dependsOn = std::move(dependsOn);
    made.parallelGroup = std::move(group);
    return made;
}

} // namespace MissionSamples
