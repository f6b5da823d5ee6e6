#include "services/jobs/JobProgressSnapshot.h"

#include <cmath>

QString JobProgressSnapshot::percentText() const
{
    return percentOf(fraction).value_or(QStringLiteral("0%"));
}

std::optional<QString> JobProgressSnapshot::percentOf(double fraction)
{
    const double percent = std::round(fraction * 100.0);
    // 2^63 is exact as a double; every double below it (and at or above -2^63) converts.
    constexpr double kLimit = 9223372036854775808.0;
    if (!std::isfinite(percent) || percent >= kLimit || percent < -kLimit)
        return std::nullopt;
    return QString::number(qint64(percent)) + QLatin1Char('%');
}
