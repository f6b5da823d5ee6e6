#include "services/resources/ProcessCpuSampler.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <ctime>
#include <unistd.h>

namespace {

// A stat line as the kernel writes it: pid, (command), state, then fields 4 to 22, with
// utime at 14, stime at 15 and starttime at 22.
QByteArray statLine(qint64 pid, const QByteArray& command, quint64 user, quint64 system, quint64 start)
{
    QByteArray line = QByteArray::number(pid) + " (" + command + ") S";
    for (int field = 4; field <= 22; ++field) {
        if (field == 14)
            line += ' ' + QByteArray::number(user);
        else if (field == 15)
            line += ' ' + QByteArray::number(system);
        else if (field == 22)
            line += ' ' + QByteArray::number(start);
        else
            line += " 0";
    }
    return line + " 0 0\n";
}

ProcessCpuSampler::Process process(qint64 pid, const QString& command, quint64 ticks, quint64 start = 1)
{
    return {.pid = pid, .startTicks = start, .command = command, .cpuTicks = ticks};
}

const QStringList kFragments{QStringLiteral("ollama"), QStringLiteral("duzive")};

// A folder standing in for /proc, with one stat file per process.
class FakeProc {
public:
    FakeProc() { EXPECT_TRUE(m_dir.isValid()); }
    QString path() const { return m_dir.path(); }
    void write(const QString& folder, const QByteArray& stat)
    {
        ASSERT_TRUE(QDir(path()).mkpath(folder));
        QFile file(path() + '/' + folder + "/stat");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(stat);
    }
    void remove(const QString& folder) { ASSERT_TRUE(QDir(path() + '/' + folder).removeRecursively()); }

private:
    QTemporaryDir m_dir;
};

// A second from now on the clock a stat file's start time counts on: ticks since boot.
quint64 bootTicksSoon()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return quint64(now.tv_sec + 1) * quint64(sysconf(_SC_CLK_TCK));
}

} // namespace

TEST(ProcessCpuSamplerTest, StatLinesAreReadUpToTheLastParenthesis)
{
    const std::optional<ProcessCpuSampler::Process> odd
        = ProcessCpuSampler::parseStat(statLine(42, "My (DUZIVE) x", 30, 12, 900));
    ASSERT_TRUE(odd.has_value());
    EXPECT_EQ(odd->pid, 42);
    EXPECT_EQ(odd->command, "my (duzive) x");
    EXPECT_EQ(odd->cpuTicks, 42u);
    EXPECT_EQ(odd->startTicks, 900u);

    for (const QByteArray& broken : {QByteArray(), QByteArray("12 ollama S 1 2 3"), QByteArray("x (ollama) S 1"),
                                     QByteArray("12 (ollama) S 0 0 0"), statLine(7, "ollama", 1, 2, 3).replace(" 3 0 0", " x 0 0")})
        EXPECT_FALSE(ProcessCpuSampler::parseStat(broken).has_value()) << broken.toStdString();
}

// Two readings two seconds apart at 100 ticks a second: 200 ticks are one whole core.
TEST(ProcessCpuSamplerTest, UseIsWhatEachCountedProcessAddedInTheInterval)
{
    const QList<ProcessCpuSampler::Process> before{process(1, "ollama", 1000), process(2, "duzive", 5000),
                                                   process(3, "bash", 10), process(4, "ollama", 300),
                                                   process(5, "ollama", 70, 50)};
    const QList<ProcessCpuSampler::Process> now{
        process(1, "ollama", 1100),   // +100 ticks
        process(2, "duzive", 5000),   // a counter that did not move
        process(3, "bash", 400),      // not the agent's
        process(6, "ollama", 40, 80), // started in the interval: all its ticks
        process(5, "ollama", 20, 90), // a reused pid: a new process
        // pid 4 ended: its last ticks are unknown and count nothing
    };
    EXPECT_DOUBLE_EQ(ProcessCpuSampler::percentBetween(before, now, 2.0, 100, kFragments), 80.0);
    EXPECT_DOUBLE_EQ(ProcessCpuSampler::percentBetween(before, before, 2.0, 100, kFragments), 0.0);
    EXPECT_DOUBLE_EQ(ProcessCpuSampler::percentBetween(before, now, 0.0, 100, kFragments), 0.0);

    // Read after tick 60: pid 6 (started at 80) and the new pid 5 (at 90) started since;
    // with the reading at tick 85, pid 6 ran before it and was found late, so only pid 5
    // counts with all its ticks.
    EXPECT_DOUBLE_EQ(ProcessCpuSampler::percentBetween(before, now, 2.0, 100, kFragments, 60), 80.0);
    EXPECT_DOUBLE_EQ(ProcessCpuSampler::percentBetween(before, now, 2.0, 100, kFragments, 85), 60.0);
}

TEST(ProcessCpuSamplerTest, ReadsTheCountedProcessFoldersAndSkipsTheRest)
{
    FakeProc proc;
    const auto write = [&](const QString& folder, const QByteArray& stat) { proc.write(folder, stat); };
    write("10", statLine(10, "ollama", 5, 5, 1));
    write("11", statLine(11, "llama-server", 1, 0, 2));
    write("self", statLine(99, "ollama", 500, 0, 3)); // a link to a process, not one
    write("12", "garbage");
    write("14", statLine(14, "bash", 7, 7, 4)); // not counted
    write("15", QByteArray(8192, 'x')); // too long for a stat line
    ASSERT_TRUE(QDir(proc.path()).mkpath("13")); // ended while read: no stat file

    QList<qint64> pids;
    for (const ProcessCpuSampler::Process& process : ProcessCpuSampler::readProcesses(proc.path(), {QStringLiteral("ollama"), QStringLiteral("llama")}))
        pids.append(process.pid);
    std::sort(pids.begin(), pids.end());
    EXPECT_EQ(pids, (QList<qint64>{10, 11}));

    // The first sample only takes the baseline; the next reports what was added since.
    ProcessCpuSampler sampler(kFragments, proc.path());
    EXPECT_EQ(sampler.sample(), 0);
    write("10", statLine(10, "ollama", 5, 5, 1));
    EXPECT_EQ(sampler.sample(), 0);
}

TEST(ProcessCpuSamplerTest, TheKnownProcessesAreReadAtEverySampleAndAllOfProcAtEveryFifth)
{
    FakeProc proc;
    const quint64 longAgo = 1;
    proc.write("10", statLine(10, "ollama", 100, 0, longAgo));
    proc.write("11", statLine(11, "ollama", 100, 0, longAgo));
    ProcessCpuSampler sampler(kFragments, proc.path());
    EXPECT_EQ(sampler.sample(), 0); // a full reading: the baseline

    // A known server's new ticks count at once; one that ended is gone, and its pid taken
    // by another program is not counted.
    proc.write("10", statLine(10, "ollama", 150, 0, longAgo));
    proc.write("11", statLine(11, "bash", 900, 0, bootTicksSoon()));
    // Servers that appear now are not looked for before the next full reading.
    proc.write("20", statLine(20, "ollama", 400, 0, longAgo));
    EXPECT_GT(sampler.sample(), 0);
    proc.remove("11");
    for (int sample = 2; sample < ProcessCpuSampler::kFullReadEvery; ++sample) {
        proc.write("20", statLine(20, "ollama", 400 + 100 * sample, 0, longAgo));
        EXPECT_EQ(sampler.sample(), 0) << sample;
    }

    // The full reading finds pid 20; it ran long before the last reading, so what it used
    // until now is its baseline. A server started since counts all its ticks.
    EXPECT_EQ(sampler.sample(), 0);
    proc.write("20", statLine(20, "ollama", 2000, 0, longAgo));
    EXPECT_GT(sampler.sample(), 0);
    for (int sample = 2; sample < ProcessCpuSampler::kFullReadEvery; ++sample)
        EXPECT_EQ(sampler.sample(), 0) << sample;
    proc.write("21", statLine(21, "ollama", 30, 0, bootTicksSoon()));
    EXPECT_GT(sampler.sample(), 0);
}
