#include "support/ProcessGroupProbe.h"

#include <QDir>
#include <QFile>

namespace {

// The fields of /proc/<pid>/stat after the name, from the state on; empty once gone.
QList<QByteArray> statFields(const QString& pid)
{
    QFile stat(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    // "pid (name) state ppid pgrp ...": the name may hold spaces and parentheses.
    return line.mid(line.lastIndexOf(')') + 2).split(' ');
}

// Ended processes waiting for a parent to collect them do not count.
bool isLive(const QList<QByteArray>& fields)
{
    return !fields.isEmpty() && fields.at(0) != "Z" && fields.at(0) != "X";
}

QStringList processIds()
{
    return QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

} // namespace

bool processGroupHasLiveMember(qint64 group)
{
    for (const QString& pid : processIds()) {
        const QList<QByteArray> fields = statFields(pid);
        if (fields.size() > 2 && fields.at(2).toLongLong() == group && isLive(fields))
            return true;
    }
    return false;
}

bool processWithEnvironmentLives(const QByteArray& entry)
{
    for (const QString& pid : processIds()) {
        QFile environment(QStringLiteral("/proc/") + pid + QStringLiteral("/environ"));
        if (environment.open(QIODevice::ReadOnly) && environment.readAll().split('\0').contains(entry)
            && isLive(statFields(pid)))
            return true;
    }
    return false;
}
