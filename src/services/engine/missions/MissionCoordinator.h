#pragma once

#include "services/jobs/DedeDaZezuzavCoordinator.h"
#include "services/jobs/HyperMission.h"
#include "services/understanding/RequestReading.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <memory>
#include <optional>
#include <utility>

class MissionScheduler;
struct MissionJob;

// The engine's bookkeeping of multi-agent work: the worker mission (army, hyper army or
// parallel workers) with its jobs and their slices, the army mission, the saved mission
// run from its manifest, and what the background queue drains with. Main thread only;
// it publishes nothing (the views read the worker mission when the progress changes).
class MissionCoordinator {
public:
    // The context and project root the queue's drain starts background jobs with.
    using QueueDrainContext = std::pair<QString, std::optional<QString>>;

    // ---- the worker mission ----
    // The planned worker mission, absent when none runs.
    const std::optional<HyperMission>& hyperMission() const { return m_hyperMission; }
    // A new worker mission for `prompt` with one prompt per worker replaces the jobs and
    // slices of any earlier one; the queue drains with `context` and `drainRoot`.
    void startWorkerMission(const QString& prompt, const QStringList& workerPrompts, const QString& context,
                            const std::optional<QString>& drainRoot);
    // The same with a mission the planner drew up.
    void startWorkerMission(const HyperMission& mission, const QString& context,
                            const std::optional<QString>& drainRoot);
    // Forgets the planned mission alone; its jobs stay mission jobs.
    void clearHyperMission();
    // The planned mission with its counters or node statuses changed; nothing without one.
    void updateHyperMission(const HyperMission& mission);
    // The first worker node "w-<slice + 1>" takes `status`; false when the mission has no
    // such node (or no mission runs).
    bool setWorkerNodeStatus(qint64 slice, const QString& status);
    // The queued job `jobID` carries out worker slice `slice` (from 0) of the mission.
    void registerWorkerJob(const QUuid& jobID, qint64 slice);
    bool isMissionJob(const QUuid& jobID) const { return m_activeMissionJobIDs.contains(jobID); }
    const QSet<QUuid>& activeMissionJobIDs() const { return m_activeMissionJobIDs; }
    // Mission job id to its worker slice.
    const QHash<QUuid, qint64>& hyperWorkerJobMap() const { return m_hyperWorkerJobMap; }
    // True while a worker mission is planned or holds jobs.
    bool holdsWorkerMission() const { return m_hyperMission || !m_activeMissionJobIDs.isEmpty(); }
    // The prompt of the slice a job carries out: none when the job is no slice of the
    // planned mission, empty when its slice lies beyond the mission's prompts.
    std::optional<QString> workerSlicePrompt(const QUuid& jobID) const;
    // The project folder of the army or the hyper army.
    const std::optional<QString>& hyperProjectRoot() const { return m_hyperProjectRoot; }
    void setHyperProjectRoot(const QString& root) { m_hyperProjectRoot = root; }
    void clearHyperProjectRoot() { m_hyperProjectRoot.reset(); }
    // What the request the hyper army works on was read as, when its launch had the
    // reading; its end reads the request by it.
    const std::optional<RequestReading>& hyperReading() const { return m_hyperReading; }
    void setHyperReading(std::optional<RequestReading> reading) { m_hyperReading = std::move(reading); }

    // ---- the Army of Workers ----
    const std::optional<DedeDaZezuzavCoordinator::Mission>& armyMission() const { return m_armyMission; }
    // The planned army becomes the one that runs.
    void deployArmy(const DedeDaZezuzavCoordinator::Mission& mission) { m_armyMission = mission; }
    void endArmyMission() { m_armyMission.reset(); }
    // The army's slot `slice` runs, or is done (the army's done count rises by one, never
    // past its slots); false when no army runs or the slot does not exist.
    bool markArmyWorkerRunning(qint64 slice);
    bool markArmyWorkerComplete(qint64 slice);
    // The pending check after a stand-down that unloads the models once the engine is
    // idle; it goes with the engine, and a later stand-down's check replaces it.
    void holdArmyQuietCheck(std::shared_ptr<void> timer) { m_armyQuietCheck = std::move(timer); }

    // ---- the background queue ----
    const std::optional<QueueDrainContext>& queueDrainContext() const { return m_queueDrainContext; }
    void setQueueDrainContext(const QString& context, const std::optional<QString>& projectRoot);

    // ---- the saved mission run from its manifest ----
    // The scheduler of the saved mission, null when none is loaded.
    const MissionScheduler* manifestScheduler() const { return m_manifestScheduler.get(); }
    MissionScheduler* manifestScheduler() { return m_manifestScheduler.get(); }
    // The mission goes on: `scheduler` is loaded to run its jobs.
    void resumeManifest(std::shared_ptr<MissionScheduler> scheduler);
    // The project's saved mission is loaded only to be shown: nothing of it runs in this
    // process, whatever its file says, until the user continues it (resumeManifest).
    void restoreManifest(std::shared_ptr<MissionScheduler> scheduler);
    bool manifestAwaitsContinue() const { return m_manifestAwaitsContinue; }
    // The mission has ended: its scheduler and the bookkeeping of its jobs are let go.
    void releaseManifest();
    // The agent job `agentJobID` carries out the mission job `manifestJobID`; a mission
    // job may be carried out by several agent jobs (its worker slices or hyper workers).
    void mapAgentJobToManifestJob(const QUuid& agentJobID, const QString& manifestJobID);
    // How the agent jobs of one mission job ended, once the last of them has.
    struct ManifestJobEnd {
        QString manifestJobID;
        // Any of its agent jobs failed; the result of the first that did.
        bool failed = false;
        QString failure;
    };
    // The agent job `agentJobID` ended: it leaves the map and the mission's jobs. None for
    // an unmapped job and while other agent jobs of the same mission job still run;
    // otherwise how they all ended.
    std::optional<ManifestJobEnd> finishManifestAgentJob(const QUuid& agentJobID, bool failed, const QString& result);
    // Agent jobs of the mission job still open.
    int openAgentJobs(const QString& manifestJobID) const { return m_manifestJobRuns.value(manifestJobID).open; }
    bool isManifestAgentJob(const QUuid& agentJobID) const { return m_manifestAgentJobMap.contains(agentJobID); }
    // Agent job id to the mission job it carries out.
    const QHash<QUuid, QString>& manifestAgentJobMap() const { return m_manifestAgentJobMap; }
    // The mission job an agent job carries out: null without a scheduler, for a job
    // mapped to none, or when the manifest has no job of the mapped id.
    const MissionJob* manifestJobFor(const QUuid& agentJobID) const;
    // Per mission job: whether a hyper-army worker carries it out.
    const QHash<QString, bool>& manifestHyperJobLink() const { return m_manifestHyperJobLink; }
    void linkManifestJobToHyper(const QString& manifestJobID, bool linked);
    void unlinkManifestJobFromHyper(const QString& manifestJobID) { m_manifestHyperJobLink.remove(manifestJobID); }
    // The agent job `agentJobID` carries out a job of the loaded mission.
    void addManifestAgentJob(const QUuid& agentJobID) { m_activeMissionJobIDs.insert(agentJobID); }
    bool manifestStepwise() const { return m_manifestStepwise; }
    void setManifestStepwise(bool stepwise) { m_manifestStepwise = stepwise; }
    // The mission's text that its agent jobs' conversations carry.
    const QString& manifestJobContext() const { return m_manifestJobContext; }
    void setManifestJobContext(const QString& context) { m_manifestJobContext = context; }

    // Forgets the worker mission, its jobs and slices, the manifest run and the queue's
    // drain (Stop and the cancelling of background work). The army mission and the
    // project folder are not touched.
    void dropMissionBookkeeping();
    // The worker mission's jobs have all ended: its jobs, slices, plan, queue drain and
    // project folder are let go, so that a new request can launch the next one. The army
    // and the manifest run are not touched.
    void releaseWorkerMission();
    // The mission's jobs left the job list before it ended: only its jobs, slices and
    // plan are let go.
    void forgetWorkerMissionJobs();

private:
    std::optional<HyperMission> m_hyperMission;
    std::optional<DedeDaZezuzavCoordinator::Mission> m_armyMission;
    std::shared_ptr<void> m_armyQuietCheck;
    QSet<QUuid> m_activeMissionJobIDs;
    QHash<QUuid, qint64> m_hyperWorkerJobMap;
    std::optional<QueueDrainContext> m_queueDrainContext;
    std::optional<QString> m_hyperProjectRoot;
    std::optional<RequestReading> m_hyperReading;
    std::shared_ptr<MissionScheduler> m_manifestScheduler;
    QHash<QUuid, QString> m_manifestAgentJobMap;
    QHash<QString, bool> m_manifestHyperJobLink;
    struct ManifestJobRun {
        int open = 0;
        bool failed = false;
        QString failure;
    };
    QHash<QString, ManifestJobRun> m_manifestJobRuns;
    bool m_manifestAwaitsContinue = false;
    bool m_manifestStepwise = false;
    QString m_manifestJobContext;
};
