/*
 * Converts dates to and from stored seconds and ISO text. The 2001-based functions shift the Unix
 * ones by a fixed offset, so rounding to milliseconds and the range check happen in one place.
 */
#include "platform/DateCodec.h"

#include <cmath>

namespace DateCodec {

double toReferenceSeconds(const QDateTime& date)
{
    return toUnixSeconds(date) - double(kReferenceDateOffset);
}

QDateTime fromReferenceSeconds(double seconds)
{
    return fromUnixSeconds(seconds + double(kReferenceDateOffset));
}

StoredReferenceSeconds readReferenceSeconds(double seconds)
{
    StoredReferenceSeconds read{fromReferenceSeconds(seconds), std::nullopt};
    // For example, 0.0004 rounds to the millisecond at 0.0, which differs, so 0.0004 is kept in
    // exact.
    if (!read.date.isValid() || toReferenceSeconds(read.date) != seconds)
        read.exact = seconds;
    return read;
}

double writeReferenceSeconds(const QDateTime& date, const std::optional<double>& exact)
{
    // A changed date no longer matches what exact reads as, so the new date is stored.
    if (exact && date == fromReferenceSeconds(*exact))
        return *exact;
    return toReferenceSeconds(date);
}

double toUnixSeconds(const QDateTime& date)
{
    return double(date.toMSecsSinceEpoch()) / 1000.0;
}

QDateTime fromUnixSeconds(double seconds)
{
    // A number read from a damaged file must not reach llround's undefined range.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e14)
        return {};
    // At the 1e14 limit this gives 1e17 milliseconds, which fits qint64.
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)), Qt::UTC);
}

QString toIso8601(const QDateTime& date)
{
    return date.toUTC().toString(Qt::ISODate);
}

std::optional<QDateTime> fromIso8601(const QString& text)
{
    QDateTime parsed = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text.trimmed(), Qt::ISODate);
    if (!parsed.isValid())
        return std::nullopt;
    // Text without an offset was parsed as local time and is shifted here.
    return parsed.toUTC();
}

} // namespace DateCodec
