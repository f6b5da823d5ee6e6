/*
 * Answers questions about processes by reading /proc afresh on every call, with nothing cached.
 * The list queries first take a sorted snapshot of the ids and then read one file per id, so a
 * process can end between the two steps. Its read then gives no bytes, which turn into no stat or
 * an empty command line. An answer may already be out of date when the caller acts on it.
 */
#include "platform/ProcessTable.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace {

// What /proc/<pid>/stat says of a process: its state letter and its parent.
struct ProcessTableStat {
    char state = '?';
    qint64 parent = 0;
};

QByteArray procTableRead(qint64 pid, const char* entry)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(entry)));
    // A process that is gone and an entry that may not be read both end here, and look the same as
    // an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

std::optional<ProcessTableStat> procTableStat(qint64 pid)
{
    const QByteArray text = procTableRead(pid, "stat");
    // The command name sits in parentheses and may itself hold blanks or parentheses:
    // the fields after it start behind the last ')'.
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    // For "42 (a) b) S 7 1" this splits "S 7 1": field 0 is the state S, field 1 the parent 7.
    const QList<QByteArray> fields = text.mid(close + 1).simplified().split(' ');
    if (fields.size() < 2 || fields[0].isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 parent = fields[1].toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return ProcessTableStat{fields[0].at(0), parent};
}

bool procTableEnded(char state)
{
    return state == 'Z' || state == 'X' || state == 'x';
}

QList<qint64> procTableAllPids()
{
    QList<qint64> pids;
    const QStringList names = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        bool ok = false;
        const qint64 pid = name.toLongLong(&ok);
        // Entries such as "self" or "sys" fail the conversion and drop out.
        if (ok && pid > 0)
            pids.append(pid);
    }
    // The directory listing is ordered as text, with 10 before 9.
    std::sort(pids.begin(), pids.end());
    return pids;
}

} // namespace

QList<qint64> ProcessTable::childPids(qint64 pid)
{
    QList<qint64> children;
    for (qint64 candidate : procTableAllPids()) {
        const std::optional<ProcessTableStat> stat = procTableStat(candidate);
        // A zombie still names its parent until it is reaped, so the parent alone does not decide.
        if (stat && stat->parent == pid && !procTableEnded(stat->state))
            children.append(candidate);
    }
    return children;
}

std::optional<qint64> ProcessTable::parentPid(qint64 pid)
{
    const std::optional<ProcessTableStat> stat = procTableStat(pid);
    if (!stat)
        return std::nullopt;
    return stat->parent;
}

QString ProcessTable::commandLine(qint64 pid)
{
    QByteArray raw = procTableRead(pid, "cmdline");
    // Each argument ends in a NUL: "ls\0-l\0" loses the last one here and then becomes "ls -l",
    // without a trailing blank.
    while (raw.endsWith('\0'))
        raw.chop(1);
    raw.replace('\0', ' ');
    return QString::fromUtf8(raw);
}

QList<qint64> ProcessTable::pidsWhoseCommandContains(const QString& fragment)
{
    QList<qint64> matches;
    for (qint64 candidate : procTableAllPids()) {
        if (commandLine(candidate).contains(fragment, Qt::CaseInsensitive))
            matches.append(candidate);
    }
    return matches;
}

bool ProcessTable::isRunning(qint64 pid)
{
    const std::optional<ProcessTableStat> stat = procTableStat(pid);
    return stat && !procTableEnded(stat->state);
}
