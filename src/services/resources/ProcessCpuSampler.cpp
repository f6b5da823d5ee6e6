#include "services/resources/ProcessCpuSampler.h"

#include <QFile>
#include <algorithm>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// One stat line is short; a larger file is no stat file.
constexpr qint64 kStatLimit = 4096;

bool counted(const QString& command, const QStringList& fragments)
{
    return std::any_of(fragments.begin(), fragments.end(),
                       [&](const QString& fragment) { return command.contains(fragment); });
}

// One stat file into `buffer`: its size, or 0 when it cannot be read (a process that
// ended while it was read simply has no stat file any more) or is too long to be one.
qsizetype readStat(const QByteArray& path, char (&buffer)[kStatLimit + 1])
{
    const int file = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file < 0)
        return 0;
    const ssize_t size = ::read(file, buffer, sizeof buffer);
    ::close(file);
    return size <= 0 || size > kStatLimit ? 0 : qsizetype(size);
}

} // namespace

ProcessCpuSampler::ProcessCpuSampler(QStringList fragments, QString procRoot)
    : m_fragments(std::move(fragments)), m_procRoot(std::move(procRoot)), m_ticksPerSecond(sysconf(_SC_CLK_TCK))
{
}

double ProcessCpuSampler::sample()
{
    const bool fullRead = m_samplesSinceFullRead == 0;
    m_samplesSinceFullRead = (m_samplesSinceFullRead + 1) % kFullReadEvery;
    QList<Process> now = fullRead ? readProcesses(m_procRoot, m_fragments) : rereadKnown();
    const bool first = !m_sincePrevious.isValid();
    const double seconds = first ? 0 : double(m_sincePrevious.nsecsElapsed()) / 1e9;
    m_sincePrevious.start();
    const double percent
        = first ? 0 : percentBetween(m_previous, now, seconds, m_ticksPerSecond, m_fragments, m_previousAtTicks);
    m_previousAtTicks = bootTicks();
    m_previous = std::move(now);
    return percent;
}

QList<ProcessCpuSampler::Process> ProcessCpuSampler::rereadKnown() const
{
    QList<Process> processes;
    const QByteArray root = QFile::encodeName(m_procRoot);
    char buffer[kStatLimit + 1];
    for (const Process& known : m_previous) {
        const qsizetype size = readStat(root + '/' + QByteArray::number(known.pid) + "/stat", buffer);
        // A pid taken over by another program is that program's, counted or not.
        std::optional<Process> process = size ? parseStat(QByteArray::fromRawData(buffer, size)) : std::nullopt;
        if (process && counted(process->command, m_fragments))
            processes.append(std::move(*process));
    }
    return processes;
}

quint64 ProcessCpuSampler::bootTicks() const
{
    // The clock a stat file's start time counts on: ticks since boot, suspend included.
    timespec now{};
    if (::clock_gettime(CLOCK_BOOTTIME, &now) != 0 || m_ticksPerSecond <= 0)
        return 0;
    const auto perSecond = quint64(m_ticksPerSecond);
    return quint64(now.tv_sec) * perSecond + quint64(now.tv_nsec) * perSecond / 1'000'000'000ULL;
}

QList<ProcessCpuSampler::Process> ProcessCpuSampler::readProcesses(const QString& procRoot,
                                                                    const QStringList& fragments)
{
    // This runs every few seconds for the life of the program, over every process of the
    // machine: plain system calls and one stack buffer, and only the counted processes
    // parsed past their command, keep an idle program idle.
    QList<Process> processes;
    const QByteArray root = QFile::encodeName(procRoot);
    DIR* const folder = ::opendir(root.constData());
    if (!folder)
        return processes;
    char buffer[kStatLimit + 1];
    while (const dirent* entry = ::readdir(folder)) {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9')
            continue;
        const qsizetype size = readStat(root + '/' + entry->d_name + "/stat", buffer);
        if (size == 0)
            continue;
        const QByteArray stat = QByteArray::fromRawData(buffer, size);
        const qsizetype open = stat.indexOf('(');
        const qsizetype close = stat.lastIndexOf(')');
        if (open <= 0 || close < open
            || !counted(QString::fromUtf8(stat.mid(open + 1, close - open - 1)).toLower(), fragments))
            continue;
        if (std::optional<Process> process = parseStat(stat))
            processes.append(std::move(*process));
    }
    ::closedir(folder);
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
                                         long ticksPerSecond, const QStringList& fragments, quint64 previousAtTicks)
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
        const bool same = then && then->startTicks == process.startTicks && then->cpuTicks <= process.cpuTicks;
        if (same)
            ticks += process.cpuTicks - then->cpuTicks;
        else if (process.startTicks >= previousAtTicks)
            ticks += process.cpuTicks; // started since the last reading (a reused pid too): all its ticks are new
        // else: running before the last reading but found only now; its ticks so far are
        // its baseline
    }
    return double(ticks) / double(ticksPerSecond) / seconds * 100.0;
}
