#pragma once

#include "services/jobs/JobProgressSnapshot.h"

#include <QString>
#include <optional>

// The rules of the job progress bar, recomputed from the snapshot on every change.
namespace JobProgressBarViewModel {

inline constexpr int kBarMaxWidth = 180;
// A running job with no progress yet still shows this much of its bar.
inline constexpr double kRunningSliver = 0.02;

// The phase, or "Working…" while the engine has named none.
QString phaseLabel(const JobProgressSnapshot& progress);

// Done: a finite fraction of 1 or more with a phase (without a phase, a full fraction
// only means the estimate has run out).
bool isFinished(const JobProgressSnapshot& progress);

// Finished in one of the two failure phases, "Failed" or "Incomplete" (the status line
// shows them as warnings): neither the check nor "100% ✓" is shown then.
bool isFailed(const JobProgressSnapshot& progress);

struct PercentBadge {
    QString text;
    bool finished = false; // green "100% ✓" instead of the accent percentage
};
// Absent for a fraction of 0 or less and for one without a whole percent (not finite,
// or beyond 64 bits).
std::optional<PercentBadge> percentBadge(const JobProgressSnapshot& progress);

enum class IndicatorKind { none, checkmark, bar };
struct Indicator {
    IndicatorKind kind = IndicatorKind::none;
    double value = 0; // for the bar: 0.02...1
};
Indicator progressIndicator(const JobProgressSnapshot& progress, bool isRunning);

// The live worker-army label of the chip (and of the army header).
QString workerArmyLabel(const JobProgressSnapshot& progress);

// The count the worker picker opens with: the preference, or the army's maximum when
// that is larger.
int pickerOpeningCount(int preferredCount, int maxWorkers);

} // namespace JobProgressBarViewModel
