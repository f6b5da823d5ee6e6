#pragma once

#include <QList>
#include <QString>
#include <optional>

// Read-only queries of the system's process table (Linux /proc): who is whose child, and
// whose command line names a program. Each query is one pass over /proc, so it costs the
// same however many processes match. Processes that end during a query are skipped.
namespace ProcessTable {

// The running (not yet reaped) direct children of `pid`, lowest id first.
QList<qint64> childPids(qint64 pid);
// The parent of `pid`; none when the process does not exist.
std::optional<qint64> parentPid(qint64 pid);
// Every process whose command line (its arguments joined by spaces) contains `fragment`
// in any letter case, lowest id first.
QList<qint64> pidsWhoseCommandContains(const QString& fragment);
// The process exists and has not ended (a zombie waiting to be reaped has ended).
bool isRunning(qint64 pid);
// The command line of `pid`, its arguments joined by spaces; empty when unknown.
QString commandLine(qint64 pid);

} // namespace ProcessTable
