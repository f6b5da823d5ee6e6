/*
 * Turns the stored resource limits into numbers callers can use directly.
 */
#include "services/resources/ResourceSettings.h"

namespace ResourceSettings {

double cpuCapPercent()
{
    const double stored = agentCpuCapPercent.value();
    return stored > 0 ? stored : agentCpuCapPercent.defaultValue();
}

int inferenceSlotLimit()
{
    const qint64 stored = maxConcurrentGPUInference.value();
    // The cap comes before the narrowing, so a huge stored value cannot overflow int.
    return stored > 0 ? int(std::min<qint64>(stored, 1'000'000)) : int(maxConcurrentGPUInference.defaultValue());
}

} // namespace ResourceSettings
