#pragma once

#include <QStringList>

// A planned multi-worker run. Only what the engine reads so far: one prompt per worker,
// in worker order (a worker job maps to its index here).
struct HyperMission {
    QStringList workerPrompts;
    bool operator==(const HyperMission&) const = default;
};
