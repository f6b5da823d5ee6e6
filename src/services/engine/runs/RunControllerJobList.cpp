// The job list and how busy the runs are: the idle progress bar, the worker slots, the
// end of one background job, the clean-up of ended jobs and the completion notice.

#include "services/engine/runs/RunController.h"

#include "services/engine/AgentEngine.h"

#include "platform/CancelToken.h"
#include "platform/Clock.h"
#include "services/foundation/SecretRedactor.h"
#include "services/foundation/StudioLog.h"
#include "services/foundation/StudioPreferences.h"
#include "services/jobs/AgentTaskManager.h"
#include "services/resources/WorkerPlatformLimits.h"

#include <functional>
#include <algorithm>

JobProgressSnapshot RunController::idleProgressSnapshot() const
{
    JobProgressSnapshot idle;
    idle.maxWorkers = workerLimit(m_lastRunMode, QString());
    return idle;
}

int RunController::workerLimit(AgentMode /*mode*/, const QString& prompt) const
{
    constexpr int kMaxWorkerSlots = 7;
    const int preferred = std::clamp(StudioPreferences::shared().workerCount(), 1, kMaxWorkerSlots);
    return std::min(preferred, WorkerPlatformLimits::hyperWorkerCount(preferred, prompt));
}

bool RunController::hasActiveAgentWork() const
{
    return m_foregroundBusy || !m_backgroundTasks.isEmpty() || m_engine.taskManager().runningCount() > 0
        || std::any_of(m_engine.live().jobs().cbegin(), m_engine.live().jobs().cend(), std::mem_fn(&AgentJob::isActive));
}

void RunController::finishJob(const QUuid& id, const QString& result, bool failed)
{
    const auto found = std::find_if(m_engine.live().jobs().cbegin(), m_engine.live().jobs().cend(),
                                    [&id](const AgentJob& job) { return job.id == id; });
    // A job that Stop or a watchdog already ended keeps that ending; its task's late
    // result posts nothing.
    if (found == m_engine.live().jobs().cend() || !found->isActive())
        return;
    QList<AgentJob> jobs = m_engine.live().jobs();
    AgentJob& job = jobs[found - m_engine.live().jobs().cbegin()];
    job.status = failed ? JobStatus::failed : JobStatus::done;
    job.result = result;
    job.finishedAt = Clock::shared().now();
    m_engine.live().setJobs(jobs);

    // The job may be failed from outside while its task still runs: ask it to end.
    if (const std::shared_ptr<CancelToken> token = m_backgroundTasks.take(id))
        token->cancel();

    m_engine.quietErrors().appendJobResultOrSilentError(result, id, m_engine.sessions().projectLock().chatProjectRoot().value_or(QString()), failed);
    syncWorkerProgress();
    m_engine.live().setIsRunning(hasActiveAgentWork());
    m_engine.runStatusLine().update();
}

void RunController::clearDoneJobs()
{
    QList<AgentJob> kept;
    kept.reserve(m_engine.live().jobs().size());
    for (const AgentJob& job : m_engine.live().jobs()) {
        if (job.isActive())
            kept.append(job);
    }
    m_engine.live().setJobs(kept);
}

qint64 RunController::backgroundJobCount() const
{
    return std::count_if(m_engine.live().jobs().cbegin(), m_engine.live().jobs().cend(), [](const AgentJob& job) {
        return job.status == JobStatus::running && job.isBackground;
    });
}

bool RunController::hasRunningWork() const
{
    return m_engine.live().isRunning() || m_engine.taskManager().runningCount() > 0;
}

void RunController::notifyCompleteIfNeeded(const std::optional<QString>& title)
{
    StudioPreferences& preferences = StudioPreferences::shared();
    if (preferences.systemNotifications())
        StudioLog::append(QStringLiteral("INFO"),
                          QStringLiteral("Agent task completed: ")
                              + SecretRedactor::redact(title.value_or(QStringLiteral("task"))));
    if (preferences.completionSound() && m_engine.hostServices())
        m_engine.hostServices()->beep();
}
