// Ending agent work: all of it (Stop), the background part for a new prompt, or one
// task row. None of these waits for the work it cancels: tokens are cancelled and the
// engine's flags cleared at once, so the views are right before the cancelled
// coroutines wind down and run their own clean-up.

#include "services/engine/runs/RunController.h"

#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/LiveHeartbeat.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/live/ProgressPulse.h"
#include "services/engine/live/ProgressReporter.h"
#include "services/engine/live/ReasoningTrace.h"
#include "services/engine/live/RunStatusLine.h"
#include "services/engine/missions/MissionCoordinator.h"

#include "services/engine/live/WorkingTaskMirror.h"

#include "platform/CancelToken.h"
#include "platform/LingeringSandboxes.h"
#include "services/engine/runs/DedeDaZezuzavStandDown.h"
#include "services/foundation/StudioLog.h"
#include "services/jobs/AgentTaskManager.h"
#include "services/jobs/UserTaskQueue.h"

namespace {

// What Stop says stays until the user's next action: the cancelled work winds down after
// it (a run's end, a worker's late answer, the queue's refill) and its words and the
// state it leaves must not make the line say that work finished.
StatusNotice stoppedNotice(const QString& text)
{
    StatusNotice notice{StatusSource::stop, text, StatusPriority::high, StatusNotice::End::userAction};
    notice.kind = StatusKind::stopped;
    return notice;
}

} // namespace

void RunController::stop()
{
    // The to-do in progress is cancelled and let go first, so that the end of its
    // cancelled run marks nothing.
    m_todos.cancelActiveTask();

    // Every coroutine the runs started is asked to end, whatever token it carries.
    m_tasks.cancelAll();
    m_foreground.dropToken();
    m_background.cancelTokens();

    QList<AgentJob> jobs = m_parts.live.jobs();
    bool jobsChanged = false;
    for (AgentJob& job : jobs) {
        if (job.isActive()) {
            job.status = JobStatus::cancelled;
            jobsChanged = true;
        }
    }
    if (jobsChanged)
        m_background.setJobs(jobs);

    m_parts.taskManager.stopAll();
    // What the agent's commands left running in their sandboxes (a dev server) ends too:
    // Stop leaves nothing of the agent's work running.
    if (const int ended = LingeringSandboxes::endLeftRunning(); ended > 0)
        StudioLog::info(QStringLiteral("Stop: ended %1 sandbox(es) left running").arg(ended));

    m_foreground.leaveBusy();
    m_foreground.leaveTaskContext();
    m_parts.runStatusLine.setRunning(false);
    m_parts.heartbeat.stop();
    m_parts.activity.setCompactLiveStatus(QString());
    m_parts.activity.setLiveTaskTitle(QString());
    m_parts.progress.setLiveActiveModelName(QString());
    WorkingTaskMirror::clearAll(m_parts.live);
    m_foreground.closeTaskRow();
    m_parts.progress.setJobProgress(idleProgressSnapshot());

    m_parts.activity.setThinkingLines({});
    m_parts.activity.setThoughtLog({});
    m_parts.activity.setTraceEvents({});
    m_parts.activity.setThinkingStartedAt(std::nullopt);
    m_parts.trace.stopThoughtHeaderTimer();
    m_parts.trace.setThoughtHeaderSeconds(0);
    m_parts.trace.setPlannedNextStep(QString());
    m_parts.trace.setResearchPreview(QString());
    m_parts.activity.setWorkTrace({});

    m_foreground.setParsedJob(std::nullopt);
    m_build.clearFulfilledOnComplete();
    dropMissionBookkeeping();
    // The stand-down also asks for the quiet GPUs; one request is enough.
    DedeDaZezuzavCoordinator::standDownUserStop(m_parts);
    m_parts.missions.clearHyperProjectRoot();
    m_parts.progressPulse.stop();

    // The waiting run goes on as if the user had skipped; the choice's chat row stays
    // unanswered.
    m_planChoice.endPending();

    m_parts.activity.appendLiveFeed(LiveActivityFeedKind::status, QStringLiteral("⏹ Stopped by user"),
                               QStringLiteral("All agent tasks cancelled"));
    m_parts.runStatusLine.post(stoppedNotice(RunStatusLine::stoppedLine()));
    StudioLog::info(QStringLiteral("Agent stopped by user"));
}

void RunController::cancelAllBackgroundWork()
{
    // The foreground run may keep a background entry under its own row id; that one
    // belongs to the run the user is watching.
    m_background.cancelTokens(m_foreground.taskID());

    QList<AgentJob> jobs = m_parts.live.jobs();
    bool jobsChanged = false;
    for (AgentJob& job : jobs) {
        if (job.isBackground && job.isActive()) {
            job.status = JobStatus::cancelled;
            jobsChanged = true;
        }
    }
    if (jobsChanged)
        m_background.setJobs(jobs);

    dropMissionBookkeeping();
    m_parts.missions.endArmyMission();

    if (m_parts.live.jobProgress().hyperModeActive)
        m_parts.progress.setHyperModeActive(false);
    StudioLog::info(QStringLiteral("Cancelled stale background jobs for new user message"));
}

void RunController::stopTask(const QUuid& taskID)
{
    m_tasks.cancelRow(taskID);
    m_background.cancelToken(taskID);

    if (m_foreground.taskID() && *m_foreground.taskID() == taskID) {
        // The handle stays: the run's own end still needs to see that it was cancelled.
        m_foreground.stopKeepingToken();
        m_parts.heartbeat.stop();
        m_parts.activity.setCompactLiveStatus(QString());
        m_parts.activity.setLiveTaskTitle(QString());
    }

    const auto job = std::find_if(m_parts.live.jobs().cbegin(), m_parts.live.jobs().cend(),
                                  [&taskID](const AgentJob& j) { return j.id == taskID; });
    if (job != m_parts.live.jobs().cend() && job->isActive()) {
        QList<AgentJob> jobs = m_parts.live.jobs();
        jobs[job - m_parts.live.jobs().cbegin()].status = JobStatus::cancelled;
        m_background.setJobs(jobs);
    }

    m_parts.taskManager.stop(taskID);
    m_parts.activity.syncWorkingTasks();
    m_parts.runStatusLine.update();

    if (hasActiveAgentWork()) {
        m_parts.runStatusLine.setRunning(true);
    } else {
        m_parts.runStatusLine.setRunning(false);
        WorkingTaskMirror::clearWorking(m_parts.live);
        m_parts.runStatusLine.post(stoppedNotice(RunStatusLine::stoppedTaskLine()));
    }
    StudioLog::info(QStringLiteral("Stopped agent task ")
                    + taskID.toString(QUuid::WithoutBraces).toUpper().left(8));
}

void RunController::dropMissionBookkeeping()
{
    m_parts.missions.dropMissionBookkeeping();
    m_parts.activity.clearHyperLog();
}
