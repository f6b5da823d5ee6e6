/*
 * Adds worker jobs to the engine's list and sets the queue going in a separate step, so a caller
 * can prepend a whole army before the first worker starts.
 */
#include "services/engine/missions/WorkerJobQueue.h"

#include "platform/Clock.h"
#include "services/engine/AgentEngine.h"

namespace WorkerJobQueue {

AgentJob prepend(AgentEngine& engine, const QString& title, const QString& prompt, AgentMode mode,
                 const QUuid& profileID, int maxSteps)
{
    AgentJob job;
    job.id = QUuid::createUuid();
    job.title = title;
    job.prompt = prompt;
    job.mode = mode;
    job.profileID = profileID;
    job.status = JobStatus::queued;
    job.maxSteps = maxSteps;
    job.isBackground = true;
    job.origin = engine.runs().runOrigin(std::nullopt);
    job.createdAt = Clock::shared().now();
    // The list is copied, changed and stored back whole through setJobs. Each job goes in front,
    // so the last one prepended is the first in the list.
    QList<AgentJob> jobs = engine.live().jobs();
    jobs.prepend(job);
    engine.live().setJobs(jobs);
    return job;
}

void startWorkers(AgentEngine& engine, const QString& context, const std::optional<QString>& drainRoot)
{
    engine.runs().releaseForegroundForWorkers();
    engine.live().setIsRunning(true);
    engine.runs().processQueue(context, drainRoot, true);
}

} // namespace WorkerJobQueue
