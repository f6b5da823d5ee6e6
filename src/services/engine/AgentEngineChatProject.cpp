// The chat's project lock and the small run-state operations that the session hand-off
// relies on: stopping all work, the status after a chat is reopened and the release of
// a foreground run that was left busy.

#include "services/engine/AgentEngine.h"

#include "platform/CancelToken.h"
#include "platform/Clock.h"
#include "platform/PathText.h"
#include "services/ai/AgentStepTimeout.h"
#include "services/chat/ChatSessionStore.h"
#include "services/foundation/StudioLog.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/jobs/AgentTaskManager.h"
#include "services/projects/ProjectNameSanitizer.h"
#include "services/tools/XcodeProjectNames.h"
#include "services/understanding/LocalIntentRouter.h"

#include <QFileInfo>
#include <algorithm>

namespace {

// Queued jobs count as active too, so stopping also cancels work that has not started.
bool chatProjectJobIsActive(const AgentJob& job)
{
    return job.status == JobStatus::queued || job.status == JobStatus::running;
}

// The text of the newest user message, or the empty text.
QString chatProjectLastUserText(const QList<ChatMessage>& messages)
{
    // Walks from the end, so the first user message met is the newest.
    for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
        if (it->role == ChatMessageRole::user)
            return it->text;
    }
    return QString();
}

// Gives a copy of the record, so it stays valid if the store's index changes afterwards; empty
// when no session is set or the index does not list it.
std::optional<ChatSessionRecord> chatProjectRecord(const ChatSessionStore& store,
                                                   const std::optional<QUuid>& sessionID)
{
    if (!sessionID)
        return std::nullopt;
    for (const ChatSessionRecord& record : store.index()) {
        if (record.id == *sessionID)
            return record;
    }
    return std::nullopt;
}

} // namespace

void AgentEngine::stop()
{
    m_state.activeUserTaskID.reset();
    // Cancel comes before reset, because once the pointer is dropped there is nothing left here to
    // cancel through.
    if (m_state.cancelTask) {
        m_state.cancelTask->cancel();
        m_state.cancelTask.reset();
    }
    for (const std::shared_ptr<CancelToken>& token : std::as_const(m_state.backgroundTasks)) {
        if (token)
            token->cancel();
    }
    m_state.backgroundTasks.clear();

    // Works on a copy and publishes it once through setJobs, so watchers never see a half-changed
    // list. Jobs that had already ended keep their status.
    QList<AgentJob> jobs = m_state.jobs;
    for (AgentJob& job : jobs) {
        if (chatProjectJobIsActive(job))
            job.status = JobStatus::cancelled;
    }
    setJobs(jobs);

    // The task manager keeps its own list beside the jobs, so its running and queued rows are
    // cancelled separately.
    QList<AgentTaskManager::ManagedTask> tasks = m_taskManager->tasks();
    for (AgentTaskManager::ManagedTask& task : tasks) {
        if (task.status == DerozuTaskRunStatus::running || task.status == DerozuTaskRunStatus::queued)
            task.status = DerozuTaskRunStatus::cancelled;
    }
    m_taskManager->setTasks(tasks);

    m_state.foregroundBusy = false;
    m_state.concurrentTaskContext.reset();
    setIsRunning(false);
    m_state.heartbeatTask.reset();
    setCompactLiveStatus(QString());
    setLiveTaskTitle(QString());
    setLiveActiveModelName(QString());
    setWorkingTasks({});
    setWorkerTabTasks({});
    m_state.foregroundTaskID.reset();
    setJobProgress(JobProgressSnapshot());
    setThinkingLines({});
    setThoughtLog({});
    setTraceEvents({});
    setThinkingStartedAt(std::nullopt);
    m_state.thoughtHeaderTask.reset();
    setThoughtHeaderSeconds(0);
    setPlannedNextStep(QString());
    setResearchPreview(QString());
    setWorkTrace({});
    m_state.activeParsedJob.reset();
    m_state.fulfilledOnComplete.clear();
    m_state.activeMissionJobIDs.clear();
    m_state.hyperWorkerJobMap.clear();
    setHyperMissionLog({});
    m_state.hyperProjectRoot.reset();
    // The manifest's scheduler, job maps and step flag are dropped together, so that no later step
    // finds a job link without its scheduler.
    m_state.manifestScheduler.reset();
    m_state.manifestAgentJobMap.clear();
    m_state.manifestHyperJobLink.clear();
    m_state.manifestStepwise = false;
    m_state.manifestJobContext.clear();
    m_state.queueDrainContext.reset();
    stopProgressPulse();
    endPendingPlanChoice();
    appendLiveFeed(LiveActivityFeedKind::status, QStringLiteral("⏹ Stopped by user"),
                   QStringLiteral("All agent tasks cancelled"));
    // Written after the resets, so this is the last status text that stop sets.
    setStatusLine(QStringLiteral("Stopped — press ↩ to send"));
    StudioLog::info(QStringLiteral("Agent stopped by user"));
}

// Reads the messages from the engine's state and only the title from the record, so the session's
// messages must be loaded before this is called.
QString AgentEngine::sessionResumeStatus(const ChatSessionRecord& record) const
{
    const QString ready = QStringLiteral("Ready — press ↩ to send");
    const QString resumed = QStringLiteral("Resumed: ") + record.title;
    const QList<ChatMessage>& messages = m_state.messages;
    if (messages.isEmpty() || LocalIntentRouter::isInstantChatOnlyPublic(record.title))
        return ready;
    const auto lastUser = std::find_if(messages.crbegin(), messages.crend(),
                                       [](const ChatMessage& m) { return m.role == ChatMessageRole::user; });
    // The end test has to come first, since lastUser can only be dereferenced when a user message
    // was found.
    if (lastUser == messages.crend() || !LocalIntentRouter::isInstantChatOnlyPublic(lastUser->text))
        return resumed;
    const bool answered = std::any_of(messages.cbegin(), messages.cend(), [](const ChatMessage& m) {
        return m.role == ChatMessageRole::assistant && !m.text.isEmpty();
    });
    // Reached when the last user message is instant chat under an ordinary title. One non-empty
    // assistant message anywhere in the chat is enough for the resumed text; without one the chat
    // shows as ready.
    return answered ? resumed : ready;
}

void AgentEngine::clearStaleAgentWorkIfCasualSession()
{
    const QString last = chatProjectLastUserText(m_state.messages);
    const std::optional<ChatSessionRecord> record = chatProjectRecord(sessionStore(), m_state.currentSessionID);
    const bool casualSession = record && LocalIntentRouter::isInstantChatOnlyPublic(record->title);
    // Either sign is enough: the newest user message or the session's title being instant chat.
    if (!LocalIntentRouter::isInstantChatOnlyPublic(last) && !casualSession)
        return;
    const bool jobActive = std::any_of(m_state.jobs.cbegin(), m_state.jobs.cend(), chatProjectJobIsActive);
    // With nothing active, stop is not called, so an idle chat gets no "Stopped by user" entry in
    // its feed.
    if (!m_state.foregroundBusy && !m_state.isRunning && m_taskManager->runningCount() < 1 && !jobActive)
        return;
    stop();
    // Replaces the "Stopped" text that stop has just set with one that fits the current job
    // counts.
    updateStatusLine();
}

double AgentEngine::staleRunLimitSeconds(double stepTimeout)
{
    // Ten seconds of slack on top of the step time-out, but at least 45 in total: a time-out of 20
    // gives 45, one of 120 gives 130.
    return std::max(stepTimeout + 10.0, 45.0);
}

void AgentEngine::releaseStaleAgentRunIfNeeded()
{
    const bool jobActive = std::any_of(m_state.jobs.cbegin(), m_state.jobs.cend(), chatProjectJobIsActive);
    // Worked out before anything is released, so the running flag below can stay set for
    // background work that outlives the foreground run.
    const bool workActive = !m_state.backgroundTasks.isEmpty() || jobActive;

    // A busy run without a start time has no age to measure and is not released here.
    if (m_state.foregroundBusy && m_state.foregroundStartedAt) {
        // A healthy local run may take up to its step time-out per step, so the limit
        // follows it instead of a fixed minute.
        const double limit = staleRunLimitSeconds(stepTimeoutSeconds(m_state.lastRunMode));
        // Milliseconds divided by 1000.0 keep their fraction, so with a limit of 45 a run aged
        // 45.2 s is released and one at exactly 45 s is not.
        const double age = m_state.foregroundStartedAt->msecsTo(Clock::shared().now()) / 1000.0;
        if (age > limit) {
            appendLog(QStringLiteral("⏱ Clearing stale foreground run (>%1s) — chat unlocked").arg(qint64(limit)));
            if (m_state.cancelTask) {
                m_state.cancelTask->cancel();
                m_state.cancelTask.reset();
            }
            m_state.foregroundBusy = false;
            m_state.foregroundStartedAt.reset();
            m_state.foregroundTaskID.reset();
            // Only the foreground is released: background tokens and jobs are left alone, and the
            // flag stays true while any of them, or a managed task, is active.
            setIsRunning(workActive || m_taskManager->runningCount() > 0);
            setJobProgress(JobProgressSnapshot());
            setStatusLine(QStringLiteral("Ready — press ↩ to send (prior run timed out)"));
            return;
        }
    }

    // Clears a running flag that no foreground run, background token, active job or managed task
    // accounts for.
    if (m_state.isRunning && !m_state.foregroundBusy && !workActive && m_taskManager->runningCount() < 1) {
        setIsRunning(false);
        setJobProgress(JobProgressSnapshot());
        setStatusLine(QStringLiteral("Ready — press ↩ to send"));
    }

    // A reference, so a reset made just above is already seen here. The test catches a bar left
    // partway, such as 0.4 with a phase text and nothing running; a full bar at 1 stays.
    const JobProgressSnapshot& progress = m_state.jobProgress;
    if (progress.fraction > 0 && progress.fraction < 1 && !progress.phase.isEmpty() && !m_state.foregroundBusy
        && !m_state.isRunning)
        setJobProgress(JobProgressSnapshot());
}
