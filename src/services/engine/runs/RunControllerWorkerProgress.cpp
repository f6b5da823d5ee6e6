// The worker counters of the progress bar: how many workers run, wait and have ended,
// how many slices of a planned mission are done, and which coordinator is at work. They
// only read the job list and the mission and publish counts; no job changes here.

#include "services/engine/runs/RunController.h"

#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/missions/MissionCoordinator.h"
#include "services/engine/live/ProgressReporter.h"

#include "models/FileToolNames.h"
#include "services/projects/ProjectToolDeclarations.h"

#include "services/engine/missions/MissionProgress.h"

#include "services/jobs/AgentTaskManager.h"
#include "services/jobs/HyperNodeOrchestrator.h"

#include <algorithm>

namespace {

// The bar starts a worker mission here and never shows it finished while workers run.
constexpr double kWorkerBarStart = 0.12;
// With every worker ended the bar stands at 0.12 + 0.86 = 0.98, just under the ceiling; 5 of 10
// ended gives 0.12 + 0.43 = 0.55.
constexpr double kWorkerBarSpan = 0.86;
constexpr double kWorkerBarCeiling = 0.99;
// Instant slices count in steps of a twentieth of a worker's slices once a worker has
// twenty or more.
constexpr int kInstantStepDivisor = 20;

// The mission jobs in list order, counted by status; cancelled jobs count only in total.
struct WorkerCounts {
    int running = 0;
    int queued = 0;
    int finished = 0;
    int total = 0;

    // Besides an empty mission this covers one whose jobs were all cancelled. Callers test it
    // before dividing by `total`, so a true result also keeps them from a division by zero.
    bool nothingToShow() const { return total == 0 || (running == 0 && queued == 0 && finished == 0); }
};

// Only jobs present in the list are counted: an ID in `missionJobIDs` without a job there adds
// nothing, so `total` can be smaller than the set.
WorkerCounts countMissionJobs(const QList<AgentJob>& jobs, const QSet<QUuid>& missionJobIDs)
{
    WorkerCounts counts;
    for (const AgentJob& job : jobs) {
        if (!missionJobIDs.contains(job.id))
            continue;
        // Counted before the status is looked at, so a cancelled job stays in the denominator: 8
        // finished and 2 cancelled of 10 read as 8/10, not 8/8.
        ++counts.total;
        if (job.status == JobStatus::running)
            ++counts.running;
        else if (job.status == JobStatus::queued)
            ++counts.queued;
        else if (job.status == JobStatus::done || job.status == JobStatus::failed)
            ++counts.finished;
    }
    return counts;
}

// "4/10 workers done · 2 running · 4 queued · 2 AI at once": two workers run at once,
// whatever the machine.
QString workerDetail(const WorkerCounts& counts)
{
    return QString::number(counts.finished) + QLatin1Char('/') + QString::number(counts.total)
        + QStringLiteral(" workers done · ") + QString::number(counts.running) + QStringLiteral(" running · ")
        + QString::number(counts.queued) + QStringLiteral(" queued · ")
        + QString::number(HyperNodeOrchestrator::kMaxConcurrentWorkers) + QStringLiteral(" AI at once");
}

// The tools whose calls move the bar before their worker ends; the name must match exactly, and
// any other tool leaves the count alone.
bool isInstantSliceTool(const QString& tool)
{
    return tool == ProjectTools::scaffoldProject || tool == FileTools::writeFile || tool == FileTools::createDirectory;
}

} // namespace

// Picks one source for the counts, in this order: the loaded manifest, the hyper mission, the
// plain mission's jobs, and last the ordinary task count when no mission job is active.
void RunController::syncWorkerProgress()
{
    // Stalled jobs end before anything is counted.
    m_watchdogs.failStuckBackgroundJobs();
    const MissionCoordinator& missions = m_parts.missions;
    // A loaded mission counts its own jobs, waiting ones included.
    if (missions.manifestScheduler()) {
        m_parts.missionProgress.syncManifestProgress();
        return;
    }
    const int maxWorkers = m_background.workerLimit(m_lastRunMode, QString());
    // A hyper mission without active job IDs falls through to the ordinary task count below.
    if (missions.hyperMission() && !missions.activeMissionJobIDs().isEmpty()) {
        syncHyperWorkerProgress();
        return;
    }

    // A copy of the bar as it stands: whatever a branch does not set, such as the model name, is
    // published again unchanged.
    JobProgressSnapshot progress = m_parts.live.jobProgress();
    if (missions.activeMissionJobIDs().isEmpty()) {
        // The foreground run takes a place of its own beside the task manager's count: two tasks
        // and a busy foreground show as three.
        progress.activeWorkers = m_parts.taskManager.runningCount() + (m_foreground.busy() ? 1 : 0);
        progress.maxWorkers = maxWorkers;
        progress.queuedWorkers = 0;
        progress.completedWorkers = 0;
        m_parts.progress.setJobProgress(progress);
        return;
    }

    const WorkerCounts counts = countMissionJobs(m_parts.live.jobs(), missions.activeMissionJobIDs());
    progress.activeWorkers = counts.running;
    // In a mission the maximum is the number of its jobs, not the worker limit read above.
    progress.maxWorkers = counts.total;
    progress.queuedWorkers = counts.queued;
    progress.completedWorkers = counts.finished;
    progress.hyperModeActive = true;
    progress.logicalSlicesTotal = counts.total;
    progress.logicalSlicesDone = counts.finished;
    progress.coordinatorCount = HyperNodeOrchestrator::coordinatorCount(counts.total);
    // Each job stands for one slice here, so the job counts are passed a second time as the slice
    // counts, and there is no hyper mission to pass.
    progress.coordinatorBars = HyperNodeOrchestrator::coordinatorBars(counts.total, counts.finished, counts.running,
                                                                      counts.finished, counts.total, std::nullopt);
    if (!counts.nothingToShow()) {
        // The multiplication comes first and is done in double, so the division keeps its
        // fraction: 3 of 4 gives 0.12 + 0.645 = 0.765.
        progress.fraction
            = std::min(kWorkerBarStart + kWorkerBarSpan * counts.finished / counts.total, kWorkerBarCeiling);
        progress.phase = QStringLiteral("Worker army");
        progress.detail = workerDetail(counts);
    }
    m_parts.progress.setJobProgress(progress);
}

// Writes the slices of the ended workers back to the mission before it publishes, so the stored
// mission and the bar agree.
void RunController::syncHyperWorkerProgress()
{
    MissionCoordinator& missions = m_parts.missions;
    if (!missions.hyperMission())
        return;
    HyperMission mission = *missions.hyperMission();
    const WorkerCounts counts = countMissionJobs(m_parts.live.jobs(), missions.activeMissionJobIDs());
    // Derived afresh from the job count rather than added to, so repeated syncs count no worker
    // twice: 3 ended workers of 40 slices give 120 each time.
    mission.completedLogicalSlices = counts.finished * mission.microSlicesPerWorker;
    missions.updateHyperMission(mission);
    // The cap holds when both counts together pass the plan: 360 completed and 60 instant of 400
    // show as 400.
    const int done
        = std::min(mission.completedLogicalSlices + mission.instantMicroCompleted, mission.totalLogicalSlices);
    // A one-based estimate from how many workers have ended, not from which ones run: none ended
    // gives 1, a full coordinator's worth gives 2, and the last coordinator is the limit.
    const std::optional<int> activeNode = counts.running == 0
        ? std::nullopt
        : std::optional<int>(std::min(counts.finished / HyperNodeOrchestrator::kWorkersPerCoordinator + 1,
                                      mission.coordinatorCount));

    JobProgressSnapshot progress = m_parts.live.jobProgress();
    progress.activeWorkers = counts.running;
    // At least 1, even when none of the mission's jobs is in the list.
    progress.maxWorkers = std::max(counts.total, 1);
    progress.queuedWorkers = counts.queued;
    progress.completedWorkers = counts.finished;
    progress.hyperModeActive = true;
    progress.logicalSlicesTotal = mission.totalLogicalSlices;
    progress.logicalSlicesDone = done;
    progress.nodeCount = int(mission.nodes.size());
    progress.coordinatorCount = mission.coordinatorCount;
    progress.activeNodeIndex = activeNode;
    progress.coordinatorBars = HyperNodeOrchestrator::coordinatorBars(
        counts.total, counts.finished, counts.running, done, mission.totalLogicalSlices, mission);
    if (!counts.nothingToShow()) {
        // A mission without slices stays at the start of the bar, as there is nothing to divide
        // by.
        progress.fraction = mission.totalLogicalSlices < 1
            ? kWorkerBarStart
            : std::min(kWorkerBarStart + kWorkerBarSpan * done / mission.totalLogicalSlices, kWorkerBarCeiling);
        progress.phase = QStringLiteral("Ruvev Odiz");
        progress.detail = workerDetail(counts);
    }
    m_parts.progress.setJobProgress(progress);
}

void RunController::bumpInstantMicroSlices(const QString& tool, const std::optional<QUuid>& jobID)
{
    MissionCoordinator& missions = m_parts.missions;
    // With a hyper mission any call may count, even one without a job; otherwise the job must
    // belong to the mission.
    if (!missions.hyperMission() && !(jobID && missions.isMissionJob(*jobID)))
        return;
    if (!isInstantSliceTool(tool))
        return;
    // A plain mission keeps no instant slices, so its counts are merely published again.
    if (!missions.hyperMission()) {
        syncWorkerProgress();
        return;
    }
    HyperMission mission = *missions.hyperMission();
    // Whole-number division: 100 slices per worker give a step of 5, 39 give 1, and below 20 the
    // step is fixed at 1 so that it never becomes 0.
    const int step
        = mission.microSlicesPerWorker >= kInstantStepDivisor ? mission.microSlicesPerWorker / kInstantStepDivisor : 1;
    // Limited to what the ended workers leave over, so the value can also shrink: 50 instant
    // slices become 30 once only 30 remain.
    mission.instantMicroCompleted = std::min(mission.instantMicroCompleted + step,
                                             mission.totalLogicalSlices - mission.completedLogicalSlices);
    // Stored before the sync at the end, which reads the mission from the coordinator again and
    // would otherwise miss this step.
    missions.updateHyperMission(mission);
    // The map holds zero-based indexes, so index 0 is logged as W1; a call with no job or an
    // unmapped one is logged as W?.
    const QString worker = jobID && missions.hyperWorkerJobMap().contains(*jobID)
        ? QString::number(missions.hyperWorkerJobMap().value(*jobID) + 1)
        : QStringLiteral("?");
    m_parts.activity.appendHyperLog(QStringLiteral("W") + worker + QStringLiteral(" instant ") + tool);
    syncHyperWorkerProgress();
}
