#pragma once

#include "services/jobs/HyperMission.h"
#include "services/jobs/JobProgressSnapshot.h"

#include <QList>
#include <QString>
#include <optional>

// Plans a Ruvev Odiz run: one large request split into worker slices that background
// jobs work through, as a tree of one root, coordinators of up to 128 workers each, and
// the workers; later turns the run's live counters into the hyper progress rows. Pure
// but for the machine snapshot it is given.
namespace HyperNodeOrchestrator {

inline constexpr int kWorkersPerCoordinator = 128;
// How many workers run at once, and how many slices one worker completes.
inline constexpr int kMaxConcurrentWorkers = 2;
inline constexpr int kMicroSlicesPerWorker = 1;

// The machine a run is planned for: its cores online and its physical memory.
struct MachineSnapshot {
    int cores = 1;
    qint64 physicalMemoryBytes = 0;

    // This machine now.
    static MachineSnapshot current();
};

// The planned tree of `workers` workers: the root, one coordinator per block of 128
// workers, and the workers "w-1" … in their blocks, each node in its planned status.
QList<HyperNode> workerTree(int workers);
// Coordinators for `workers` workers: one per started block of 128, at least one.
int coordinatorCount(int workers);

// The tree for a request: as many workers as the worker rules give it out of
// `workerLimit`, every node in its planned status and every counter at zero.
HyperMission planMission(const QString& prompt, int workerLimit, bool ollamaReachable,
                         const MachineSnapshot& machine = MachineSnapshot::current());

// The plan's announcement: slices, nodes and hardware.
QString missionPlanSummary(const HyperMission& mission);

// The progress rows: the root's, then one per coordinator that owns workers, its
// status read from the mission's node ("active" without one).
QList<CoordinatorBar> coordinatorBars(int workerCount, int doneWorkers, int runningWorkers, int logicalDone,
                                      int logicalTotal, const std::optional<HyperMission>& mission);

// A short count label: "999", "1.5K", "150K", "2.5M", "12M", "∞" past 999,999,999.
QString formatScaleLabel(qint64 value);

} // namespace HyperNodeOrchestrator
