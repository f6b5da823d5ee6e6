#include "ProcessFigures.h"

#include <QDir>
#include <QFile>
#include <unistd.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// utime + stime of a /proc stat line; the name field may hold spaces, so the fields are
// counted after its closing parenthesis.
std::int64_t statCpuNs(const QByteArray& stat)
{
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return 0;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // After the name: state(0) ppid pgrp session tty tpgid flags minflt cminflt majflt
    // cmajflt utime(11) stime(12).
    if (fields.size() < 13)
        return 0;
    const long ticks = sysconf(_SC_CLK_TCK);
    return (fields[11].toLongLong() + fields[12].toLongLong()) * (1'000'000'000LL / ticks);
}

} // namespace

namespace ProcessFigures {

std::int64_t residentBytes(qint64 pid)
{
    const QList<QByteArray> fields = readAll(QStringLiteral("/proc/%1/statm").arg(pid)).split(' ');
    return fields.size() >= 2 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

std::vector<ThreadTime> threadTimes(qint64 pid)
{
    std::vector<ThreadTime> threads;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        ThreadTime thread;
        thread.tid = tid.toInt();
        thread.name = QString::fromUtf8(readAll(tasks + QLatin1Char('/') + tid + QStringLiteral("/comm")).trimmed());
        thread.cpuNs = statCpuNs(readAll(tasks + QLatin1Char('/') + tid + QStringLiteral("/stat")));
        threads.push_back(thread);
    }
    return threads;
}

std::int64_t processCpuNs(qint64 pid)
{
    return statCpuNs(readAll(QStringLiteral("/proc/%1/stat").arg(pid)));
}

} // namespace ProcessFigures
