// The engine's view of how busy it is: the idle progress bar, the worker slots, and
// the end of one background job.

#include "services/engine/AgentEngine.h"

#include "platform/CancelToken.h"
#include "platform/Clock.h"
#include "services/foundation/StudioPreferences.h"
#include "services/jobs/AgentTaskManager.h"
#include "services/resources/WorkerPlatformLimits.h"

#include <functional>
#include <algorithm>

JobProgressSnapshot AgentEngine::idleProgressSnapshot() const
{
    JobProgressSnapshot idle;
    idle.maxWorkers = workerLimit(m_state.lastRunMode, QString());
    return idle;
}

int AgentEngine::workerLimit(AgentMode /*mode*/, const QString& prompt) const
{
    constexpr int kMaxWorkerSlots = 7;
    const int preferred = std::clamp(StudioPreferences::shared().workerCount(), 1, kMaxWorkerSlots);
    return std::min(preferred, WorkerPlatformLimits::hyperWorkerCount(preferred, prompt));
}

bool AgentEngine::hasActiveAgentWork() const
{
    return m_state.foregroundBusy || !m_state.backgroundTasks.isEmpty() || m_taskManager->runningCount() > 0
        || std::any_of(m_live->jobs().cbegin(), m_live->jobs().cend(), std::mem_fn(&AgentJob::isActive));
}

void AgentEngine::finishJob(const QUuid& id, const QString& result, bool failed)
{
    const auto found = std::find_if(m_live->jobs().cbegin(), m_live->jobs().cend(),
                                    [&id](const AgentJob& job) { return job.id == id; });
    // A job that Stop or a watchdog already ended keeps that ending; its task's late
    // result posts nothing.
    if (found == m_live->jobs().cend() || !found->isActive())
        return;
    QList<AgentJob> jobs = m_live->jobs();
    AgentJob& job = jobs[found - m_live->jobs().cbegin()];
    job.status = failed ? JobStatus::failed : JobStatus::done;
    job.result = result;
    job.finishedAt = Clock::shared().now();
    m_live->setJobs(jobs);

    // The job may be failed from outside while its task still runs: ask it to end.
    if (const std::shared_ptr<CancelToken> token = m_state.backgroundTasks.take(id))
        token->cancel();

    m_quietErrors->appendJobResultOrSilentError(result, id, m_sessions.projectLock().chatProjectRoot().value_or(QString()), failed);
    syncWorkerProgress();
    m_live->setIsRunning(hasActiveAgentWork());
    m_runStatusLine->update();
}
