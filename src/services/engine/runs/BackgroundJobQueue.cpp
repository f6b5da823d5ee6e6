// The background queue: newest job first, a cap on waiting jobs, the drain that starts
// waiting jobs while slots are free, the worker slots a request may have, and the
// removal of ended jobs. None of it suspends; the runner does the work.

#include "services/engine/runs/BackgroundJobs.h"

#include "services/engine/runs/RunParts.h"
#include "services/engine/runs/ForegroundRunner.h"
#include "services/engine/runs/RunFlows.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/missions/MissionCoordinator.h"

#include "services/engine/loop/RunLimits.h"
#include "services/foundation/StudioLog.h"
#include "services/foundation/StudioPreferences.h"
#include "services/resources/WorkerPlatformLimits.h"

#include <algorithm>

namespace {

// Background jobs that run at once; one while a worker mission holds the queue.
constexpr int kBackgroundQueueSlots = 2;
// The worker-count preference is used up to this many slots.
constexpr int kMaxWorkerSlots = 7;

} // namespace

void BackgroundJobs::enforceQueueCap()
{
    QList<AgentJob> jobs = m_parts.live.jobs();
    int queued = 0;
    bool cancelled = false;
    // Newest first: the oldest queued jobs beyond the cap are the ones dropped.
    for (AgentJob& job : jobs) {
        if (job.status != JobStatus::queued)
            continue;
        if (++queued > RunLimits::kQueuedJobCap) {
            job.status = JobStatus::cancelled;
            cancelled = true;
        }
    }
    if (!cancelled)
        return;
    setJobs(jobs);
    StudioLog::info(QStringLiteral("Queue cap — cancelled excess queued jobs"));
}

void BackgroundJobs::processQueue(const QString& context, const std::optional<QString>& projectRoot, bool useAllSlots)
{
    // Only the launches and the runner's own clean-up drain past a run in
    // "after current" mode.
    if (!useAllSlots && StudioPreferences::shared().queueMode() != QueueSendMode::multitask)
        return;
    m_parts.missions.setQueueDrainContext(context, projectRoot);

    const auto running = std::count_if(m_parts.live.jobs().cbegin(), m_parts.live.jobs().cend(),
        [](const AgentJob& job) { return job.status == JobStatus::running && job.isBackground; });
    // A worker mission gets one slot so its workers do not starve the models.
    const int capacity = m_parts.missions.holdsWorkerMission() ? 1 : kBackgroundQueueSlots;
    qsizetype free = capacity - running - (m_siblings.foreground.busy() && !useAllSlots ? 1 : 0);

    // Newest first: index 0 is the most recent job. The snapshot is walked once; a job
    // handed over uses its slot even when the runner declines to start it.
    const QList<AgentJob> snapshot = m_parts.live.jobs();
    for (const AgentJob& job : snapshot) {
        if (job.status != JobStatus::queued)
            continue;
        if (free <= 0)
            break;
        --free;
        startBackgroundJob(job, context, projectRoot);
    }
    m_siblings.flows.syncWorkerProgress();
}

int BackgroundJobs::workerLimit(AgentMode /*mode*/, const QString& prompt) const
{
    const int preferred = std::clamp(StudioPreferences::shared().workerCount(), 1, kMaxWorkerSlots);
    if (prompt.isEmpty())
        return preferred;
    return WorkerPlatformLimits::hyperWorkerCount(preferred, prompt);
}

void BackgroundJobs::clearDoneJobs()
{
    QList<AgentJob> kept;
    kept.reserve(m_parts.live.jobs().size());
    for (const AgentJob& job : m_parts.live.jobs()) {
        if (job.isActive())
            kept.append(job);
    }
    setJobs(kept);
}
