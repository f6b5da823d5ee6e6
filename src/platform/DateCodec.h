#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// The date forms of stored files: seconds since 1 January 2001 (the default), seconds
// since 1970, and ISO-8601 text.
namespace DateCodec {

inline constexpr qint64 kReferenceDateOffset = 978307200; // 2001-01-01 in Unix seconds

double toReferenceSeconds(const QDateTime& date);
QDateTime fromReferenceSeconds(double seconds);

// A stored number of seconds since 2001 and the date it reads as. `exact` keeps the
// number itself when writing that date back would give a different number (one outside
// the dates QDateTime holds, which reads as an invalid date, or one finer than a
// millisecond), so that loading and saving a file never changes what it holds.
struct StoredReferenceSeconds {
    QDateTime date;
    std::optional<double> exact;
};
StoredReferenceSeconds readReferenceSeconds(double seconds);
// The number to store for `date`: `exact` while `date` is still the date read from it.
double writeReferenceSeconds(const QDateTime& date, const std::optional<double>& exact);
double toUnixSeconds(const QDateTime& date);
// An invalid date for a number that is not finite or lies millions of years away.
QDateTime fromUnixSeconds(double seconds);
// "2026-12-13T18:26:06Z" (UTC, whole seconds), as the default ISO-8601 encoder writes.
QString toIso8601(const QDateTime& date);
// Accepts "Z" or an offset, with or without fractional seconds.
std::optional<QDateTime> fromIso8601(const QString& text);

} // namespace DateCodec
