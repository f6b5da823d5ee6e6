// The background queue's drain: it starts queued background jobs as worker slots come
// free.

#include "services/engine/AgentEngine.h"

#include "services/foundation/StudioPreferences.h"

#include <algorithm>

namespace {

// Background jobs that run at once; one while a worker mission holds the queue.
constexpr int kOrchestrationBackgroundSlots = 2;

} // namespace

void AgentEngine::processQueue(const QString& context, const std::optional<QString>& projectRoot, bool useAllSlots)
{
    // Only the launches and the runner's own clean-up drain past a run in
    // "after current" mode.
    if (!useAllSlots && StudioPreferences::shared().queueMode() != QueueSendMode::multitask)
        return;
    m_missions.setQueueDrainContext(context, projectRoot);

    const auto running = std::count_if(m_live->jobs().cbegin(), m_live->jobs().cend(), [](const AgentJob& job) {
        return job.status == JobStatus::running && job.isBackground;
    });
    // A worker mission gets one slot so its workers do not starve the models.
    const int capacity = m_missions.holdsWorkerMission() ? 1 : kOrchestrationBackgroundSlots;
    qsizetype free = capacity - running - (m_state.foregroundBusy && !useAllSlots ? 1 : 0);

    // Newest first: index 0 is the most recent job. The snapshot is walked once; a job
    // handed over uses its slot even when the runner declines to start it.
    const QList<AgentJob> snapshot = m_live->jobs();
    for (const AgentJob& job : snapshot) {
        if (job.status != JobStatus::queued)
            continue;
        if (free <= 0)
            break;
        --free;
        startBackgroundJob(job, context, projectRoot);
    }
    syncWorkerProgress();
}
