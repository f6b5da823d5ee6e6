#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The place of a node in a Ruvev Odiz tree.
enum class HyperNodeRole { root, coordinator, worker };

QString toRaw(HyperNodeRole role); // "root", "coordinator", "worker"

// One node of the tree: the root, a coordinator ("coord-" and its number) or a worker
// ("w-" and its number), numbers counting from 1. The slice count and the status change
// as the run goes; the rest is fixed when planned.
struct HyperNode {
    QString id{};
    std::optional<QString> parentID{};
    int depth = 0;
    HyperNodeRole role = HyperNodeRole::worker;
    int nodeIndex = 0;
    std::optional<int> workerIndex{}; // from 0; workers only
    int logicalSliceCount = 0;
    // "planning" (root), "ready" (coordinator) or "queued" (worker) when planned.
    QString status{};

    bool operator==(const HyperNode&) const = default;
};

// The machine a run was planned for.
struct HyperCapability {
    int cores = 0;
    int ramGB = 0;
    int maxConcurrentWorkers = 0;
    bool ollamaReachable = false;
    int workerLimit = 0;
    int microSlicesPerWorker = 0;

    bool operator==(const HyperCapability&) const = default;
};

// A planned Ruvev Odiz run, published by the engine while it lasts: the request, its
// tree, one prompt per worker in worker order (a worker job maps to its index here) and
// the slice counters the job queue raises.
struct HyperMission {
    QString prompt{};
    QList<HyperNode> nodes{};
    QStringList workerPrompts{};
    int totalLogicalSlices = 0;
    int completedLogicalSlices = 0;
    int instantMicroCompleted = 0;
    int coordinatorCount = 0;
    int workerCount = 0;
    int microSlicesPerWorker = 0;
    HyperCapability capability{};

    bool operator==(const HyperMission&) const = default;
};
