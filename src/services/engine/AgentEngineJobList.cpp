#include "services/engine/AgentEngine.h"

void AgentEngine::clearDoneJobs()
{
    QList<AgentJob> kept;
    kept.reserve(m_state.jobs.size());
    for (const AgentJob& job : m_state.jobs) {
        if (job.isActive())
            kept.append(job);
    }
    setJobs(kept);
}
