// Agent tasks the user starts beside the foreground run in multitask mode: each is a
// background job with a task row of its own, started at once.

#include "services/engine/runs/RunController.h"

#include "services/engine/AgentEngine.h"

#include "platform/CancelToken.h"
#include "platform/Clock.h"
#include "services/engine/runs/DispatchedRun.h"
#include "services/engine/runs/RunLimits.h"
#include "services/engine/sessions/ChatMessageFactory.h"
#include "services/jobs/AgentTaskManager.h"
#include "services/tools/XcodeProjectNames.h"

#include <QPointer>

namespace {

// The task list keeps this many rows; older ones drop off its end.
constexpr qsizetype kConcurrentTaskRows = 48;
// A code edit needs few steps whatever the mode.
constexpr int kConcurrentCodeEditSteps = 16;

} // namespace

void RunController::spawnConcurrentAgentTask(const QString& prompt, const QString& context,
                                           const std::optional<QString>& projectRoot, AgentMode mode,
                                           const ModelProfile& profile, const QList<ChatAttachment>& attachments,
                                           RequestOrigin origin)
{
    const QString root = projectRoot.value_or(ToolExecutor::defaultProjectsRoot());
    const ParsedUserJob parsed = ParsedUserJob::parse(prompt, root);
    const QDateTime now = Clock::shared().now();

    AgentJob job;
    job.id = QUuid::createUuid();
    job.title = parsed.workerDisplayTitle();
    job.prompt = prompt;
    job.mode = mode;
    job.profileID = profile.id;
    job.status = JobStatus::queued;
    job.maxSteps = MasterTaskIntent::resolve(prompt, root).kind.tag == MasterTaskIntent::KindTag::codeEdit
        ? kConcurrentCodeEditSteps
        : RunLimits::backgroundJobStepCap(mode);
    job.isBackground = true;
    job.origin = origin;
    job.createdAt = now;

    ChatMessage message = ChatMessageFactory::newChatMessage(ChatMessageRole::user, prompt);
    message.attachments = attachments;
    message.jobID = job.id;
    QList<ChatMessage> messages = m_engine.live().messages();
    messages.append(message);
    m_engine.live().setMessages(messages);
    QList<AgentJob> jobs = m_engine.live().jobs();
    jobs.prepend(job);
    m_engine.live().setJobs(jobs);
    enforceQueueCap();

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
    QList<AgentTaskManager::ManagedTask> rows = m_engine.taskManager().tasks();
    rows.prepend(row);
    if (rows.size() > kConcurrentTaskRows)
        rows.resize(kConcurrentTaskRows);
    m_engine.taskManager().setTasks(std::move(rows));
    m_engine.taskManager().startHeartbeat(job.id);

    m_engine.activity().logActivity(QStringLiteral("arrow.triangle.2.circlepath"), parsed.activityTitle());
    m_engine.activity().appendChatProgress(QStringLiteral("🔄 **") + job.title + QStringLiteral("** · ")
        + parsed.workerActionSummary() + QStringLiteral(" — running in parallel"));
    m_engine.live().setIsRunning(true);
    m_engine.activity().syncWorkingTasks();
    m_engine.runStatusLine().update();
    m_engine.sessions().persistCurrentSession(root);

    // Started at once; the queue's drain decides when a job starts once it exists.
    startBackgroundJob(job, context, root);
}

QCoro::Task<ConcurrentPipelineEnd> RunController::runConcurrentPipeline(QUuid jobID, QString context,
                                                                      QString projectRoot, ModelProfile profile)
{
    const QPointer<AgentEngine> self(&m_engine);
    const auto job = std::find_if(m_engine.live().jobs().cbegin(), m_engine.live().jobs().cend(),
                                  [&jobID](const AgentJob& candidate) { return candidate.id == jobID; });
    if (job == m_engine.live().jobs().cend())
        co_return ConcurrentPipelineEnd{QString(), false, true};
    const QString work = DispatchedRun::dispatchedWorkPrompt(context, projectRoot, job->prompt);
    const DispatchedRunEnd end =
        co_await awaitDispatchedRun(work, projectRoot, job->mode, std::move(profile), jobID, {}, std::nullopt);
    if (end.kind == DispatchedRunEnd::Kind::engineGone || !self || end.kind == DispatchedRunEnd::Kind::cancelled)
        co_return ConcurrentPipelineEnd{QString(), false, true};
    const bool failed = end.kind == DispatchedRunEnd::Kind::failed;
    m_engine.taskManager().markDone(jobID, failed);
    co_return ConcurrentPipelineEnd{failed ? QStringLiteral("Error: ") + end.text : end.text, failed, false};
}
