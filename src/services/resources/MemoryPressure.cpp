#include "services/resources/MemoryPressure.h"

namespace MemoryPressures {

QString toRaw(MemoryPressure pressure)
{
    switch (pressure) {
    case MemoryPressure::Normal:
        return QStringLiteral("normal");
    case MemoryPressure::Warning:
        return QStringLiteral("warning");
    case MemoryPressure::Critical:
        return QStringLiteral("critical");
    }
    return QStringLiteral("normal");
}

std::optional<MemoryPressure> fromRaw(const QString& raw)
{
    for (MemoryPressure pressure : {MemoryPressure::Normal, MemoryPressure::Warning, MemoryPressure::Critical}) {
        if (toRaw(pressure) == raw)
            return pressure;
    }
    return std::nullopt;
}

MemoryPressure classify(double usedRatio)
{
    if (usedRatio >= kCriticalRatio)
        return MemoryPressure::Critical;
    if (usedRatio >= kWarningRatio)
        return MemoryPressure::Warning;
    return MemoryPressure::Normal;
}

} // namespace MemoryPressures
