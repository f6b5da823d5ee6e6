#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

struct StudioLogEntry {
    QUuid id;
    QString level;
    QString message;
    QDateTime date;

    bool operator==(const StudioLogEntry&) const = default;
};

// The process-wide in-memory log: newest first, at most 500 entries, no file. Any
// thread may write or read. "ERROR" lines are echoed to standard error. Messages are
// kept with their secrets masked (SecretRedactor).
namespace StudioLog {

inline constexpr int kMaxEntries = 500;

void info(const QString& message);
void warn(const QString& message);
void error(const QString& message);
// The one operation behind the three above; any level text is accepted, and only the
// exact level "ERROR" is echoed.
void append(const QString& level, const QString& message);

// Up to `limit` entries, "[LEVEL] message" per line: the last `limit` of the
// newest-first list, in that order.
QString recentText(int limit);
// A copy of the entries, newest first.
QList<StudioLogEntry> entries();
// Empties the log.
void clear();

} // namespace StudioLog
