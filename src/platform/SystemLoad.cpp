/*
 * Turns the text of /proc files into memory and CPU figures. Reading and parsing are kept apart:
 * memory() and cpuTimes() read a file and pass its text to a parser that touches no file. A file
 * that cannot be read becomes an empty text, which the parsers answer with nothing. The CPU
 * counters are running sums, so a load figure takes two samples and cpuBusyFraction() on the pair.
 */
#include "platform/SystemLoad.h"

#include <QFile>
#include <QHash>
#include <QStringList>
#include <algorithm>
#include <unistd.h>

namespace {

QString readProcFile(const QString& path)
{
    // /proc files report a size of 0, so read until the end rather than by size.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

namespace SystemLoad {

double MemoryInfo::usedFraction() const
{
    // A default MemoryInfo has a total of 0, which must not reach the division. With 16 GB in
    // total and 4 GB available the result is 0.75.
    if (totalBytes <= 0)
        return 0;
    return std::clamp(double(totalBytes - availableBytes) / double(totalBytes), 0.0, 1.0);
}

std::optional<MemoryInfo> parseMeminfo(const QString& text)
{
    // Lines like "MemAvailable:    8123456 kB".
    QHash<QString, qint64> kilobytes;
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            continue;
        const QStringList fields = line.mid(colon + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool ok = false;
        // The first field is the number and the unit after it is ignored. A line without a number
        // is not stored, so the lookups below see it as missing.
        const qint64 value = fields.isEmpty() ? 0 : fields.first().toLongLong(&ok);
        if (ok)
            kilobytes.insert(line.left(colon).trimmed(), value);
    }
    const qint64 total = kilobytes.value(QStringLiteral("MemTotal"), -1);
    if (total <= 0)
        return std::nullopt;
    qint64 available = kilobytes.value(QStringLiteral("MemAvailable"), -1);
    if (available < 0) {
        // Kernels before 3.14 have no MemAvailable: estimate it the old way.
        const qint64 free = kilobytes.value(QStringLiteral("MemFree"), -1);
        if (free < 0)
            return std::nullopt;
        // A missing Buffers or Cached counts as 0. MemFree 1000, Buffers 200 and Cached 3000 give
        // 4200 kB.
        available = free + kilobytes.value(QStringLiteral("Buffers")) + kilobytes.value(QStringLiteral("Cached"));
    }
    MemoryInfo info;
    info.totalBytes = total * 1024;
    // The estimate is a sum and might exceed the total, so it is capped before kB become bytes.
    info.availableBytes = std::min(available, total) * 1024;
    return info;
}

std::optional<MemoryInfo> memory()
{
    return memoryFrom(QStringLiteral("/proc/meminfo"));
}

std::optional<MemoryInfo> memoryFrom(const QString& meminfoPath)
{
    return parseMeminfo(readProcFile(meminfoPath));
}

int activeProcessorCount()
{
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf gives -1 on failure, which becomes 1, so callers can divide by the count.
    return online > 0 ? int(online) : 1;
}

std::optional<CpuTimes> parseStat(const QString& text)
{
    // The first line sums all CPUs: "cpu  user nice system idle iowait irq softirq steal
    // guest guest_nice". Guest time is already part of user time, so it is not added.
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The per-core lines start with "cpu0", "cpu1" and so on, so only the summary line
        // matches.
        if (fields.isEmpty() || fields.first() != QLatin1String("cpu"))
            continue;
        if (fields.size() < 5)
            return std::nullopt;
        CpuTimes times;
        // Fields 1 to 8 are user to steal; stopping at 9 leaves out the guest fields. "cpu 10 0 5
        // 80 5" gives a total of 100 and an idle of 85.
        for (qsizetype i = 1; i < std::min<qsizetype>(fields.size(), 9); ++i) {
            bool ok = false;
            const quint64 value = fields[i].toULongLong(&ok);
            if (!ok)
                return std::nullopt;
            times.total += value;
            if (i == 4 || i == 5) // idle, iowait
                times.idle += value;
        }
        return times;
    }
    return std::nullopt;
}

std::optional<CpuTimes> cpuTimes()
{
    return parseStat(readProcFile(QStringLiteral("/proc/stat")));
}

double cpuBusyFraction(const CpuTimes& earlier, const CpuTimes& later)
{
    // The counters are unsigned, so a sample that went backwards would wrap to a huge difference.
    // Two equal samples would divide by 0.
    if (later.total <= earlier.total || later.idle < earlier.idle)
        return 0;
    const double total = double(later.total - earlier.total);
    const double idle = double(later.idle - earlier.idle);
    // From total 1000, idle 800 to total 1200, idle 900, 100 of 200 ticks were idle: 0.5.
    return std::clamp((total - idle) / total, 0.0, 1.0);
}

} // namespace SystemLoad
