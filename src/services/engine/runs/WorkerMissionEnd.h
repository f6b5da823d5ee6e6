#pragma once

#include "services/jobs/MissionManifest.h"

#include <QCoroTask>
#include <QString>
#include <QUuid>

struct RunParts;
class BackgroundJobs;
class ForegroundRunner;
class RunBuildState;
class RunFlows;

// The end of multi-agent work: the army's worker slots, the release of a worker mission
// once all its jobs have ended, and the settling of the saved mission's jobs. Main thread
// only.
class WorkerMissionEnd {
public:
    // The run parts the end of a mission works with: the job list an army's stand-down
    // clears, the builds and the foreground run a hyper army's verification reads, and
    // the runs' task set its follow-ups are kept in.
    struct Siblings {
        BackgroundJobs& background;
        const RunBuildState& build;
        const ForegroundRunner& foreground;
        RunFlows& flows;
    };

    WorkerMissionEnd(const RunParts& parts, Siblings siblings) : m_parts(parts), m_siblings(siblings) {}
    WorkerMissionEnd(const WorkerMissionEnd&) = delete;
    WorkerMissionEnd& operator=(const WorkerMissionEnd&) = delete;

    // Releases the worker mission once every one of its jobs has ended: the army stands
    // down and the bar closes with the workers done and failed.
    void checkMissionComplete();
    // The army's slot for worker `slice` runs, or is done; published and pushed to the
    // cloud. Nothing without an army.
    void markArmyWorkerRunning(qint64 slice);
    void markArmyWorkerComplete(qint64 slice);
    // The result of a mission job that needs no model: discovery of the project for an
    // explore job, the approved blueprint for an architect job, a plain line otherwise.
    QCoro::Task<QString> executeManifestLightJob(MissionJob missionJob, MissionManifest manifest, QString projectRoot);
    // A background job of the saved mission ended: the mission's dispatch settles its
    // mission job once its last agent job has ended.
    QCoro::Task<void> handleManifestJobFinished(QUuid agentJobID, bool failed, QString result, QString projectRoot);

private:
    const RunParts& m_parts;
    const Siblings m_siblings;
};
