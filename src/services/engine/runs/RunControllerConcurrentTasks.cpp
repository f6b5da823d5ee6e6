// Agent tasks the user starts beside the foreground run in multitask mode: each is a
// background job with a task row of its own, started at once.

#include "services/engine/runs/RunController.h"

#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/ChatRows.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/live/RunStatusLine.h"
#include "services/engine/sessions/ChatSessionController.h"
#include "services/engine/live/TaskLiveLines.h"


#include "platform/CancelToken.h"
#include "platform/Clock.h"
#include "platform/RunBlocking.h"
#include "platform/Text.h"
#include "services/engine/common/AgentRunContext.h"
#include "services/engine/runs/ConcurrentTaskRoutes.h"
#include "services/engine/runs/ForegroundWalk.h"
#include "services/engine/runs/DispatchedRun.h"
#include "services/engine/loop/RunLimits.h"
#include "services/engine/live/ChatMessageFactory.h"
#include "services/jobs/AgentTaskManager.h"
#include "services/routing/ModelRegistry.h"
#include "services/tools/XcodeProjectNames.h"

#include <QPointer>

namespace {

// A pipeline without a usable parsed job names the task by this much of its prompt.
constexpr qsizetype kConcurrentStartLineLength = 80;
// A code edit needs few steps whatever the mode.
constexpr int kConcurrentCodeEditSteps = 16;

} // namespace

void RunController::spawnConcurrentAgentTask(const QString& prompt, const QString& context,
                                           const std::optional<QString>& projectRoot, AgentMode mode,
                                           const ModelProfile& profile, const QList<ChatAttachment>& attachments,
                                           RequestOrigin origin, const RequestReading* reading)
{
    const QString root = projectRoot.value_or(ToolExecutor::defaultProjectsRoot());
    // What the request is, for the task's folder: the prepared reading moved there, else
    // the request read now.
    const RequestReading taskReading = RequestReading::of(prompt, root, reading);
    const ParsedUserJob& parsed = taskReading.job;
    const QDateTime now = Clock::shared().now();

    AgentJob job;
    job.id = QUuid::createUuid();
    job.title = parsed.workerDisplayTitle();
    job.prompt = prompt;
    job.mode = mode;
    job.profileID = profile.id;
    job.status = JobStatus::queued;
    job.maxSteps = taskReading.intent.kind.tag == MasterTaskIntent::KindTag::codeEdit
        ? kConcurrentCodeEditSteps
        : RunLimits::backgroundJobStepCap(mode);
    job.isBackground = true;
    job.origin = origin;
    job.createdAt = now;

    ChatMessage message = ChatMessageFactory::newChatMessage(ChatMessageRole::user, prompt);
    message.attachments = attachments;
    message.jobID = job.id;
    QList<ChatMessage> messages = m_parts.live.messages();
    messages.append(message);
    m_parts.chatRows.setMessages(messages);
    QList<AgentJob> jobs = m_parts.live.jobs();
    jobs.prepend(job);
    m_background.setJobs(jobs);
    m_background.enforceQueueCap();

    // The row counts as running from now on, while its job may still wait for a slot.
    AgentTaskManager::ManagedTask row;
    row.id = job.id;
    row.jobID = job.id;
    row.messageID = message.id;
    row.title = job.title;
    row.modelName = profile.name;
    row.subStatus = parsed.initialWorkerSubStatus();
    row.status = DerozuTaskRunStatus::running;
    row.isForeground = false;
    row.thinkingStartedAt = now;
    row.thinkingExpanded = true;
    row.prompt = prompt;
    row.context = context;
    row.projectRoot = root;
    row.profileID = profile.id;
    row.mode = mode;
    row.parsedJob = parsed;
    m_parts.taskManager.registerTask(std::move(row));

    m_parts.activity.logActivity(QStringLiteral("arrow.triangle.2.circlepath"), parsed.activityTitle());
    m_parts.activity.appendChatProgress(QStringLiteral("🔄 **") + job.title + QStringLiteral("** · ")
        + parsed.workerActionSummary() + QStringLiteral(" — running in parallel"));
    m_parts.runStatusLine.setRunning(true);
    m_parts.activity.syncWorkingTasks();
    m_parts.runStatusLine.update();
    m_parts.sessions.persistCurrentSession(root);

    // The queue decides when it starts: now when a worker slot is free.
    m_background.processQueue(context, root, false);
}

QCoro::Task<ConcurrentPipelineEnd> RunController::runConcurrentPipeline(
    QUuid jobID, QString context, QString projectRoot, QList<ChatAttachment> attachments,
    std::optional<ChatAttachmentContext::InferredTask> inferred)
{
    const QPointer<QObject> self(&m_parts.owner);
    const auto found = std::find_if(m_parts.live.jobs().cbegin(), m_parts.live.jobs().cend(),
                                    [&jobID](const AgentJob& candidate) { return candidate.id == jobID; });
    ModelRegistry* registry = m_parts.registry();
    if (found == m_parts.live.jobs().cend() || !registry)
        co_return ConcurrentPipelineEnd{QStringLiteral("Error: job not found"), true};
    const AgentJob job = *found;
    const QList<ModelProfile>& profiles = registry->profiles();
    const auto profile = std::find_if(profiles.cbegin(), profiles.cend(),
                                      [&job](const ModelProfile& candidate) { return candidate.id == job.profileID; });
    if (profile == profiles.cend()) {
        // The job ends failed with this text; its row must not go on showing it running.
        m_parts.taskManager.markDone(jobID, true);
        m_parts.activity.syncWorkingTasks();
        co_return ConcurrentPipelineEnd{QStringLiteral("Error: model profile missing"), true};
    }

    AgentTaskManager& tasks = m_parts.taskManager;
    m_foreground.enterTaskContext(jobID);
    tasks.markRunning(jobID);
    m_parts.activity.syncWorkingTasks();

    // A queued job keeps its prompt, not the request's reading: it is read once here, and
    // the task's route and lines follow that reading.
    const RequestReading reading = RequestReading::read(job.prompt, projectRoot);
    const std::optional<AgentTaskManager::ManagedTask> row = tasks.task(jobID);
    const ParsedUserJob parsed = row && row->parsedJob ? *row->parsedJob : reading.job;
    const QString detail = parsed.activityDetail();
    m_parts.taskLines.taskPushThinking(
        jobID, QStringLiteral("Starting: ") + (detail.isEmpty() ? Text::prefix(job.prompt, kConcurrentStartLineLength) : detail),
        AgentThinkingLineKind::planning);
    m_parts.taskLines.emitTaskBrainPlan(jobID, parsed);

    const std::shared_ptr<CancelToken> token = m_background.token(jobID);
    ConcurrentTaskRun run{job, *profile, parsed, projectRoot, reading,
                          DispatchedRun::dispatchedWorkPrompt(context, projectRoot, job.prompt),
                          std::move(attachments), std::move(inferred), token ? *token : CancelToken()};
    ConcurrentTaskRoutes routes(m_parts, m_walk->replyWriter(), *this);
    ConcurrentPipelineEnd end;
    try {
        end = co_await routes.run(std::move(run));
    } catch (const AgentRunCancelled&) {
        end = ConcurrentPipelineEnd{QString(), false, true};
    } catch (const std::exception& error) {
        // Whatever a route throws, the row must not stay running nor the slot held.
        end = ConcurrentPipelineEnd{QStringLiteral("Error: ") + QString::fromUtf8(error.what()), true};
    }
    if (!self)
        co_return ConcurrentPipelineEnd{QString(), false, true};
    // A stopped task already shows "Stopped"; its outcome would paint over that.
    if (!end.cancelled)
        tasks.markDone(jobID, end.failed);
    // Another pipeline may have taken the live slot meanwhile: it keeps it.
    m_foreground.leaveTaskContext(jobID);
    m_parts.activity.syncWorkingTasks();
    co_return end;
}
