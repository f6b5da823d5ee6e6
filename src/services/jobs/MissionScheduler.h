#pragma once

#include "services/jobs/MissionManifest.h"

#include <QSet>
#include <QString>
#include <memory>

// One mission in memory with its project folder: it decides from the jobs' dependencies
// and parallel groups which jobs may run next, records how each job ends, keeps waiting
// jobs "blocked" until their dependencies are done, and saves the mission file after
// every change. It starts no work and publishes nothing. Not thread-safe: the engine
// uses it on the main thread, where its small file reads and writes run too.
class MissionScheduler {
public:
    // Job counts for the progress bar; `queued` holds the blocked jobs too.
    struct Progress {
        int done = 0;
        int total = 0;
        int running = 0;
        int queued = 0;

        bool operator==(const Progress&) const = default;
    };

    // `projectRoot` is kept normalised to the workspace; nothing is read or written.
    MissionScheduler(MissionManifest manifest, const QString& projectRoot);

    // The project's saved mission when its status lets it go on ("approved", "running"
    // or "paused"), whatever its jobs; none for a missing or unreadable file or any other
    // status.
    static std::shared_ptr<MissionScheduler> resume(const QString& projectRoot);

    // The working copy. Callers may change its status and then save it themselves with
    // MissionManifestStore::save and projectRoot().
    const MissionManifest& manifest() const { return m_manifest; }
    MissionManifest& manifest() { return m_manifest; }
    const QString& projectRoot() const { return m_projectRoot; }

    // Another writer's file replaces the working copy; an unreadable one changes nothing.
    void refreshFromDisk();
    // Every job that is not final becomes queued or blocked by its dependencies (a
    // running job with its dependencies done stays running). Always saves.
    void normalizeInitialStatuses();
    // The jobs to start now, in manifest order: the first ready job, with every ready job
    // of its group when it has a non-empty one. Nothing unless the mission is "running";
    // blocked jobs whose dependencies are done are released first. No status changes
    // here beyond that release.
    QList<MissionJob> nextRunnableJobs();
    // The first job of the id takes the status (any status is overwritten) and the file
    // is saved; an unknown id changes and saves nothing.
    void markRunning(const QString& jobID);
    void markDone(const QString& jobID);
    void markFailed(const QString& jobID, const QString& note);
    // "complete" when every job is final (also with none); saves either way.
    void markMissionComplete();
    Progress progressSnapshot() const;
    // One line per job: "job-3 [blocked] ← job-1, job-2 · implement · group ui".
    QString dagLiveSummary() const;
    QSet<QString> doneJobIDs() const;

private:
    void refreshBlockedToQueued();
    bool dependenciesSatisfied(const MissionJob& job, const QSet<QString>& done) const;
    MissionJob* findJob(const QString& jobID);
    void save() const;

    MissionManifest m_manifest;
    const QString m_projectRoot;
};
