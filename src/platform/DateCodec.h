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
double toUnixSeconds(const QDateTime& date);
// An invalid date for a number that is not finite or lies millions of years away.
QDateTime fromUnixSeconds(double seconds);
// "2026-12-13T18:26:06Z" (UTC, whole seconds), as the default ISO-8601 encoder writes.
QString toIso8601(const QDateTime& date);
// Accepts "Z" or an offset, with or without fractional seconds.
std::optional<QDateTime> fromIso8601(const QString& text);

} // namespace DateCodec
