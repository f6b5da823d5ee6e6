/*
 * Drives a mission through its job statuses: blocked jobs turn queued once their dependencies are
 * done, queued jobs are handed out, and the mark methods record what became of them. Readiness is
 * worked out afresh from the done jobs, so there is no separate graph to keep in step. A caller
 * asks nextRunnableJobs, marks those jobs running, later marks them done or failed, and asks
 * again.
 */
#include "services/jobs/MissionScheduler.h"

#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/jobs/MissionManifestStore.h"

#include <algorithm>

namespace {

// Final is not the same as satisfied: a failed job is finished, yet the jobs that depend on it
// stay blocked.
bool isFinal(MissionJobStatus status)
{
    return status == MissionJobStatus::done || status == MissionJobStatus::failed;
}

} // namespace

MissionScheduler::MissionScheduler(MissionManifest manifest, const QString& projectRoot)
    : m_manifest(std::move(manifest))
    , m_projectRoot(WorkspaceBoundaryGuard::normalizeWorkspacePath(projectRoot))
{
}

std::shared_ptr<MissionScheduler> MissionScheduler::resume(const QString& projectRoot)
{
    std::optional<MissionManifest> manifest = MissionManifestStore::load(projectRoot);
    if (!manifest || !MissionManifest::isResumableStatus(manifest->status))
        return nullptr;
    // Job statuses stay as the file has them; normalizeInitialStatuses is a separate call.
    return std::make_shared<MissionScheduler>(std::move(*manifest), projectRoot);
}

// The whole manifest is swapped, so unsaved changes are lost and pointers or references into the
// old job list no longer hold.
void MissionScheduler::refreshFromDisk()
{
    if (std::optional<MissionManifest> read = MissionManifestStore::load(m_projectRoot))
        m_manifest = std::move(*read);
}

QSet<QString> MissionScheduler::doneJobIDs() const
{
    QSet<QString> done;
    for (const MissionJob& job : m_manifest.jobs) {
        if (job.status == MissionJobStatus::done)
            done.insert(job.id);
    }
    return done;
}

// A job without dependencies passes, since all_of is true for an empty list; that is how the first
// jobs of a mission become ready.
bool MissionScheduler::dependenciesSatisfied(const MissionJob& job, const QSet<QString>& done) const
{
    return std::all_of(job.dependsOn.cbegin(), job.dependsOn.cend(),
                       [&done](const QString& id) { return done.contains(id); });
}

void MissionScheduler::normalizeInitialStatuses()
{
    // Taken once before the loop, which is enough because the loop makes no job done. With job-1
    // done, job-2 waiting on job-1 and job-3 on job-2, job-2 becomes queued and job-3 blocked.
    const QSet<QString> done = doneJobIDs();
    for (MissionJob& job : m_manifest.jobs) {
        if (isFinal(job.status))
            continue;
        if (!dependenciesSatisfied(job, done))
            job.status = MissionJobStatus::blocked;
        else if (job.status != MissionJobStatus::running)
            job.status = MissionJobStatus::queued;
    }
    save();
}

void MissionScheduler::refreshBlockedToQueued()
{
    const QSet<QString> done = doneJobIDs();
    bool changed = false;
    for (MissionJob& job : m_manifest.jobs) {
        if (job.status == MissionJobStatus::blocked && dependenciesSatisfied(job, done)) {
            job.status = MissionJobStatus::queued;
            changed = true;
        }
    }
    // nextRunnableJobs comes through here at each call, so the file is rewritten only when a job
    // was released.
    if (changed)
        save();
}

// Returns copies, so status changes go through the mark methods by id. A job that is not marked
// running is handed out again by the next call.
QList<MissionJob> MissionScheduler::nextRunnableJobs()
{
    if (m_manifest.status != QLatin1String("running"))
        return {};
    refreshBlockedToQueued();
    const QSet<QString> done = doneJobIDs();
    QList<MissionJob> ready;
    for (const MissionJob& job : m_manifest.jobs) {
        // The dependencies are checked again because a loaded file may hold a queued job whose
        // dependencies are still open.
        if (job.status == MissionJobStatus::queued && dependenciesSatisfied(job, done))
            ready.append(job);
    }
    if (ready.isEmpty())
        return {};
    const MissionJob& lead = ready.first();
    // With ready jobs A (group ui), B (no group) and C (group ui), A and C are returned and B
    // waits for a later call. If B came first, it would be returned alone.
    if (lead.parallelGroup && !lead.parallelGroup->isEmpty()) {
        QList<MissionJob> group;
        for (const MissionJob& job : ready) {
            if (job.parallelGroup == lead.parallelGroup)
                group.append(job);
        }
        if (group.size() >= 2)
            return group;
    }
    return {lead};
}

// The pointer leads into the job list and holds only until that list is changed or replaced.
MissionJob* MissionScheduler::findJob(const QString& jobID)
{
    const auto found = std::find_if(m_manifest.jobs.begin(), m_manifest.jobs.end(),
                                    [&jobID](const MissionJob& job) { return job.id == jobID; });
    return found == m_manifest.jobs.end() ? nullptr : &*found;
}

void MissionScheduler::markRunning(const QString& jobID)
{
    if (MissionJob* job = findJob(jobID)) {
        job->status = MissionJobStatus::running;
        save();
    }
}

// Dependents are not released here; the next nextRunnableJobs call does that.
void MissionScheduler::markDone(const QString& jobID)
{
    if (MissionJob* job = findJob(jobID)) {
        job->status = MissionJobStatus::done;
        save();
    }
}

void MissionScheduler::markFailed(const QString& jobID, const QString& note)
{
    if (MissionJob* job = findJob(jobID)) {
        job->status = MissionJobStatus::failed;
        job->rollbackNote = note;
        save();
    }
}

void MissionScheduler::markMissionComplete()
{
    // Failed jobs count as final, but jobs blocked behind them do not: with job-1 failed and job-2
    // blocked on it, the status stays as it was.
    if (std::all_of(m_manifest.jobs.cbegin(), m_manifest.jobs.cend(),
                    [](const MissionJob& job) { return isFinal(job.status); }))
        m_manifest.status = QStringLiteral("complete");
    save();
}

// Failed jobs show up only in the total. Two done, one running, one blocked and one failed give
// done 2, running 1, queued 1, total 5.
MissionScheduler::Progress MissionScheduler::progressSnapshot() const
{
    Progress progress;
    progress.total = int(m_manifest.jobs.size());
    for (const MissionJob& job : m_manifest.jobs) {
        switch (job.status) {
        case MissionJobStatus::done:
            ++progress.done;
            break;
        case MissionJobStatus::running:
            ++progress.running;
            break;
        case MissionJobStatus::queued:
        case MissionJobStatus::blocked:
            ++progress.queued;
            break;
        case MissionJobStatus::failed:
            break;
        }
    }
    return progress;
}

QString MissionScheduler::dagLiveSummary() const
{
    if (m_manifest.jobs.isEmpty())
        return QStringLiteral("No manifest jobs.");
    QStringList lines;
    for (const MissionJob& job : m_manifest.jobs) {
        QString line = job.id + QStringLiteral(" [") + toRaw(job.status) + QStringLiteral("] ← ")
            + (job.dependsOn.isEmpty() ? QStringLiteral("∅") : job.dependsOn.join(QStringLiteral(", ")))
            + QStringLiteral(" · ") + toRaw(job.ownerRole);
        if (job.parallelGroup)
            line += QStringLiteral(" · group ") + *job.parallelGroup;
        lines.append(line);
    }
    return lines.join(QLatin1Char('\n'));
}

// The store stamps its own copy, so updatedAt in memory stays older than in the file. A failed
// write is not reported back, and memory is then ahead of the disk.
void MissionScheduler::save() const
{
    MissionManifestStore::save(m_projectRoot, m_manifest);
}
