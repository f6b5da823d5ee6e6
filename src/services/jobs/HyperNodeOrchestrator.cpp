/*
 * Plans a run as a tree of root, coordinators and workers, writes each worker's prompt, and turns
 * progress counters into labelled bars. Workers are grouped by index in blocks of
 * kWorkersPerCoordinator, and the tree, the prompts and the bars each derive the group from that
 * same rule, so they must change together. The ids made by coordinatorID tie the bars back to the
 * nodes of a planned mission. formatScaleLabel shortens the counts the bars show.
 */
#include "services/jobs/HyperNodeOrchestrator.h"

#include "platform/SystemLoad.h"
#include "services/jobs/TaskOrchestrator.h"
#include "services/jobs/WorkerRequestRules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

namespace {

using HyperNodeOrchestrator::kWorkersPerCoordinator;

// The role table's size: a worker's role and files are read from a split into at least
// this many slices.
constexpr int kRoleTableRows = 8;
// A binary gigabyte, 1,073,741,824 bytes, so 17,179,869,184 bytes come out as exactly 16.
constexpr qint64 kBytesPerGB = qint64(1) << 30;

// Rounds up, so one worker more than a full block adds a coordinator. Zero or negative counts are
// treated as one worker, which means there is at least one coordinator. The 64-bit type leaves
// room for the addition near the top of the int range.
qint64 coordinatorsFor(qint64 workerCount)
{
    const qint64 workers = std::max<qint64>(workerCount, 1);
    return std::max<qint64>(1, (workers + kWorkersPerCoordinator - 1) / kWorkersPerCoordinator);
}

// Takes an index from 0 and writes a number from 1: index 0 is "coord-1". workerTree and
// coordinatorBars both use it, which is what lets a bar find its node.
QString coordinatorID(qint64 coordinator)
{
    return QStringLiteral("coord-") + QString::number(coordinator + 1);
}

struct WorkerAssignment {
    QString title;
    QString files;
};

// A worker's role and files, as the slice of a split into at least eight workers names
// them; "Worker n" and "assigned slice" for a slice without a role line.
WorkerAssignment workerAssignment(const QStringList& roleSlices, int workerIndex)
{
    // An index past the end uses the last slice. The list must not be empty, as the index would
    // then become -1.
    const QString& slice = roleSlices.at(std::min<qsizetype>(workerIndex, roleSlices.size() - 1));
    const std::optional<QString> role = TaskOrchestrator::sliceField(slice, TaskOrchestrator::kSliceRoleLabel);
    if (!role)
        return {QStringLiteral("Worker ") + QString::number(workerIndex + 1), QStringLiteral("assigned slice")};
    // With a role line but no files line, the role is kept and the files read "assigned files".
    return {*role, TaskOrchestrator::sliceField(slice, TaskOrchestrator::kSliceFilesLabel)
                       .value_or(QStringLiteral("assigned files"))};
}

// Halves round away from zero, so 12.5 becomes 13.
QString nearestWhole(double value, const char* unit)
{
    return QString::number(qint64(std::round(value))) + QLatin1String(unit);
}

// One decimal as C's printf writes it in the C locale, rounding the exact binary value
// (1.25 → "1.2"), which Qt's own formatting does not; to_chars, unlike snprintf, does not
// follow the user's locale.
QString oneDecimal(double value, const char* unit)
{
    // Ample room, since formatScaleLabel passes values below 100; the longest result is "100.0",
    // from 99.999.
    char digits[32];
    const std::to_chars_result written
        = std::to_chars(std::begin(digits), std::end(digits), value, std::chars_format::fixed, 1);
    // to_chars writes no terminating zero, so the length has to come from the returned end
    // pointer.
    return QString::fromLatin1(digits, written.ptr - digits) + QLatin1String(unit);
}

} // namespace

namespace HyperNodeOrchestrator {

// Unreadable memory is recorded as 0 bytes, which planMission later reports as 1 GB.
MachineSnapshot MachineSnapshot::current()
{
    const std::optional<SystemLoad::MemoryInfo> memory = SystemLoad::memory();
    return {SystemLoad::activeProcessorCount(), memory ? memory->totalBytes : 0};
}

// Nodes are listed depth first: the root, then each coordinator followed directly by its own
// workers. W workers under C coordinators give 1 + C + W nodes when W is not negative.
QList<HyperNode> workerTree(int workers)
{
    const int coordinators = int(coordinatorsFor(workers));
    QList<HyperNode> nodes;
    nodes.append(HyperNode{QStringLiteral("root"), std::nullopt, 0, HyperNodeRole::root, 0, std::nullopt, workers,
                           QStringLiteral("planning")});
    for (int c = 0; c < coordinators; ++c) {
        const int first = c * kWorkersPerCoordinator;
        // The last block may be partly filled, so its end is capped at the worker count.
        const int end = std::min(first + kWorkersPerCoordinator, workers);
        const QString coordinator = coordinatorID(c);
        // The slice count is the number of workers in the block. With 0 workers there is still one
        // coordinator, and the lower bound keeps its count at 0 for negative input too.
        nodes.append(HyperNode{coordinator, QStringLiteral("root"), 1, HyperNodeRole::coordinator, c + 1, std::nullopt,
                               std::max(end - first, 0), QStringLiteral("ready")});
        for (int w = first; w < end; ++w) {
            // The id and node index count from 1 while the worker index counts from 0, so "w-1"
            // has worker index 0 and its prompt is the first in workerPrompts.
            nodes.append(HyperNode{QStringLiteral("w-") + QString::number(w + 1), coordinator, 2,
                                   HyperNodeRole::worker, w + 1, w, 1, QStringLiteral("queued")});
        }
    }
    return nodes;
}

int coordinatorCount(int workers)
{
    return int(coordinatorsFor(workers));
}

HyperMission planMission(const QString& prompt, int workerLimit, bool ollamaReachable, const MachineSnapshot& machine)
{
    // The rules may return a different count than the limit; from here on this count determines
    // the tree, the slices and the totals.
    const int workers = WorkerRequestRules::plannedWorkerCount(workerLimit, prompt);
    const QStringList slices = TaskOrchestrator::parallelWorkerSlices(prompt, workers);
    // Worker i's role and files come from a split into max(i + 1, 8) workers. Its slice i
    // reads the same in any split of 8 or more (only the worker total in its first line
    // differs), so one split into max(W, 8) serves every worker.
    const QStringList roleSlices = workers >= kRoleTableRows
        ? slices
        : TaskOrchestrator::parallelWorkerSlices(prompt, kRoleTableRows);

    HyperMission mission;
    mission.prompt = prompt;
    mission.nodes = workerTree(workers);

    const QString total = QString::number(workers);
    // Follows the slices, so the mission has one prompt per slice, in slice order.
    for (int i = 0; i < slices.size(); ++i) {
        // The same grouping as in workerTree, with both numbers counted from 1. If one of them
        // changed alone, the path in the prompt would name a node that is not the worker's parent.
        const QString coordinator = QString::number(i / kWorkersPerCoordinator + 1);
        const QString worker = QString::number(i + 1);
        const WorkerAssignment assignment = workerAssignment(roleSlices, i);
        mission.workerPrompts.append(
            QStringLiteral("HYPER NODE ") + coordinator + QStringLiteral(" · WORKER ") + worker + QLatin1Char('/')
            + total + QStringLiteral("\nPath: root → coord-") + coordinator + QStringLiteral(" → w-") + worker
            + QStringLiteral("\nProgress unit: 1 slice (this worker completes one meaningful chunk).\n\n")
            + slices.at(i) + QStringLiteral("\n\nNODE ROLE: ") + assignment.title + QStringLiteral(" · FILES: ") + assignment.files
            + QStringLiteral("\nExecute with tools (write_file, build, etc.). Finish your slice, then reply DONE with "
                             "files created."));
    }

    // One logical slice per worker, as the prompt's progress line tells the worker; the completed
    // counters stay at their default of 0.
    mission.totalLogicalSlices = workers;
    mission.coordinatorCount = coordinatorCount(workers);
    mission.workerCount = workers;
    mission.microSlicesPerWorker = kMicroSlicesPerWorker;
    // The division drops the fraction, so 15.9 GB is shown as 15, and the lower bound lifts
    // anything under one gigabyte to 1.
    mission.capability = HyperCapability{machine.cores,
                                         int(std::max<qint64>(1, machine.physicalMemoryBytes / kBytesPerGB)),
                                         kMaxConcurrentWorkers,
                                         ollamaReachable,
                                         workers,
                                         kMicroSlicesPerWorker};
    return mission;
}

QString missionPlanSummary(const HyperMission& mission)
{
    // Reads the values stored at planning time, so the text describes the machine as it was then,
    // not as it is now.
    const HyperCapability& machine = mission.capability;
    const QString workers = QString::number(mission.workerCount);
    const QString concurrent = QString::number(machine.maxConcurrentWorkers);
    return QStringLiteral("Ruvev Odiz planned — ") + workers + QStringLiteral(" worker slices (") + workers
        + QStringLiteral(" slices · ") + concurrent + QStringLiteral(" concurrent)\nNodes: 1 root + ")
        + QString::number(mission.coordinatorCount) + QStringLiteral(" coordinators + ") + workers
        + QStringLiteral(" workers\nHardware: ") + QString::number(machine.cores) + QStringLiteral(" cores · ")
        + QString::number(machine.ramGB) + QStringLiteral(" GB RAM · ")
        + (machine.ollamaReachable ? QStringLiteral("Ollama OK") : QStringLiteral("Ollama unverified"))
        + QLatin1Char('\n') + concurrent
        + QStringLiteral(" workers run at once; queue drains until all slices finish.");
}

QList<CoordinatorBar> coordinatorBars(int workerCount, int doneWorkers, int runningWorkers, int logicalDone,
                                      int logicalTotal, const std::optional<HyperMission>& mission)
{
    // Wide arithmetic: the counters come from the job queue and are not bounded here.
    const qint64 w = workerCount;
    const qint64 done = doneWorkers;
    const qint64 running = runningWorkers;

    QList<CoordinatorBar> bars;
    // A total below 1 gives an empty bar instead of a division by zero, and a done count above the
    // total is capped at a full bar.
    const double rootFraction = logicalTotal < 1 ? 0.0 : std::min(1.0, double(logicalDone) / double(logicalTotal));
    bars.append(CoordinatorBar{QStringLiteral("root"),
                               QStringLiteral("Root · ") + formatScaleLabel(logicalTotal) + QStringLiteral(" agents"),
                               rootFraction,
                               formatScaleLabel(logicalDone) + QStringLiteral(" merged · ") + QString::number(running)
                                   + QStringLiteral(" live")});

    // With no workers there is still one coordinator here; its block has size 0 and is skipped
    // below, which leaves just the root bar.
    const qint64 coordinators = coordinatorsFor(w);
    for (qint64 c = 0; c < coordinators; ++c) {
        const qint64 start = c * kWorkersPerCoordinator;
        const qint64 end = std::min(start + kWorkersPerCoordinator, w);
        const qint64 size = end - start;
        if (size < 1)
            continue;
        // The counters do not say which workers finished, so finished ones are taken to fill the
        // blocks from the front. If a block held 10 workers, 13 done would give the first block 10
        // and the second 3.
        const qint64 coordinatorDone = done < start ? 0 : std::min(size, done - start);
        // Running workers are placed right after the finished ones, and each block counts the
        // overlap. With blocks of 10, 8 done and 4 running, the running range is 8 to 12: the
        // first block gets 10 - 8 = 2 and the second 12 - 10 = 2. A block without overlap would
        // come out negative, hence the lower bound of 0.
        const qint64 live
            = running > 0 && w > 0 ? std::max<qint64>(0, std::min(end, done + running) - std::max(done, start)) : 0;
        const QString id = coordinatorID(c);
        QString status = QStringLiteral("active");
        if (mission) {
            // Matched by id and not by position, because the mission's nodes also contain the root
            // and the workers. A coordinator that is not found keeps "active".
            const auto node = std::find_if(mission->nodes.cbegin(), mission->nodes.cend(),
                                           [&id](const HyperNode& candidate) { return candidate.id == id; });
            if (node != mission->nodes.cend())
                status = node->status;
        }
        // The size is at least 1 here, as smaller blocks were skipped above.
        double fraction = double(coordinatorDone) / double(size);
        // A coordinator at work shows a sliver before its first worker is done.
        if (live > 0 && fraction < 0.05)
            fraction = 0.05;
        bars.append(CoordinatorBar{id,
                                   QStringLiteral("Node ") + QString::number(c + 1) + QStringLiteral(" · ")
                                       + QString::number(size) + QStringLiteral(" workers · ") + formatScaleLabel(size)
                                       + QStringLiteral(" slices"),
                                   std::min(fraction, 1.0),
                                   formatScaleLabel(coordinatorDone) + QStringLiteral(" done · ")
                                       + QString::number(live) + QStringLiteral(" live · ") + status});
    }
    return bars;
}

// Values below 1000, negative ones included, are written in full: 999 stays "999".
QString formatScaleLabel(qint64 value)
{
    if (value > 999'999'999)
        return QStringLiteral("∞");
    if (value < 1000)
        return QString::number(value);
    if (value < 1'000'000) {
        const double thousands = double(value) / 1000.0;
        // Keeps one decimal below 100 thousand: 1500 gives "1.5K" and 150,000 gives "150K".
        // Rounding does not move a value to the next unit, so 999,999 reads "1000K".
        return thousands >= 100 ? nearestWhole(thousands, "K") : oneDecimal(thousands, "K");
    }
    const double millions = double(value) / 1'000'000.0;
    // Millions drop the decimal earlier, from 10 on: 2,500,000 gives "2.5M" and 12,345,678 gives
    // "12M".
    return millions >= 10 ? nearestWhole(millions, "M") : oneDecimal(millions, "M");
}

} // namespace HyperNodeOrchestrator
