// Where a prepared request runs: the one foreground run, an agent task beside it, a
// background job, or the one queued prompt that is sent when the run ends.

#include "services/engine/runs/RunController.h"

#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/ChatRows.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/live/ProgressReporter.h"
#include "services/engine/live/RunStatusLine.h"


#include "platform/Clock.h"
#include "platform/Text.h"
#include "services/engine/loop/RunLimits.h"
#include "services/engine/live/ChatMessageFactory.h"
#include "services/foundation/StudioLog.h"
#include "services/foundation/StudioPreferences.h"
#include "services/jobs/AgentTaskManager.h"
#include "services/routing/ModelRegistry.h"

namespace {

// More agent tasks than this and a request waits as the queued prompt instead.
constexpr int kDispatchConcurrentTaskLimit = 3;
constexpr double kDispatchStartFraction = 0.03;
constexpr qsizetype kDispatchProgressPreview = 50;
constexpr qsizetype kDispatchJobPreview = 60;

} // namespace

void RunController::dispatchPrepared(const PreparedRequest& request)
{
    const QString& prompt = request.prompt;
    const ModelProfile& profile = request.profile;
    m_parts.progress.apply(kDispatchStartFraction, QStringLiteral("Starting"), Text::prefix(prompt, kDispatchProgressPreview),
                  profile.name);
    m_lastRunMode = request.mode;
    syncWorkerProgress();

    const bool busy = m_foreground.busy();
    const auto foreground = [this, &request] {
        // A run stuck past its limit must not hold the new request back.
        if (m_foreground.busy())
            m_watchdogs.clearStuckForegroundRunIfNeeded();
        if (m_foreground.busy()) {
            m_queued.queuePrompt(request.prompt, request.attachments, request.origin);
            m_parts.runStatusLine.post(StatusSource::queue, QStringLiteral("Agent busy — message queued (or press Stop)"), StatusKind::waiting);
        } else {
            runNow(request.prompt, request.context, request.projectRoot, request.mode, request.profile,
                   request.attachments, request.inferred, request.origin, &request.reading);
        }
    };

    if (request.reading.intent.kind.tag == MasterTaskIntent::KindTag::directScaffold) {
        // A scaffold starts at once whatever the queue mode says; behind a busy run it
        // waits like any foreground request, since a second foreground start would take
        // the run's handle and leave the first run out of Stop's reach.
        foreground();
        m_todos.finishUserTaskQueueIfSendReturnedSync();
        return;
    }

    if (request.mode == AgentMode::max && m_parts.registry() && profile.id != m_parts.registry()->activeProfile().id)
        m_parts.activity.logActivity(QStringLiteral("cpu"), QStringLiteral("Max auto model"), profile.name);

    const QString preview = Text::prefix(prompt, kDispatchJobPreview);
    const bool multi = StudioPreferences::shared().queueMode() == QueueSendMode::multitask;
    const int running = m_parts.taskManager.runningCount();

    if (multi && (busy || running >= 1)) {
        if (running >= kDispatchConcurrentTaskLimit) {
            m_queued.queuePrompt(prompt, request.attachments, request.origin);
            m_parts.runStatusLine.post(StatusSource::queue, QString::number(kDispatchConcurrentTaskLimit) + QStringLiteral(" tasks running — prompt queued"), StatusKind::waiting);
        } else {
            spawnConcurrentAgentTask(prompt, request.context, request.projectRoot, request.mode, profile,
                                     request.attachments, request.origin, &request.reading);
        }
    } else if (request.reading.intent.kind.tag == MasterTaskIntent::KindTag::imageCreate) {
        foreground();
    } else if (request.queueJob || (m_parts.live.isRunning() && request.mode == AgentMode::max && multi)) {
        const int total = running + (busy ? 1 : 0);
        const int limit = m_background.workerLimit(request.mode, QString());
        if (total >= limit) {
            m_queued.queuePrompt(prompt, request.attachments, request.origin);
            m_parts.runStatusLine.post(StatusSource::queue, QStringLiteral("All ") + QString::number(limit) + QStringLiteral(" workers busy — prompt queued"), StatusKind::waiting);
        } else {
            AgentJob job;
            job.id = QUuid::createUuid();
            job.title = preview;
            job.prompt = prompt;
            job.mode = request.mode;
            job.profileID = profile.id;
            job.status = JobStatus::queued;
            job.maxSteps = RunLimits::backgroundJobStepCap(request.mode);
            job.isBackground = true;
            job.origin = request.origin;
            job.createdAt = Clock::shared().now();
            QList<AgentJob> jobs = m_parts.live.jobs();
            jobs.prepend(job);
            m_background.setJobs(jobs);
            m_background.enforceQueueCap();

            ChatMessage row = ChatMessageFactory::newChatMessage(ChatMessageRole::jobProgress,
                                                                 QStringLiteral("📋 Queued background job: ") + preview);
            row.jobID = job.id;
            QList<ChatMessage> messages = m_parts.live.messages();
            messages.append(row);
            m_parts.chatRows.setMessages(messages);
            m_parts.activity.logActivity(QStringLiteral("tray.full"), QStringLiteral("Job queued"), preview);
            m_background.startBackgroundJob(job, request.context, request.projectRoot);
            m_parts.runStatusLine.update();
        }
    } else {
        foreground();
    }
    m_todos.finishUserTaskQueueIfSendReturnedSync();
}
