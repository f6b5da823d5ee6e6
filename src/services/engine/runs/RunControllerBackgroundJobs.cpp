// Work beside the foreground run: agent tasks started in multitask mode and background
// jobs. Both are jobs in the engine's list with a token under the job's id, so Stop,
// stopTask and the watchdogs reach them the same way.

#include "services/engine/runs/RunController.h"

#include "services/engine/AgentEngine.h"

#include "platform/CancelToken.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "services/engine/runs/DispatchedRun.h"
#include "services/engine/runs/RunLimits.h"
#include "services/engine/sessions/ChatMessageFactory.h"
#include "services/foundation/StudioLog.h"
#include "services/foundation/StudioPreferences.h"
#include "services/jobs/AgentTaskManager.h"
#include "services/routing/ModelRegistry.h"
#include "services/tools/XcodeProjectNames.h"

#include <QPointer>
#include <algorithm>

namespace {

// The task list keeps this many rows; older ones drop off its end.
constexpr qsizetype kBackgroundTaskRows = 48;
// Past this many mission jobs the chat gets no start line per job.
constexpr qsizetype kBackgroundChatStartLineMissionLimit = 24;
// A code edit needs few steps whatever the mode.
constexpr int kBackgroundCodeEditSteps = 16;
// Background jobs that run at once; one while a worker mission holds the queue.
constexpr int kBackgroundQueueSlots = 2;

std::optional<QList<AgentJob>::const_iterator> backgroundFindJob(const QList<AgentJob>& jobs, const QUuid& id)
{
    const auto it = std::find_if(jobs.cbegin(), jobs.cend(), [&id](const AgentJob& job) { return job.id == id; });
    if (it == jobs.cend())
        return std::nullopt;
    return it;
}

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
        ? kBackgroundCodeEditSteps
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
    if (rows.size() > kBackgroundTaskRows)
        rows.resize(kBackgroundTaskRows);
    m_engine.taskManager().setTasks(std::move(rows));
    m_engine.taskManager().startHeartbeat(job.id);

    m_engine.activity().logActivity(QStringLiteral("arrow.triangle.2.circlepath"), parsed.activityTitle());
    m_engine.activity().appendChatProgress(QStringLiteral("🔄 **") + job.title + QStringLiteral("** · ") + parsed.workerActionSummary()
                                   + QStringLiteral(" — running in parallel"));
    m_engine.live().setIsRunning(true);
    m_engine.activity().syncWorkingTasks();
    m_engine.runStatusLine().update();
    m_engine.sessions().persistCurrentSession(root);

    // Started at once; the queue's drain decides when a job starts once it exists.
    startBackgroundJob(job, context, root);
}

void RunController::startBackgroundJob(const AgentJob& job, const QString& context,
                                     const std::optional<QString>& projectRoot)
{
    if (!m_engine.registry())
        return;
    const auto found = backgroundFindJob(m_engine.live().jobs(), job.id);
    if (!found || (*found)->status != JobStatus::queued)
        return;
    const QList<ModelProfile> profiles = m_engine.registry()->profiles();
    const auto profile = std::find_if(profiles.cbegin(), profiles.cend(),
                                      [&job](const ModelProfile& candidate) { return candidate.id == job.profileID; });
    // The profile was deleted while the job waited: it stays queued.
    if (profile == profiles.cend())
        return;
    const QString root = projectRoot && !projectRoot->isEmpty() ? *projectRoot : ToolExecutor::defaultProjectsRoot();

    QList<AgentJob> jobs = m_engine.live().jobs();
    AgentJob& record = jobs[*found - m_engine.live().jobs().cbegin()];
    record.status = JobStatus::running;
    record.startedAt = Clock::shared().now();
    const AgentJob started = record;
    m_engine.live().setJobs(jobs);
    m_engine.live().setIsRunning(true);
    syncWorkerProgress();
    m_engine.activity().syncWorkingTasks();

    if (m_engine.missions().activeMissionJobIDs().size() <= kBackgroundChatStartLineMissionLimit) {
        ChatMessage row = ChatMessageFactory::newChatMessage(ChatMessageRole::jobProgress,
                                                             QStringLiteral("🔄 Background running: ") + started.title);
        row.jobID = started.id;
        QList<ChatMessage> messages = m_engine.live().messages();
        messages.append(row);
        m_engine.live().setMessages(messages);
    }
    m_engine.activity().logActivity(QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("Background job"), started.title);
    m_engine.runStatusLine().update();

    // The token goes in before the task starts: the run reads it as it begins.
    const auto token = std::make_shared<CancelToken>();
    m_backgroundTasks.insert(started.id, token);
    // A job with a task row is an agent task the user started beside the foreground run.
    const RunTaskKind kind =
        m_engine.taskManager().task(started.id).has_value() ? RunTaskKind::concurrent : RunTaskKind::background;
    m_tasks.start(kind, started.id, token, runBackgroundJobTask(started, context, root, *profile, token));
}

QCoro::Task<void> RunController::runBackgroundJobTask(AgentJob job, QString context, QString projectRoot,
                                                    ModelProfile profile, std::shared_ptr<CancelToken> token)
{
    const QPointer<AgentEngine> self(&m_engine);
    // A job with a task row is an agent task the user started beside the foreground run.
    const bool concurrentTask = m_engine.taskManager().task(job.id).has_value();
    const QString work = DispatchedRun::dispatchedWorkPrompt(context, projectRoot, job.prompt);
    const DispatchedRunEnd end =
        co_await awaitDispatchedRun(work, projectRoot, job.mode, profile, job.id, {}, std::nullopt);
    if (end.kind == DispatchedRunEnd::Kind::engineGone || !self)
        co_return;

    // Whoever cancelled the job also ended its row and its status.
    if (end.kind != DispatchedRunEnd::Kind::cancelled && !token->isCancelled()) {
        const bool failed = end.kind == DispatchedRunEnd::Kind::failed;
        if (concurrentTask)
            m_engine.taskManager().markDone(job.id, failed);
        finishJob(job.id, failed ? QStringLiteral("Error: ") + end.text : end.text, failed);
    }

    if (m_backgroundTasks.value(job.id) == token)
        m_backgroundTasks.remove(job.id);
    m_engine.live().setIsRunning(hasActiveAgentWork());
    syncWorkerProgress();
    m_engine.activity().syncWorkingTasks();
    // The slot this job held goes to the next queued job.
    if (const auto drain = m_engine.missions().queueDrainContext())
        processQueue(drain->first, drain->second, true);
    failStuckBackgroundJobs();
    m_engine.runStatusLine().update();
}

void RunController::enforceQueueCap()
{
    QList<AgentJob> jobs = m_engine.live().jobs();
    int queued = 0;
    bool cancelled = false;
    // Newest first: the oldest queued jobs beyond the cap are the ones dropped.
    for (AgentJob& job : jobs) {
        if (job.status != JobStatus::queued)
            continue;
        if (++queued > RunLimits::kQueuedJobCap) {
            job.status = JobStatus::cancelled;
            cancelled = true;
        }
    }
    if (!cancelled)
        return;
    m_engine.live().setJobs(jobs);
    StudioLog::info(QStringLiteral("Queue cap — cancelled excess queued jobs"));
}

void RunController::processQueue(const QString& context, const std::optional<QString>& projectRoot, bool useAllSlots)
{
    // Only the launches and the runner's own clean-up drain past a run in
    // "after current" mode.
    if (!useAllSlots && StudioPreferences::shared().queueMode() != QueueSendMode::multitask)
        return;
    m_engine.missions().setQueueDrainContext(context, projectRoot);

    const auto running = std::count_if(m_engine.live().jobs().cbegin(), m_engine.live().jobs().cend(), [](const AgentJob& job) {
        return job.status == JobStatus::running && job.isBackground;
    });
    // A worker mission gets one slot so its workers do not starve the models.
    const int capacity = m_engine.missions().holdsWorkerMission() ? 1 : kBackgroundQueueSlots;
    qsizetype free = capacity - running - (m_foregroundBusy && !useAllSlots ? 1 : 0);

    // Newest first: index 0 is the most recent job. The snapshot is walked once; a job
    // handed over uses its slot even when the runner declines to start it.
    const QList<AgentJob> snapshot = m_engine.live().jobs();
    for (const AgentJob& job : snapshot) {
        if (job.status != JobStatus::queued)
            continue;
        if (free <= 0)
            break;
        --free;
        startBackgroundJob(job, context, projectRoot);
    }
    syncWorkerProgress();
}
