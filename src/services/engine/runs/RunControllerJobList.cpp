// The job list and how busy the runs are: the idle progress bar, the worker slots, the
// end of one background job, the clean-up of ended jobs and the completion notice.

#include "services/engine/runs/RunController.h"

#include "services/engine/common/EngineHostServices.h"
#include "services/engine/live/LiveState.h"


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
    idle.maxWorkers = m_background.workerLimit(m_lastRunMode, QString());
    return idle;
}

bool RunController::hasActiveAgentWork() const
{
    return m_foreground.busy() || m_background.hasTokens() || m_parts.taskManager.runningCount() > 0
        || std::any_of(m_parts.live.jobs().cbegin(), m_parts.live.jobs().cend(), std::mem_fn(&AgentJob::isActive));
}

qint64 RunController::backgroundJobCount() const
{
    return std::count_if(m_parts.live.jobs().cbegin(), m_parts.live.jobs().cend(), [](const AgentJob& job) {
        return job.status == JobStatus::running && job.isBackground;
    });
}

bool RunController::hasRunningWork() const
{
    return m_parts.live.isRunning() || m_parts.taskManager.runningCount() > 0;
}

void RunController::notifyCompleteIfNeeded(const std::optional<QString>& title)
{
    StudioPreferences& preferences = StudioPreferences::shared();
    if (preferences.systemNotifications())
        StudioLog::append(QStringLiteral("INFO"),
                          QStringLiteral("Agent task completed: ")
                              + SecretRedactor::redact(title.value_or(QStringLiteral("task"))));
    if (preferences.completionSound() && m_parts.hostServices)
        m_parts.hostServices->beep();
}
