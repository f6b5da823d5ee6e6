#include "services/engine/missions/MissionCoordinator.h"

#include "services/jobs/HyperNodeOrchestrator.h"
#include "services/jobs/MissionScheduler.h"

#include <algorithm>

void MissionCoordinator::startWorkerMission(const QString& prompt, const QStringList& workerPrompts,
                                            const QString& context, const std::optional<QString>& drainRoot)
{
    m_activeMissionJobIDs.clear();
    m_hyperWorkerJobMap.clear();
    m_queueDrainContext = std::make_pair(context, drainRoot);
    m_hyperReading.reset();
    // One slice per worker, so the bar counts whole workers until the planner's own
    // slices come in.
    const int workers = int(workerPrompts.size());
    HyperMission mission;
    mission.prompt = prompt;
    mission.workerPrompts = workerPrompts;
    mission.workerCount = workers;
    mission.nodes = HyperNodeOrchestrator::workerTree(workers);
    mission.totalLogicalSlices = workers * HyperNodeOrchestrator::kMicroSlicesPerWorker;
    mission.microSlicesPerWorker = HyperNodeOrchestrator::kMicroSlicesPerWorker;
    mission.coordinatorCount = HyperNodeOrchestrator::coordinatorCount(workers);
    m_hyperMission = mission;
}

void MissionCoordinator::startWorkerMission(const HyperMission& mission, const QString& context,
                                            const std::optional<QString>& drainRoot)
{
    m_activeMissionJobIDs.clear();
    m_hyperWorkerJobMap.clear();
    m_queueDrainContext = std::make_pair(context, drainRoot);
    m_hyperMission = mission;
    m_hyperReading.reset();
}

void MissionCoordinator::updateHyperMission(const HyperMission& mission)
{
    if (m_hyperMission)
        m_hyperMission = mission;
}

bool MissionCoordinator::setWorkerNodeStatus(qint64 slice, const QString& status)
{
    if (!m_hyperMission)
        return false;
    const QString id = QStringLiteral("w-") + QString::number(slice + 1);
    const auto node = std::find_if(m_hyperMission->nodes.begin(), m_hyperMission->nodes.end(),
                                   [&id](const HyperNode& candidate) { return candidate.id == id; });
    if (node == m_hyperMission->nodes.end())
        return false;
    node->status = status;
    return true;
}

bool MissionCoordinator::markArmyWorkerRunning(qint64 slice)
{
    if (!m_armyMission || slice < 0 || slice >= m_armyMission->slots.size())
        return false;
    m_armyMission->slots[slice].status = QStringLiteral("running");
    return true;
}

bool MissionCoordinator::markArmyWorkerComplete(qint64 slice)
{
    if (!m_armyMission)
        return false;
    if (slice >= 0 && slice < m_armyMission->slots.size())
        m_armyMission->slots[slice].status = QStringLiteral("done");
    m_armyMission->completedCount = std::min(m_armyMission->completedCount + 1, int(m_armyMission->slots.size()));
    return true;
}

void MissionCoordinator::clearHyperMission()
{
    m_hyperMission.reset();
}

void MissionCoordinator::registerWorkerJob(const QUuid& jobID, qint64 slice)
{
    m_activeMissionJobIDs.insert(jobID);
    m_hyperWorkerJobMap.insert(jobID, slice);
}

std::optional<QString> MissionCoordinator::workerSlicePrompt(const QUuid& jobID) const
{
    const auto mapped = m_hyperWorkerJobMap.constFind(jobID);
    if (mapped == m_hyperWorkerJobMap.constEnd() || !m_hyperMission)
        return std::nullopt;
    const QStringList& prompts = m_hyperMission->workerPrompts;
    if (*mapped < 0 || *mapped >= prompts.size())
        return QString();
    return prompts.at(*mapped);
}

void MissionCoordinator::setQueueDrainContext(const QString& context, const std::optional<QString>& projectRoot)
{
    m_queueDrainContext = std::make_pair(context, projectRoot);
}

void MissionCoordinator::resumeManifest(std::shared_ptr<MissionScheduler> scheduler)
{
    m_manifestScheduler = std::move(scheduler);
    m_manifestAwaitsContinue = false;
}

void MissionCoordinator::restoreManifest(std::shared_ptr<MissionScheduler> scheduler)
{
    m_manifestScheduler = std::move(scheduler);
    m_manifestAwaitsContinue = true;
}

void MissionCoordinator::releaseManifest()
{
    m_activeMissionJobIDs.clear();
    m_manifestAgentJobMap.clear();
    m_manifestJobRuns.clear();
    m_manifestHyperJobLink.clear();
    m_manifestScheduler.reset();
    m_manifestAwaitsContinue = false;
}

void MissionCoordinator::mapAgentJobToManifestJob(const QUuid& agentJobID, const QString& manifestJobID)
{
    if (m_manifestAgentJobMap.contains(agentJobID))
        return;
    m_manifestAgentJobMap.insert(agentJobID, manifestJobID);
    ++m_manifestJobRuns[manifestJobID].open;
}

std::optional<MissionCoordinator::ManifestJobEnd>
MissionCoordinator::finishManifestAgentJob(const QUuid& agentJobID, bool failed, const QString& result)
{
    const auto mapped = m_manifestAgentJobMap.constFind(agentJobID);
    if (mapped == m_manifestAgentJobMap.cend())
        return std::nullopt;
    const QString manifestJobID = *mapped;
    m_manifestAgentJobMap.erase(mapped);
    m_activeMissionJobIDs.remove(agentJobID);
    ManifestJobRun& run = m_manifestJobRuns[manifestJobID];
    if (failed && !run.failed) {
        run.failed = true;
        run.failure = result;
    }
    if (--run.open > 0)
        return std::nullopt;
    const ManifestJobRun ended = m_manifestJobRuns.take(manifestJobID);
    return ManifestJobEnd{manifestJobID, ended.failed, ended.failure};
}

const MissionJob* MissionCoordinator::manifestJobFor(const QUuid& agentJobID) const
{
    if (!m_manifestScheduler)
        return nullptr;
    const auto mapped = m_manifestAgentJobMap.constFind(agentJobID);
    if (mapped == m_manifestAgentJobMap.cend())
        return nullptr;
    for (const MissionJob& job : m_manifestScheduler->manifest().jobs) {
        if (job.id == *mapped)
            return &job;
    }
    return nullptr;
}

void MissionCoordinator::linkManifestJobToHyper(const QString& manifestJobID, bool linked)
{
    m_manifestHyperJobLink.insert(manifestJobID, linked);
}

void MissionCoordinator::dropMissionBookkeeping()
{
    m_activeMissionJobIDs.clear();
    m_hyperWorkerJobMap.clear();
    m_hyperMission.reset();
    m_manifestScheduler.reset();
    m_manifestAwaitsContinue = false;
    m_manifestAgentJobMap.clear();
    m_manifestJobRuns.clear();
    m_manifestHyperJobLink.clear();
    m_manifestStepwise = false;
    m_manifestJobContext.clear();
    m_queueDrainContext.reset();
}

void MissionCoordinator::releaseWorkerMission()
{
    forgetWorkerMissionJobs();
    m_queueDrainContext.reset();
    m_hyperProjectRoot.reset();
    m_hyperReading.reset();
}

void MissionCoordinator::forgetWorkerMissionJobs()
{
    m_activeMissionJobIDs.clear();
    m_hyperWorkerJobMap.clear();
    m_hyperMission.reset();
}
