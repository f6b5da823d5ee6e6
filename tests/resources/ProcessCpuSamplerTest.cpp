#include "services/resources/ProcessCpuSampler.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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
}

TEST(ProcessCpuSamplerTest, ReadsTheCountedProcessFoldersAndSkipsTheRest)
{
    QTemporaryDir proc;
    ASSERT_TRUE(proc.isValid());
    const auto write = [&](const QString& folder, const QByteArray& stat) {
        ASSERT_TRUE(QDir(proc.path()).mkpath(folder));
        QFile file(proc.path() + '/' + folder + "/stat");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(stat);
    };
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
