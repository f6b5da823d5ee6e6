// The worker mission's side of background jobs: the army's slot marks as workers start
// and end, the jobs of a saved mission that need no model, a mission job handed back to
// its mission, and the release of a worker mission once its last job has ended.

#include "services/engine/runs/WorkerMissionEnd.h"

#include "services/engine/common/EngineHostServices.h"
#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/live/ProgressReporter.h"
#include "services/engine/missions/MissionCoordinator.h"
#include "services/engine/missions/MissionProgress.h"
#include "services/engine/runs/RunFlows.h"
#include "services/engine/runs/RunParts.h"

#include "platform/RunBlocking.h"
#include "services/engine/runs/DedeDaZezuzavStandDown.h"
#include "platform/CancelToken.h"
#include "services/engine/runs/HyperMissionVerification.h"
#include "services/engine/missions/ManifestDispatch.h"
#include "services/engine/missions/ManifestLightJob.h"
#include "services/jobs/BlueprintPlanner.h"
#include "services/jobs/MissionScheduler.h"

#include <QPointer>

void WorkerMissionEnd::markArmyWorkerRunning(qint64 slice)
{
    if (!m_parts.missions.markArmyWorkerRunning(slice))
        return;
    if (m_parts.hostServices)
        m_parts.hostServices->schedulePush();
}

void WorkerMissionEnd::markArmyWorkerComplete(qint64 slice)
{
    if (!m_parts.missions.markArmyWorkerComplete(slice))
        return;
    if (m_parts.hostServices)
        m_parts.hostServices->schedulePush();
}

void WorkerMissionEnd::checkMissionComplete()
{
    MissionCoordinator& missions = m_parts.missions;
    // A saved mission's run ends through its own manifest.
    if (missions.manifestScheduler()) {
        m_parts.missionProgress.checkManifestMissionComplete();
        return;
    }
    if (missions.activeMissionJobIDs().isEmpty())
        return;

    int done = 0;
    int failed = 0;
    bool found = false;
    for (const AgentJob& job : m_parts.live.jobs()) {
        if (!missions.isMissionJob(job.id))
            continue;
        found = true;
        if (job.isActive())
            return;
        done += job.status == JobStatus::done ? 1 : 0;
        failed += job.status == JobStatus::failed ? 1 : 0;
    }
    // Its ended jobs were already cleared from the list.
    if (!found) {
        missions.forgetWorkerMissionJobs();
        return;
    }

    // What the follow-up needs is taken now: the mission is released before it starts,
    // so that a new request may launch the next army while this one is verified.
    const bool planned = missions.hyperMission().has_value();
    const std::optional<QString> projectRoot = missions.hyperProjectRoot();
    const QString taskPrompt = planned ? missions.hyperMission()->prompt : m_parts.live.lastUserPrompt();
    const std::optional<RequestReading> reading = missions.hyperReading();
    missions.releaseWorkerMission();
    m_parts.progress.setHyperModeActive(false);
    if (missions.armyMission())
        DedeDaZezuzavCoordinator::standDown(
            m_parts, m_siblings.background, HyperMissionVerification::countsText(done, failed, QStringLiteral(" done")));

    if (planned && projectRoot && !projectRoot->isEmpty()) {
        if (!missions.manifestHyperJobLink().isEmpty()) {
            const QString missionJobID = missions.manifestHyperJobLink().cbegin().key();
            m_siblings.flows.startTask(RunTaskKind::followUp, std::nullopt, std::make_shared<CancelToken>(),
                          m_parts.manifestDispatch.handleManifestHyperJobComplete(missionJobID, *projectRoot,
                                                                                     failed > 0));
            return;
        }
        const auto token = std::make_shared<CancelToken>();
        m_siblings.flows.startTask(RunTaskKind::followUp, std::nullopt, token,
                      HyperMissionVerification::verifyHyperMission(
                          m_parts, m_siblings.build, m_siblings.foreground, {*projectRoot, done, failed, taskPrompt, reading}, *token,
                          HyperMissionVerification::cloudDelivery(m_parts)));
        return;
    }
    const QString summary = HyperMissionVerification::countsText(done, failed, QStringLiteral(" workers done"));
    // Nothing claims the work complete when no worker finished it.
    if (done == 0) {
        HyperMissionVerification::reportIncomplete(m_parts, summary);
        return;
    }
    m_parts.progress.apply(1.0, QStringLiteral("Complete"), summary, m_parts.live.jobProgress().modelName);
}

QCoro::Task<QString> WorkerMissionEnd::executeManifestLightJob(MissionJob missionJob, MissionManifest manifest,
                                                          QString projectRoot)
{
    switch (missionJob.ownerRole) {
    case MissionRole::explore: {
        m_parts.activity.appendThought(
            QStringLiteral("Manifest ") + missionJob.id + QStringLiteral(": read-only discovery (no AI)"),
            AgentThoughtPhase::tool);
        auto discover = [projectRoot] { return BlueprintPlanner::discoverProject(projectRoot); };
        const QString notes = co_await runBlocking(&m_parts.owner, std::move(discover));
        co_return ManifestLightJob::discoveryResult(missionJob.id, notes);
    }
    case MissionRole::architect:
        m_parts.activity.appendThought(
            QStringLiteral("Manifest ") + missionJob.id + QStringLiteral(": architecture from approved blueprint"),
            AgentThoughtPhase::plan);
        co_return ManifestLightJob::architectureResult(missionJob, manifest);
    case MissionRole::implement:
    case MissionRole::test:
    case MissionRole::review:
    case MissionRole::deploy:
        break;
    }
    co_return ManifestLightJob::plainResult(missionJob.id);
}

QCoro::Task<void> WorkerMissionEnd::handleManifestJobFinished(QUuid agentJobID, bool failed, QString result,
                                                         QString projectRoot)
{
    const QPointer<QObject> self(&m_parts.owner);
    co_await m_parts.manifestDispatch.handleManifestJobFinished(agentJobID, failed, std::move(result),
                                                                   std::move(projectRoot));
    // The queue's own completion check ran when the job ended, before its mission job
    // was settled here: the mission closes now if that was its last job.
    if (self && m_parts.missions.manifestScheduler())
        m_parts.missionProgress.checkManifestMissionComplete();
}
