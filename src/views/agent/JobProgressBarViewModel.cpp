/*
 * Turns a job snapshot into what the progress bar shows, without keeping any state. The badge and
 * the indicator both sort a job through isFailed() and isFinished() first and look at the raw
 * fraction afterwards. Failure must be tested before completion, because a failed job also counts
 * as finished.
 */
#include "views/agent/JobProgressBarViewModel.h"

#include "services/resources/WorkerPlatformLimits.h"

#include <algorithm>
#include <cmath>

namespace JobProgressBarViewModel {

QString phaseLabel(const JobProgressSnapshot& progress)
{
    return progress.phase.isEmpty() ? QStringLiteral("Working…") : progress.phase;
}

bool isFinished(const JobProgressSnapshot& progress)
{
    return std::isfinite(progress.fraction) && progress.fraction >= 1.0 && !progress.phase.isEmpty();
}

bool isFailed(const JobProgressSnapshot& progress)
{
    // The phase must match exactly, including case. "Failed" at a fraction of 0.4 is not yet a
    // failure here.
    return isFinished(progress)
        && (progress.phase == QLatin1String("Failed") || progress.phase == QLatin1String("Incomplete"));
}

std::optional<PercentBadge> percentBadge(const JobProgressSnapshot& progress)
{
    // A job that ended in failure shows its phase and reason, never a green 100 %.
    if (isFailed(progress))
        return std::nullopt;
    if (isFinished(progress))
        return PercentBadge{QStringLiteral("100% ✓"), true};
    // Written as a negation so that NaN, which fails every comparison, is turned away too.
    if (!(progress.fraction > 0))
        return std::nullopt;
    const std::optional<QString> percent = JobProgressSnapshot::percentOf(progress.fraction);
    if (!percent)
        return std::nullopt;
    return PercentBadge{*percent, false};
}

Indicator progressIndicator(const JobProgressSnapshot& progress, bool isRunning)
{
    if (isFailed(progress))
        return {};
    if (isFinished(progress))
        return {IndicatorKind::checkmark, 1.0};
    const double fraction = progress.fraction;
    // A stopped job keeps its bar only midway: 0.4 with a phase stays at 0.4, while 0.4 without
    // one shows nothing.
    const bool midway = fraction > 0 && fraction < 1 && !progress.phase.isEmpty();
    if (!isRunning && !midway)
        return {};
    // NaN counts as no progress: the sliver, never an empty or undefined bar. Above 1 the
    // bar is simply full.
    if (std::isnan(fraction) || fraction <= kRunningSliver)
        return {IndicatorKind::bar, kRunningSliver};
    return {IndicatorKind::bar, std::min(fraction, 1.0)};
}

QString workerArmyLabel(const JobProgressSnapshot& progress)
{
    // Arming means hyper mode is on but no worker is active or completed. A logical slice count,
    // even 0, replaces the completed count in the label but not in this test.
    const bool arming = progress.completedWorkers == 0 && progress.hyperModeActive && progress.activeWorkers == 0;
    return WorkerPlatformLimits::liveArmyLabel(progress.activeWorkers,
                                               progress.logicalSlicesDone.value_or(progress.completedWorkers),
                                               progress.maxWorkers, progress.queuedWorkers, arming);
}

int pickerOpeningCount(int preferredCount, int maxWorkers)
{
    return std::max(preferredCount, maxWorkers);
}

} // namespace JobProgressBarViewModel
