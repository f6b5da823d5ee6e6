#pragma once

#include <QString>

// Bounds and words for the parallel agent workers of the large-build modes.
namespace WorkerPlatformLimits {

inline constexpr int kMinWorkers = 2;
inline constexpr int kMaxWorkers = 64;

// The number of workers (2...64) that a request of this kind may use, out of `requested`.
int hyperWorkerCount(int requested, const QString& prompt);

// The one-line status of a running worker army.
QString liveArmyLabel(int active, int doneMicro, int maxWorkers, int queued, bool arming);

// The fixed description of the machine's capacity.
QString capacitySummary();

} // namespace WorkerPlatformLimits
