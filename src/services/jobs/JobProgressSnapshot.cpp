#include "services/jobs/JobProgressSnapshot.h"

#include <cmath>

QString JobProgressSnapshot::percentText() const
{
    const double percent = std::isfinite(fraction) ? std::round(fraction * 100.0) : 0.0;
    return QString::number(qint64(percent)) + QLatin1Char('%');
}
