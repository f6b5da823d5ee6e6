// Ending agent work: all of it (Stop), the background part for a new prompt, or one
// task row. None of these waits for the work it cancels: tokens are cancelled and the
// engine's flags cleared at once, so the views are right before the cancelled
// coroutines wind down and run their own clean-up.

#include "services/engine/AgentEngine.h"

#include "platform/CancelToken.h"
#include "services/engine/DedeDaZezuzavStandDown.h"
#include "services/foundation/StudioLog.h"
#include "services/jobs/AgentTaskManager.h"
#include "services/jobs/UserTaskQueue.h"

namespace {

void stopCancelToken(std::shared_ptr<CancelToken>& token)
{
    if (token)
        token->cancel();
    token.reset();
}

} // namespace

void AgentEngine::stop()
{
    // The to-do in progress is cancelled and let go first, so that the end of its
    // cancelled run marks nothing.
    if (m_state.activeUserTaskID) {
        userTaskQueue().cancel(*m_state.activeUserTaskID);
        m_state.activeUserTaskID.reset();
    }

    stopCancelToken(m_state.cancelTask);
    for (const std::shared_ptr<CancelToken>& token : std::as_const(m_state.backgroundTasks)) {
        if (token)
            token->cancel();
    }
    m_state.backgroundTasks.clear();

    QList<AgentJob> jobs = m_live->jobs();
    bool jobsChanged = false;
    for (AgentJob& job : jobs) {
        if (job.isActive()) {
            job.status = JobStatus::cancelled;
            jobsChanged = true;
        }
    }
    if (jobsChanged)
        m_live->setJobs(jobs);

    m_taskManager->stopAll();

    m_state.foregroundBusy = false;
    m_state.concurrentTaskContext.reset();
    m_live->setIsRunning(false);
    m_heartbeat->stop();
    m_live->setCompactLiveStatus(QString());
    m_live->setLiveTaskTitle(QString());
    m_live->setLiveActiveModelName(QString());
    m_live->setWorkingTasks({});
    m_live->setWorkerTabTasks({});
    m_state.foregroundTaskID.reset();
    m_live->setJobProgress(idleProgressSnapshot());

    m_live->setThinkingLines({});
    m_live->setThoughtLog({});
    m_live->setTraceEvents({});
    m_live->setThinkingStartedAt(std::nullopt);
    m_trace->stopThoughtHeaderTimer();
    m_live->setThoughtHeaderSeconds(0);
    m_live->setPlannedNextStep(QString());
    m_live->setResearchPreview(QString());
    m_live->setWorkTrace({});

    m_state.activeParsedJob.reset();
    m_state.fulfilledOnComplete.clear();
    dropMissionBookkeeping();
    // The stand-down also asks for the quiet GPUs; one request is enough.
    DedeDaZezuzavCoordinator::standDownUserStop(*this);
    m_missions.clearHyperProjectRoot();
    m_progressPulse->stop();

    // The waiting run goes on as if the user had skipped; the choice's chat row stays
    // unanswered.
    endPendingPlanChoice();

    m_activity->appendLiveFeed(LiveActivityFeedKind::status, QStringLiteral("⏹ Stopped by user"),
                               QStringLiteral("All agent tasks cancelled"));
    m_live->setStatusLine(QStringLiteral("Stopped — press ↩ to send"));
    StudioLog::info(QStringLiteral("Agent stopped by user"));
}

void AgentEngine::cancelAllBackgroundWork()
{
    // The foreground run may keep a background entry under its own row id; that one
    // belongs to the run the user is watching.
    for (auto it = m_state.backgroundTasks.begin(); it != m_state.backgroundTasks.end();) {
        if (m_state.foregroundTaskID && it.key() == *m_state.foregroundTaskID) {
            ++it;
            continue;
        }
        if (it.value())
            it.value()->cancel();
        it = m_state.backgroundTasks.erase(it);
    }

    QList<AgentJob> jobs = m_live->jobs();
    bool jobsChanged = false;
    for (AgentJob& job : jobs) {
        if (job.isBackground && job.isActive()) {
            job.status = JobStatus::cancelled;
            jobsChanged = true;
        }
    }
    if (jobsChanged)
        m_live->setJobs(jobs);

    dropMissionBookkeeping();
    m_missions.endArmyMission();

    if (m_live->jobProgress().hyperModeActive) {
        JobProgressSnapshot progress = m_live->jobProgress();
        progress.hyperModeActive = false;
        m_live->setJobProgress(progress);
    }
    StudioLog::info(QStringLiteral("Cancelled stale background jobs for new user message"));
}

void AgentEngine::stopTask(const QUuid& taskID)
{
    if (const auto it = m_state.backgroundTasks.constFind(taskID); it != m_state.backgroundTasks.cend() && it.value())
        it.value()->cancel();
    m_state.backgroundTasks.remove(taskID);

    if (m_state.foregroundTaskID && *m_state.foregroundTaskID == taskID) {
        // The handle stays: the run's own end still needs to see that it was cancelled.
        if (m_state.cancelTask)
            m_state.cancelTask->cancel();
        m_state.foregroundBusy = false;
        m_state.foregroundTaskID.reset();
        m_state.concurrentTaskContext.reset();
        m_heartbeat->stop();
        m_live->setCompactLiveStatus(QString());
        m_live->setLiveTaskTitle(QString());
    }

    const auto job = std::find_if(m_live->jobs().cbegin(), m_live->jobs().cend(),
                                  [&taskID](const AgentJob& j) { return j.id == taskID; });
    if (job != m_live->jobs().cend() && job->isActive()) {
        QList<AgentJob> jobs = m_live->jobs();
        jobs[job - m_live->jobs().cbegin()].status = JobStatus::cancelled;
        m_live->setJobs(jobs);
    }

    m_taskManager->stop(taskID);
    m_activity->syncWorkingTasks();
    m_runStatusLine->update();

    if (hasActiveAgentWork()) {
        m_live->setIsRunning(true);
    } else {
        m_live->setIsRunning(false);
        m_live->setWorkingTasks({});
        m_live->setStatusLine(QStringLiteral("Stopped task — press ↩ to send"));
    }
    StudioLog::info(QStringLiteral("Stopped agent task ")
                    + taskID.toString(QUuid::WithoutBraces).toUpper().left(8));
}

void AgentEngine::dropMissionBookkeeping()
{
    m_missions.dropMissionBookkeeping();
    m_live->setHyperMissionLog({});
}
