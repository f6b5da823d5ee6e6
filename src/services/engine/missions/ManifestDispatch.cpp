#include "services/engine/missions/ManifestDispatch.h"

#include "platform/RunBlocking.h"
#include "platform/Text.h"
#include "services/chat/ChatFailureNotice.h"
#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/live/ProgressReporter.h"
#include "services/engine/common/WorkerSlicePlan.h"
#include "services/engine/missions/ManifestLightJob.h"
#include "services/engine/missions/MissionCoordinator.h"
#include "services/engine/missions/MissionHost.h"
#include "services/engine/missions/MissionLaunch.h"
#include "services/engine/missions/MissionProgress.h"
#include "services/foundation/StudioPreferences.h"
#include "services/jobs/BlueprintPlanner.h"
#include "services/jobs/JobVerifier.h"
#include "services/jobs/MissionManifestStore.h"
#include "services/jobs/MissionScheduler.h"
#include "services/jobs/TaskOrchestrator.h"
#include "services/resources/WorkerPlatformLimits.h"
#include "services/routing/ModelRegistry.h"
#include "services/understanding/LocalIntentRouter.h"
#include "services/workspace/ProjectMemoryStore.h"

#include <QPointer>
#include <QSet>
#include <algorithm>

namespace {

// How much of a failed job's result the rollback note and the chat keep.
constexpr qsizetype kRollbackNoteCharacters = 500;
constexpr qsizetype kFailureChatCharacters = 800;
constexpr qsizetype kVerifiedChatCharacters = 600;

const QString kStepPausedText
    = QStringLiteral("⏸ Step complete. Reply **continue mission** to run the next manifest job.");

bool isFinal(MissionJobStatus status)
{
    return status == MissionJobStatus::done || status == MissionJobStatus::failed;
}

const MissionJob* findMissionJob(const MissionManifest& manifest, const QString& id)
{
    const auto found = std::find_if(manifest.jobs.cbegin(), manifest.jobs.cend(),
                                    [&id](const MissionJob& job) { return job.id == id; });
    return found == manifest.jobs.cend() ? nullptr : &*found;
}

std::optional<QString> drainRootOf(const QString& projectRoot)
{
    return projectRoot.isEmpty() ? std::nullopt : std::optional<QString>(projectRoot);
}

// The failed jobs that the unfinished jobs wait on, directly or through other jobs, in
// manifest order. Each job is walked once.
QStringList failedJobsBlockingOthers(const MissionManifest& manifest)
{
    QHash<QString, const MissionJob*> byID;
    for (const MissionJob& job : manifest.jobs)
        byID.insert(job.id, &job);
    QSet<QString> seen;
    QSet<QString> failed;
    QList<const MissionJob*> pending;
    for (const MissionJob& job : manifest.jobs) {
        if (!isFinal(job.status))
            pending.append(&job);
    }
    while (!pending.isEmpty()) {
        const MissionJob* job = pending.takeLast();
        for (const QString& dependency : job->dependsOn) {
            if (seen.contains(dependency))
                continue;
            seen.insert(dependency);
            const MissionJob* upstream = byID.value(dependency);
            if (!upstream)
                continue;
            if (upstream->status == MissionJobStatus::failed)
                failed.insert(upstream->id);
            else if (upstream->status != MissionJobStatus::done)
                pending.append(upstream);
        }
    }
    QStringList ordered;
    for (const MissionJob& job : manifest.jobs) {
        if (failed.contains(job.id))
            ordered.append(job.id);
    }
    return ordered;
}

QString boldList(const QStringList& ids)
{
    QStringList bold;
    for (const QString& id : ids)
        bold.append(QStringLiteral("**") + id + QStringLiteral("**"));
    return bold.join(QStringLiteral(", "));
}

} // namespace

int ManifestDispatch::stepCap(MissionRole role, AgentMode mode)
{
    switch (role) {
    case MissionRole::implement:
        return mode == AgentMode::max ? 24 : 12;
    case MissionRole::test:
        return 8;
    case MissionRole::review:
    case MissionRole::deploy:
        return 6;
    case MissionRole::explore:
    case MissionRole::architect:
        break;
    }
    // Such jobs never become agent jobs; the cap only guards a hand-made manifest.
    return 6;
}

QString ManifestDispatch::jobPrompt(const MissionJob& job, const MissionManifest& manifest)
{
    return BlueprintPlanner::roleSystemContext(job, manifest) + QStringLiteral("\n\nMaster task:\n") + manifest.prompt
        + QStringLiteral("\n\nThis job:\n") + job.prompt;
}

void ManifestDispatch::say(const QString& text)
{
    m_host.appendAppMessage(text);
}

void ManifestDispatch::sayFailed(const QString& text)
{
    m_host.appendAppMessage(text, ChatFailureNotice::failureKind(text));
}

void ManifestDispatch::pauseMission(const QString& text)
{
    MissionScheduler* scheduler = m_missions.manifestScheduler();
    if (!scheduler)
        return;
    scheduler->manifest().status = QStringLiteral("paused");
    MissionManifestStore::save(scheduler->projectRoot(), scheduler->manifest());
    say(text);
}

bool ManifestDispatch::reportBlockedMission(const std::optional<QString>& model)
{
    const MissionScheduler* scheduler = m_missions.manifestScheduler();
    if (!scheduler)
        return false;
    const MissionManifest& manifest = scheduler->manifest();
    const bool anyRunning = std::any_of(manifest.jobs.cbegin(), manifest.jobs.cend(), [](const MissionJob& job) {
        return job.status == MissionJobStatus::running;
    });
    if (anyRunning || !m_missions.manifestAgentJobMap().isEmpty())
        return false;
    const QStringList failed = failedJobsBlockingOthers(manifest);
    if (failed.isEmpty())
        return false;
    QStringList waiting;
    for (const MissionJob& job : manifest.jobs) {
        if (!isFinal(job.status))
            waiting.append(job.id);
    }
    say(QStringLiteral("⛔ **Mission blocked** — ") + waiting.join(QStringLiteral(", "))
        + QStringLiteral(" cannot run: they depend on failed job ") + boldList(failed)
        + QStringLiteral(". Nothing else is ready; revise the request to plan the mission again."));
    const MissionScheduler::Progress counts = scheduler->progressSnapshot();
    m_progress.apply(double(counts.done) / double(std::max(counts.total, 1)), QStringLiteral("Mission"),
                              QStringLiteral("Blocked by failed job ") + failed.join(QStringLiteral(", ")), model);
    return true;
}

QCoro::Task<void> ManifestDispatch::dispatchManifestJobs(QString context, QString projectRoot, AgentMode mode,
                                                         ModelProfile profile)
{
    const QPointer<QObject> self(&m_context);
    MissionCoordinator& missions = m_missions;
    MissionScheduler* scheduler = missions.manifestScheduler();
    if (!scheduler)
        co_return;
    scheduler->refreshFromDisk();
    missions.setManifestJobContext(context);
    missions.setQueueDrainContext(context, drainRootOf(projectRoot));

    const QList<MissionJob> batch = scheduler->nextRunnableJobs();
    if (batch.isEmpty()) {
        const QList<MissionJob>& jobs = scheduler->manifest().jobs;
        if (std::all_of(jobs.cbegin(), jobs.cend(), [](const MissionJob& job) { return isFinal(job.status); })) {
            const MissionScheduler::Progress counts = scheduler->progressSnapshot();
            say(QStringLiteral("🏁 **Mission complete** — ") + QString::number(counts.done) + QLatin1Char('/')
                + QString::number(counts.total) + QStringLiteral(" jobs done."));
            scheduler->markMissionComplete();
            m_progress.apply(1.0, QStringLiteral("Complete"), QStringLiteral("Mission complete"), profile.name);
        } else if (scheduler->manifest().status == QLatin1String("paused")) {
            m_progress.apply(0.5, QStringLiteral("Paused"), QStringLiteral("Say continue mission for next job"),
                                      profile.name);
        } else {
            reportBlockedMission(profile.name);
        }
        co_return;
    }

    const MissionScheduler::Progress counts = scheduler->progressSnapshot();
    m_progress.apply(double(counts.done) / double(std::max(counts.total, 1)), QStringLiteral("Mission"),
                              QStringLiteral("Job batch · ") + QString::number(counts.done) + QLatin1Char('/')
                                  + QString::number(counts.total) + QStringLiteral(" done"),
                              profile.name);
    QStringList ids;
    for (const MissionJob& job : batch)
        ids.append(job.id);
    m_activity.appendHyperLog(QStringLiteral("Manifest batch: ") + ids.join(QStringLiteral(", ")));

    for (const MissionJob& job : batch) {
        const MissionScheduler* current = m_missions.manifestScheduler();
        if (!current)
            co_return;
        co_await enqueueManifestJob(job, current->manifest(), context, projectRoot, mode, profile);
        if (!self)
            co_return;
    }

    const QHash<QUuid, QString>& mapped = m_missions.manifestAgentJobMap();
    const QList<AgentJob>& queue = m_live.jobs();
    const bool queued = std::any_of(queue.cbegin(), queue.cend(), [&mapped](const AgentJob& job) {
        return (job.status == JobStatus::queued || job.status == JobStatus::running) && mapped.contains(job.id);
    });
    if (queued) {
        m_host.processQueue(context, drainRootOf(projectRoot), true);
        co_return;
    }
    // Every job of the batch was answered at once.
    if (m_missions.manifestStepwise())
        co_return;
    co_await dispatchManifestJobs(context, projectRoot, mode, profile);
}

QCoro::Task<void> ManifestDispatch::enqueueManifestJob(MissionJob job, MissionManifest manifest, QString context,
                                                       QString projectRoot, AgentMode mode, ModelProfile profile)
{
    const QPointer<QObject> self(&m_context);
    MissionCoordinator& missions = m_missions;
    if (MissionScheduler* scheduler = missions.manifestScheduler())
        scheduler->markRunning(job.id);

    if (ManifestLightJob::runsWithoutModel(job.ownerRole)) {
        const QString text = co_await m_host.executeManifestLightJob(job, manifest, projectRoot);
        if (!self)
            co_return;
        say(text);
        MissionScheduler* scheduler = missions.manifestScheduler();
        if (!scheduler)
            co_return;
        scheduler->markDone(job.id);
        m_missionProgress.syncManifestProgress();
        if (missions.manifestStepwise()) {
            pauseMission(kStepPausedText);
            m_progress.apply(0.5, QStringLiteral("Paused"), QStringLiteral("Awaiting continue mission"),
                                      profile.name);
        }
        co_return;
    }

    const QString composed = jobPrompt(job, manifest);
    StudioPreferences& preferences = StudioPreferences::shared();
    if (job.ownerRole == MissionRole::implement && job.hyperEligible && preferences.hyperArmyEnabled()) {
        const int hyperWorkers = m_host.workerLimit(mode, composed);
        if (hyperWorkers >= 2 && !LocalIntentRouter::shouldSkipHyperArmy(composed)) {
            const bool taken = co_await m_launch.spawnHyperArmy(composed, context, projectRoot, mode,
                                                                                profile, hyperWorkers);
            if (!self)
                co_return;
            if (taken) {
                missions.linkManifestJobToHyper(job.id, true);
                const QSet<QUuid> workers = missions.activeMissionJobIDs();
                for (const QUuid& worker : workers) {
                    if (!missions.isManifestAgentJob(worker))
                        missions.mapAgentJobToManifestJob(worker, job.id);
                }
                m_activity.appendHyperLog(QStringLiteral("Ruvev Odiz for manifest job ") + job.id);
                co_return;
            }
        }
    }

    const int limit = m_host.workerLimit(mode, job.prompt);
    const int count = job.prompt.isEmpty() ? std::clamp(limit, 2, WorkerPlatformLimits::kMaxWorkers)
                                           : WorkerPlatformLimits::hyperWorkerCount(limit, job.prompt);
    struct Planned {
        QString title;
        QString prompt;
        QString workerPrompt;
        int maxSteps = 1;
    };
    QList<Planned> planned;
    if (job.ownerRole == MissionRole::implement && job.parallelGroup && !job.parallelGroup->isEmpty() && count >= 2) {
        const QStringList slices = TaskOrchestrator::parallelWorkerSlices(job.prompt, count);
        const int cap = WorkerSlicePlan::stepCap(slices.size(), mode, preferences.superMaxEnabled());
        const QString roleContext = BlueprintPlanner::roleSystemContext(job, manifest);
        for (qsizetype k = 0; k < slices.size(); ++k)
            planned.append({QLatin1Char('[') + job.id + QStringLiteral("] W") + QString::number(k + 1)
                                + QStringLiteral(" · ") + job.title,
                            roleContext + QStringLiteral("\n\n") + slices.at(k), slices.at(k), cap});
    } else {
        planned.append({QLatin1Char('[') + job.id + QStringLiteral("] ") + job.title, composed, composed,
                        stepCap(job.ownerRole, mode)});
    }

    const bool perWorkerModel = preferences.useAllModelsEnabled() && m_host.registry();
    for (qsizetype k = 0; k < planned.size(); ++k) {
        QUuid profileID = profile.id;
        if (perWorkerModel) {
            const int workerIndex = planned.size() > 1 ? int(k) : int(m_live.jobs().size());
            const ModelProfile chosen = co_await m_launch.profileForWorkerJob(
                planned.at(k).workerPrompt, workerIndex, profile, manifest.prompt);
            if (!self)
                co_return;
            profileID = chosen.id;
        }
        const AgentJob agentJob = m_host.prependWorkerJob(planned.at(k).title, planned.at(k).prompt, mode,
                                                                   profileID, planned.at(k).maxSteps);
        missions.mapAgentJobToManifestJob(agentJob.id, job.id);
        missions.addManifestAgentJob(agentJob.id);
    }
}

QCoro::Task<void> ManifestDispatch::handleManifestJobFinished(QUuid agentJobID, bool failed, QString result,
                                                              QString projectRoot)
{
    const QPointer<QObject> self(&m_context);
    MissionCoordinator& missions = m_missions;
    const std::optional<MissionCoordinator::ManifestJobEnd> end
        = missions.finishManifestAgentJob(agentJobID, failed, result);
    if (!end)
        co_return;
    MissionScheduler* scheduler = missions.manifestScheduler();
    if (!scheduler)
        co_return;
    scheduler->refreshFromDisk();
    const MissionJob* found = findMissionJob(scheduler->manifest(), end->manifestJobID);
    if (!found)
        co_return;
    const MissionJob job = *found;

    if (missions.manifestHyperJobLink().contains(job.id)) {
        co_await handleManifestHyperJobComplete(job.id, projectRoot, end->failed);
        co_return;
    }

    if (end->failed) {
        scheduler->markFailed(job.id, Text::prefix(end->failure, kRollbackNoteCharacters));
        auto remember = [projectRoot, title = job.title, failure = end->failure] {
            ProjectMemoryStore::saveJobFailure(projectRoot, title, failure);
        };
        sayFailed(QStringLiteral("❌ Manifest job **") + job.id + QStringLiteral("** failed.\n")
            + Text::prefix(end->failure, kFailureChatCharacters));
        if (const auto drain = missions.queueDrainContext()) {
            const MissionCoordinator::QueueDrainContext refill = *drain;
            m_host.failStuckBackgroundJobs();
            m_host.processQueue(refill.first, refill.second, true);
        }
        reportBlockedMission(std::nullopt);
        co_await runBlocking(&m_context, std::move(remember));
        co_return;
    }

    const JobVerifier::Result verdict = co_await JobVerifier::verify(&m_context, job, projectRoot);
    if (!self)
        co_return;
    m_activity.appendLog(verdict.report);
    scheduler = missions.manifestScheduler();
    if (!scheduler)
        co_return;
    if (verdict.passed) {
        scheduler->markDone(job.id);
        say(QStringLiteral("✅ Manifest job **") + job.id + QStringLiteral("** verified.\n")
            + Text::prefix(verdict.report, kVerifiedChatCharacters));
    } else {
        scheduler->markFailed(job.id, verdict.report);
        sayFailed(QStringLiteral("❌ Job **") + job.id + QStringLiteral("** finished but verify failed.\n")
            + Text::prefix(verdict.report, kFailureChatCharacters));
        auto remember = [projectRoot, title = job.title, report = verdict.report] {
            ProjectMemoryStore::saveJobFailure(projectRoot, title, report);
        };
        co_await runBlocking(&m_context, std::move(remember));
        if (!self || !missions.manifestScheduler())
            co_return;
    }

    if (missions.manifestStepwise()) {
        pauseMission(kStepPausedText);
        m_progress.apply(0.5, QStringLiteral("Paused"), QStringLiteral("Awaiting continue mission"),
                                  std::nullopt);
        co_return;
    }
    co_await dispatchAfterSettledJob(projectRoot);
}

QCoro::Task<void> ManifestDispatch::handleManifestHyperJobComplete(QString missionJobID, QString projectRoot,
                                                                   bool failed)
{
    const QPointer<QObject> self(&m_context);
    MissionCoordinator& missions = m_missions;
    missions.unlinkManifestJobFromHyper(missionJobID);
    MissionScheduler* scheduler = missions.manifestScheduler();
    if (!scheduler)
        co_return;
    scheduler->refreshFromDisk();
    const MissionJob* found = findMissionJob(scheduler->manifest(), missionJobID);
    if (!found)
        co_return;
    const MissionJob job = *found;

    if (failed) {
        const QString note = QStringLiteral("Ruvev Odiz failed");
        scheduler->markFailed(job.id, note);
        sayFailed(QStringLiteral("❌ Manifest job **") + job.id + QStringLiteral("** failed.\n") + note);
        reportBlockedMission(std::nullopt);
        co_return;
    }

    const JobVerifier::Result verdict = co_await JobVerifier::verify(&m_context, job, projectRoot);
    if (!self)
        co_return;
    scheduler = missions.manifestScheduler();
    if (!scheduler)
        co_return;
    if (verdict.passed)
        scheduler->markDone(job.id);
    else
        scheduler->markFailed(job.id, verdict.report);

    if (missions.manifestStepwise()) {
        pauseMission(QStringLiteral("⏸ Hyper job done. Say **continue mission** for next."));
        co_return;
    }
    co_await dispatchAfterSettledJob(projectRoot);
}

QCoro::Task<void> ManifestDispatch::dispatchAfterSettledJob(QString projectRoot)
{
    const MissionCoordinator& missions = m_missions;
    QString context = missions.manifestJobContext();
    if (context.isEmpty() && missions.queueDrainContext())
        context = missions.queueDrainContext()->first;
    ModelRegistry* registry = m_host.registry();
    const ModelProfile profile = registry ? registry->activeProfile() : ModelProfile::fable5();
    co_await dispatchManifestJobs(context, projectRoot, m_host.lastRunMode(), profile);
}
