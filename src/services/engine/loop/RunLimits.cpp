/*
 * Works out time limits, step caps and progress from plain numbers, reading only the super max
 * preference from outside.
 */
#include "services/engine/loop/RunLimits.h"

#include "models/AgentMode.h"
#include "services/foundation/StudioPreferences.h"

#include <algorithm>

namespace {

constexpr double kToolFractionCeiling = 0.99;

} // namespace

namespace RunLimits {

double staleRunLimitSeconds(double stepTimeout)
{
    // A 30 s step gives 45, a 60 s step 70.
    return std::max(stepTimeout + 10.0, 45.0);
}

double foregroundTimeoutSeconds(bool remoteActive)
{
    return remoteActive ? 600.0 : 86'400.0;
}

double backgroundWorkerLimitSeconds(int maxSteps, double stepTimeout)
{
    // 12 steps of 60 s make 720, cut to 420.
    return std::clamp(double(maxSteps) * stepTimeout, 60.0, 420.0);
}

int backgroundJobStepCap(AgentMode mode)
{
    if (mode == AgentMode::fast)
        return 12;
    return StudioPreferences::shared().superMaxEnabled() ? 128 : 64;
}

double toolProgressFraction(int step, int maxSteps, int index, int count)
{
    // Guards both divisions below against zero.
    if (maxSteps < 1 || count < 1)
        return 0;
    const double slice = 1.0 / double(maxSteps);
    // Step 2 of 4, first of two calls: 0.25 + 0.125 = 0.375.
    const double fraction = double(step - 1) * slice + (double(index + 1) / double(count)) * slice;
    return std::min(fraction, kToolFractionCeiling);
}

} // namespace RunLimits
