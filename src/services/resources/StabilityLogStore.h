#pragma once

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>

// A short history of memory-stability events in "stability-log.json" in the
// application-support folder, newest first, at most 80 entries, so that recent trouble
// can steer heavy requests to a remote host while this machine is calm. No state in
// memory: every call reads or rewrites the file. Any thread; writes are serialised.
namespace StabilityLogStore {

inline constexpr int kMaxEntries = 80;
inline constexpr int kRecentWindow = 12;

struct Entry {
    QString kind;           // snake case: "memory_critical", "offload_hint", ...
    QString detail;         // a prompt prefix, a status sentence or command output
    QString memoryPressure; // "normal", "warning" or "critical"
    QDateTime recordedAt;

    bool operator==(const Entry&) const = default;
};

QString filePath();

// The entries on disk; empty when the file is missing, unreadable or any entry fails to
// decode.
QList<Entry> load();

// Inserts a new entry first (the detail with its secrets masked) and keeps the newest
// 80. Writes the file, so it belongs on a worker thread; a failure loses the entry.
void record(const QString& kind, const QString& detail, const QString& memoryPressure);

// record() of each entry in order, on the work pool, for callers on the main thread.
struct PendingEntry {
    QString kind;
    QString detail;
    QString memoryPressure;
};
QFuture<void> recordLater(const QList<PendingEntry>& entries);

// True when the user consented to offload; else, for a request naming deploy, website,
// research, army, full app or image, when at least 2 of the 12 newest entries were
// recorded under warning or critical pressure.
bool shouldPreferRemoteOffload(const QString& request);

// The compact file form: keys in field order, dates as seconds since 1 January 2001.
QByteArray encode(const QList<Entry>& entries);

} // namespace StabilityLogStore
