// The runner of background jobs: the start that marks a queued job running and
// announces it, and the job's task, which waits for an inference slot, picks the model,
// does the work by one of four routes and always ends with the same clean-up.

#include "services/engine/runs/BackgroundJobs.h"

#include "services/engine/runs/RunParts.h"
#include "services/engine/runs/ForegroundRunner.h"
#include "services/engine/runs/RunFlows.h"
#include "services/engine/runs/RunWatchdogs.h"
#include "services/engine/runs/WorkerMissionEnd.h"
#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/ChatRows.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/missions/MissionCoordinator.h"
#include "services/engine/live/QuietErrorReporter.h"
#include "services/engine/live/RunStatusLine.h"

#include "platform/CancelToken.h"
#include "platform/Clock.h"
#include "platform/RunBlocking.h"
#include "services/engine/common/AgentRunContext.h"
#include "services/engine/common/WorkerSlicePlan.h"
#include "services/engine/loop/AgentLoop.h"
#include "services/engine/loop/LocalBuildReport.h"
#include "services/engine/loop/LocalPlanRunner.h"
#include "services/engine/missions/ManifestLightJob.h"
#include "services/engine/missions/MissionLaunch.h"
#include "services/engine/runs/DispatchedRun.h"
#include "services/engine/live/ChatMessageFactory.h"
#include "services/foundation/StudioPreferences.h"
#include "services/jobs/AgentTaskManager.h"
#include "services/jobs/MissionScheduler.h"
#include "services/projects/ProjectReadiness.h"
#include "services/resources/ResourceThrottleMonitor.h"
#include "services/routing/ModelRegistry.h"
#include "services/tools/XcodeProjectNames.h"
#include "services/understanding/LocalIntentRouter.h"

#include <QPointer>
#include <algorithm>

namespace {

// Past this many mission jobs the chat gets no start line per job.
constexpr qsizetype kBackgroundChatStartLineMissionLimit = 24;
// How long a job waits for an inference slot before it runs anyway.
constexpr double kBackgroundSlotWaitSeconds = 90;
// Every eighth hyper worker tries a ready tool plan before its model.
constexpr qint64 kBackgroundPlanFirstWorkerStride = 8;

const AgentJob* backgroundFindJob(const QList<AgentJob>& jobs, const QUuid& id)
{
    const auto it = std::find_if(jobs.cbegin(), jobs.cend(), [&id](const AgentJob& job) { return job.id == id; });
    return it == jobs.cend() ? nullptr : &*it;
}

// The answers a failed agent loop may still give from the disk: a build that already
// succeeded, the readiness of the project, the tone generator's status. Reads files
// only; runs on the pool.
std::optional<QString> backgroundLocalAnswer(const QString& prompt, const QString& projectRoot)
{
    if (std::optional<QString> built = LocalBuildReport::localBuildSuccessMessage(prompt, projectRoot, 0))
        return built;
    const QString lower = prompt.toLower();
    if (LocalIntentRouter::looksLikeProjectReadinessQuestion(lower))
        return ProjectBuildStatus::readinessReply(ProjectBuildStatus::assess(prompt, projectRoot), false, std::nullopt);
    return ProjectBuildStatus::legacyToneGeneratorReply(prompt, projectRoot, lower);
}

} // namespace

BackgroundJobs::BackgroundJobs(const RunParts& parts, Siblings siblings) : m_parts(parts), m_siblings(siblings) {}

void BackgroundJobs::keepToken(const QUuid& jobID, std::shared_ptr<CancelToken> token)
{
    m_tokens.insert(jobID, std::move(token));
}

void BackgroundJobs::cancelToken(const QUuid& jobID)
{
    if (const auto it = m_tokens.constFind(jobID); it != m_tokens.cend() && it.value())
        it.value()->cancel();
    m_tokens.remove(jobID);
}

void BackgroundJobs::cancelTokens(const std::optional<QUuid>& keep)
{
    for (auto it = m_tokens.begin(); it != m_tokens.end();) {
        if (keep && it.key() == *keep) {
            ++it;
            continue;
        }
        if (it.value())
            it.value()->cancel();
        it = m_tokens.erase(it);
    }
}

void BackgroundJobs::startBackgroundJob(const AgentJob& job, const QString& context,
                                     const std::optional<QString>& projectRoot)
{
    if (!m_parts.registry())
        return;
    const AgentJob* found = backgroundFindJob(m_parts.live.jobs(), job.id);
    // A job that was cancelled, or started in the meantime, is left alone.
    if (!found || found->status != JobStatus::queued)
        return;
    const QString root = projectRoot && !projectRoot->isEmpty() ? *projectRoot : ToolExecutor::defaultProjectsRoot();

    QList<AgentJob> jobs = m_parts.live.jobs();
    AgentJob& record = jobs[found - m_parts.live.jobs().constData()];
    record.status = JobStatus::running;
    record.startedAt = Clock::shared().now();
    const AgentJob started = record;
    setJobs(jobs);
    m_parts.runStatusLine.setRunning(true);
    m_siblings.flows.syncWorkerProgress();
    m_parts.activity.syncWorkingTasks();

    const std::optional<qint64> worker = m_parts.missions.hyperMission()
        ? std::optional<qint64>(m_parts.missions.hyperWorkerJobMap().value(started.id, -1))
        : std::nullopt;
    if (worker && *worker >= 0) {
        m_parts.activity.appendHyperLog(QStringLiteral("Started W") + QString::number(*worker + 1));
        m_parts.missions.setWorkerNodeStatus(*worker, QStringLiteral("running"));
        m_siblings.missionEnd.markArmyWorkerRunning(*worker);
    }

    if (m_parts.missions.activeMissionJobIDs().size() <= kBackgroundChatStartLineMissionLimit) {
        ChatMessage row = ChatMessageFactory::newChatMessage(ChatMessageRole::jobProgress,
                                                             QStringLiteral("🔄 Background running: ") + started.title);
        row.jobID = started.id;
        m_parts.chatRows.appendMessage(row);
    }
    m_parts.activity.logActivity(
        QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("Background job"), started.title);
    m_parts.runStatusLine.update();

    // The token goes in before the task starts: the run reads it as it begins.
    const auto token = std::make_shared<CancelToken>();
    m_tokens.insert(started.id, token);
    // A job with a task row is an agent task the user started beside the foreground run.
    const RunTaskKind kind =
        m_parts.taskManager.taskForJobID(started.id).has_value() ? RunTaskKind::concurrent : RunTaskKind::background;
    m_siblings.flows.startTask(kind, started.id, token, runBackgroundJobTask(started, context, root, token));
}

QCoro::Task<void> BackgroundJobs::runBackgroundJobTask(AgentJob job, QString context, QString projectRoot,
                                                    std::shared_ptr<CancelToken> token)
{
    const QPointer<QObject> self(&m_parts.owner);
    // Held until the clean-up; its destructor gives it back on the ways out that never
    // reach the release below (the engine gone while the job worked).
    const CancelToken stop = *token;
    InferenceSlot slot = co_await ResourceThrottleMonitor::shared().takeInferenceSlot(QStringLiteral("background"),
                                                                                      kBackgroundSlotWaitSeconds, stop);
    if (!self)
        co_return;
    // Cancelled while it waited: whoever cancelled it also ended its record.
    if (!token->isCancelled()) {
        // Whatever a route throws, the job ends and the clean-up below runs.
        try {
            co_await runBackgroundJobRoutes(job, context, projectRoot, token);
        } catch (const AwaitingObjectGone&) {
            co_return;
        } catch (const AgentRunCancelled&) {
        } catch (const std::exception& error) {
            if (self && !token->isCancelled())
                finishJob(job.id, QStringLiteral("Error: ") + QString::fromUtf8(error.what()), true);
        }
    }
    if (!self)
        co_return;
    endBackgroundJobTask(job.id, token);
    slot.release();
}

QCoro::Task<void> BackgroundJobs::runBackgroundJobRoutes(AgentJob job, QString context, QString projectRoot,
                                                      std::shared_ptr<CancelToken> token)
{
    const QPointer<QObject> self(&m_parts.owner);
    const MissionCoordinator& missions = m_parts.missions;
    const bool missionJob = missions.isMissionJob(job.id);
    const std::optional<qint64> worker = missions.hyperWorkerJobMap().contains(job.id)
        ? std::optional<qint64>(missions.hyperWorkerJobMap().value(job.id))
        : std::nullopt;
    // A job with a task row is an agent task: the concurrent pipeline picks its own
    // model and route.
    const bool concurrentTask = m_parts.taskManager.taskForJobID(job.id).has_value();
    if (concurrentTask && !missionJob && !worker) {
        const ConcurrentPipelineEnd end = co_await m_siblings.flows.runConcurrentPipeline(job.id, context, projectRoot);
        if (!self || end.cancelled || token->isCancelled())
            co_return;
        finishJob(job.id, end.text, end.failed);
        co_await m_parts.quietErrors.appendJobResultOrSilentError(end.text, job.id, projectRoot, end.failed, *token);
        co_return;
    }

    const ModelProfile profile = co_await backgroundJobProfile(job);
    if (!self)
        co_return;
    const QString work = DispatchedRun::dispatchedWorkPrompt(context, projectRoot, job.prompt);

    if (const MissionJob* light = missionJob ? missions.manifestJobFor(job.id) : nullptr;
        light && ManifestLightJob::runsWithoutModel(light->ownerRole)) {
        const QString text =
            co_await m_siblings.missionEnd.executeManifestLightJob(*light, missions.manifestScheduler()->manifest(), projectRoot);
        if (!self)
            co_return;
        finishJob(job.id, text, false);
        co_return;
    }

    if (job.prompt.contains(QStringLiteral("YOUR ROLE: Scaffold")) || !missionJob
        || (worker && *worker % kBackgroundPlanFirstWorkerStride == 0)) {
        const std::optional<HyperMission>& mission = missions.hyperMission();
        const QString basePrompt = missionJob && mission && !mission->prompt.isEmpty() ? mission->prompt : job.prompt;
        const std::optional<ToolResult> planned =
            co_await m_parts.agentLoop.localPlans().executeLocalPlan(basePrompt, projectRoot, job.id, false);
        if (!self)
            co_return;
        if (planned) {
            finishJob(job.id, planned->text, !planned->ok);
            co_return;
        }
    }

    co_await runBackgroundJobLoop(job, work, projectRoot, profile, token);
}

QCoro::Task<void> BackgroundJobs::runBackgroundJobLoop(AgentJob job, QString work, QString projectRoot,
                                                    ModelProfile profile, std::shared_ptr<CancelToken> token)
{
    const QPointer<QObject> self(&m_parts.owner);
    const DispatchedRunEnd end
        = co_await m_siblings.flows.awaitDispatchedRun(work, projectRoot, job.mode, profile, job.id, {}, std::nullopt);
    if (!self || end.kind == DispatchedRunEnd::Kind::engineGone || end.kind == DispatchedRunEnd::Kind::cancelled
        || token->isCancelled())
        co_return;
    if (end.kind == DispatchedRunEnd::Kind::answered) {
        finishJob(job.id, end.text, false);
        co_return;
    }
    // Planned work the model kept leaving undone after its reminders is the job's end, a
    // failed one: a local answer or plan in its place would start the same work again.
    if (end.kind == DispatchedRunEnd::Kind::unfinished) {
        finishJob(job.id, QStringLiteral("❌ ") + end.text, true);
        co_return;
    }

    // The loop failed: what this machine can still answer, before the error stands.
    auto localAnswer = [prompt = job.prompt, projectRoot] { return backgroundLocalAnswer(prompt, projectRoot); };
    const std::optional<QString> answered = co_await runBlocking(&m_parts.owner, std::move(localAnswer));
    if (!self || token->isCancelled())
        co_return;
    if (answered) {
        finishJob(job.id, *answered, false);
        co_return;
    }
    const std::optional<ToolResult> planned =
        co_await m_parts.agentLoop.localPlans().executeLocalPlan(job.prompt, projectRoot, job.id, false);
    if (!self || token->isCancelled())
        co_return;
    if (planned)
        finishJob(job.id, planned->text, !planned->ok);
    else
        finishJob(job.id, QStringLiteral("Error: ") + end.text, true);
}

QCoro::Task<ModelProfile> BackgroundJobs::backgroundJobProfile(AgentJob job)
{
    const QPointer<QObject> self(&m_parts.owner);
    ModelRegistry* registry = m_parts.registry();
    ModelProfile profile = ModelProfile::composerFast();
    const QList<ModelProfile> profiles = registry ? registry->profiles() : QList<ModelProfile>();
    const auto own = std::find_if(profiles.cbegin(), profiles.cend(),
                                  [&job](const ModelProfile& candidate) { return candidate.id == job.profileID; });
    if (own != profiles.cend()) {
        profile = *own;
    } else if (registry) {
        // The job's profile was deleted: it runs with the fast preset rather than wait.
        const QPointer<ModelRegistry> guard(registry);
        profile = co_await registry->resolvedProfile(ModelProfile::composerFast());
        if (!self || !guard)
            co_return profile;
    }

    const MissionCoordinator& missions = m_parts.missions;
    const std::optional<HyperMission>& mission = missions.hyperMission();
    if (!StudioPreferences::shared().useAllModelsEnabled() || !missions.hyperWorkerJobMap().contains(job.id)
        || !mission)
        co_return profile;
    const qint64 worker = missions.hyperWorkerJobMap().value(job.id);
    if (worker < 0 || worker >= mission->workerPrompts.size())
        co_return profile;
    const QString slicePrompt = mission->workerPrompts.at(worker);
    const QString masterPrompt = mission->prompt;
    const ModelProfile assigned
        = co_await m_parts.missionLaunch.profileForWorkerJob(slicePrompt, int(worker), profile, masterPrompt);
    if (!self)
        co_return assigned;
    // The record names the model; the work goes on with the prompt the job started with.
    QList<AgentJob> jobs = m_parts.live.jobs();
    for (AgentJob& record : jobs) {
        if (record.id == job.id) {
            record.prompt = WorkerSlicePlan::assignedModelHeader(assigned, slicePrompt);
            setJobs(jobs);
            break;
        }
    }
    co_return assigned;
}

void BackgroundJobs::endBackgroundJobTask(const QUuid& jobID, const std::shared_ptr<CancelToken>& token)
{
    if (m_tokens.value(jobID) == token)
        m_tokens.remove(jobID);
    m_parts.runStatusLine.setRunning(m_siblings.flows.hasActiveAgentWork());
    m_siblings.flows.syncWorkerProgress();
    if (const auto drain = m_parts.missions.queueDrainContext()) {
        const MissionCoordinator::QueueDrainContext refill = *drain;
        m_siblings.watchdogs.failStuckBackgroundJobs();
        processQueue(refill.first, refill.second, true);
    }
    m_siblings.missionEnd.checkMissionComplete();
    m_parts.runStatusLine.update();
}

AgentJob BackgroundJobs::prependWorkerJob(const QString& title, const QString& prompt, AgentMode mode,
                                         const QUuid& profileID, int maxSteps)
{
    AgentJob job;
    job.id = QUuid::createUuid();
    job.title = title;
    job.prompt = prompt;
    job.mode = mode;
    job.profileID = profileID;
    job.status = JobStatus::queued;
    job.maxSteps = maxSteps;
    job.isBackground = true;
    job.origin = m_siblings.flows.runOrigin(std::nullopt);
    job.createdAt = Clock::shared().now();
    QList<AgentJob> jobs = m_parts.live.jobs();
    jobs.prepend(job);
    setJobs(jobs);
    return job;
}

void BackgroundJobs::startWorkers(const QString& context, const std::optional<QString>& drainRoot)
{
    // The foreground gives its slot to the workers it queued; the run itself goes on.
    m_siblings.foreground.leaveBusy();
    m_parts.runStatusLine.setRunning(true);
    processQueue(context, drainRoot, true);
}

void BackgroundJobs::setJobs(const QList<AgentJob>& jobs)
{
    m_parts.live.setJobs(jobs);
}
