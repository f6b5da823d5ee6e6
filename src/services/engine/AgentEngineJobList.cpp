/*
 * Drops the jobs that are no longer active from the live list, keeping the others in order.
 */
#include "services/engine/AgentEngine.h"

void AgentEngine::clearDoneJobs()
{
    QList<AgentJob> kept;
    kept.reserve(m_live->jobs().size());
    for (const AgentJob& job : m_live->jobs()) {
        if (job.isActive())
            kept.append(job);
    }
    m_live->setJobs(kept);
}
