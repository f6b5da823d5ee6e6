#include "services/resources/ProcessCpuSampler.h"

#include "platform/BoundedFile.h"

#include <QDir>
#include <algorithm>
#include <unistd.h>

namespace {

// One stat line is short; a larger file is no stat file.
constexpr qint64 kStatLimit = 4096;

bool counted(const QString& command, const QStringList& fragments)
{
    return std::any_of(fragments.begin(), fragments.end(),
                       [&](const QString& fragment) { return command.contains(fragment); });
}

} // namespace

ProcessCpuSampler::ProcessCpuSampler(QStringList fragments, QString procRoot)
    : m_fragments(std::move(fragments)), m_procRoot(std::move(procRoot)), m_ticksPerSecond(sysconf(_SC_CLK_TCK))
{
}

double ProcessCpuSampler::sample()
{
    QList<Process> now = readProcesses(m_procRoot);
    const bool first = !m_sincePrevious.isValid();
    const double seconds = first ? 0 : double(m_sincePrevious.nsecsElapsed()) / 1e9;
    m_sincePrevious.start();
    const double percent = first ? 0 : percentBetween(m_previous, now, seconds, m_ticksPerSecond, m_fragments);
    m_previous = std::move(now);
    return percent;
}

QList<ProcessCpuSampler::Process> ProcessCpuSampler::readProcesses(const QString& procRoot)
{
    QList<Process> processes;
    const QStringList entries = QDir(procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        // A process that ends while it is read simply has no stat file any more.
        const std::optional<QByteArray> stat = BoundedFile::read(procRoot + QLatin1Char('/') + entry
                                                                     + QStringLiteral("/stat"),
                                                                 kStatLimit);
        if (!stat)
            continue;
        if (std::optional<Process> process = parseStat(*stat))
            processes.append(std::move(*process));
    }
    return processes;
}

std::optional<ProcessCpuSampler::Process> ProcessCpuSampler::parseStat(const QByteArray& stat)
{
    const qsizetype open = stat.indexOf('(');
    const qsizetype close = stat.lastIndexOf(')');
    if (open <= 0 || close < open)
        return std::nullopt;
    bool ok = false;
    Process process;
    process.pid = stat.left(open).trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    process.command = QString::fromUtf8(stat.mid(open + 1, close - open - 1)).toLower();
    // After the command: state (field 3), ... utime (14), stime (15), ... starttime (22).
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    constexpr qsizetype kUtime = 14 - 3, kStime = 15 - 3, kStartTime = 22 - 3;
    if (fields.size() <= kStartTime)
        return std::nullopt;
    bool userOk = false, systemOk = false, startOk = false;
    process.cpuTicks = fields[kUtime].toULongLong(&userOk) + fields[kStime].toULongLong(&systemOk);
    process.startTicks = fields[kStartTime].toULongLong(&startOk);
    if (!userOk || !systemOk || !startOk)
        return std::nullopt;
    return process;
}

double ProcessCpuSampler::percentBetween(const QList<Process>& before, const QList<Process>& now, double seconds,
                                         long ticksPerSecond, const QStringList& fragments)
{
    if (seconds <= 0 || ticksPerSecond <= 0)
        return 0;
    QHash<qint64, const Process*> earlier;
    for (const Process& process : before)
        earlier.insert(process.pid, &process);
    quint64 ticks = 0;
    for (const Process& process : now) {
        if (!counted(process.command, fragments))
            continue;
        const Process* const then = earlier.value(process.pid);
        // A process new since the last reading (or a reused pid) used all its ticks since.
        const bool same = then && then->startTicks == process.startTicks && then->cpuTicks <= process.cpuTicks;
        ticks += same ? process.cpuTicks - then->cpuTicks : process.cpuTicks;
    }
    return double(ticks) / double(ticksPerSecond) / seconds * 100.0;
}
