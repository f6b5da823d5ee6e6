#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The CPU use of a set of processes over the last sampling interval, read from /proc.
// Linux's ps reports each process's average over its whole life, so a program that was
// busy starting stays "busy" long after; the ticks a process used between two samples
// are what it uses now. Not thread-safe: one sample at a time (any thread).
//
// Finding the counted processes means reading every process's stat file; the ones found
// are read again at each sample, and the whole of /proc only at every fifth sample, so
// that sampling every two seconds costs an idle program next to nothing on a desktop
// with hundreds of processes. A model server started meanwhile is found at the next full
// reading; one found later than it started counts from then on, not with what it used
// before.
class ProcessCpuSampler {
public:
    // One process as its stat file shows it: the start time tells a reused pid apart.
    struct Process {
        qint64 pid = 0;
        quint64 startTicks = 0;
        QString command; // lower-cased
        quint64 cpuTicks = 0; // user plus system time
    };

    // `fragments`: a process counts when its lower-cased command contains one of them.
    explicit ProcessCpuSampler(QStringList fragments, QString procRoot = QStringLiteral("/proc"));

    // The counted processes' CPU use since the previous call in percent (100 is one core);
    // 0 on the first call, which only takes the baseline. Reads the file system: blocks.
    double sample();

    // The processes under `procRoot` that `fragments` count and whose stat file reads.
    static QList<Process> readProcesses(const QString& procRoot, const QStringList& fragments);
    // The fields of one stat file ("pid (command) state ..."); the command may hold blanks
    // and parentheses, so it ends at the last ")".
    static std::optional<Process> parseStat(const QByteArray& stat);
    // The counted processes' use between two readings `seconds` apart. A process that
    // started in between (at or after `previousAtTicks`, the earlier reading's time in
    // ticks since boot) counts all its ticks; one new to `now` that started before it was
    // only found late and counts nothing yet. One that ended is gone from `now`.
    static double percentBetween(const QList<Process>& before, const QList<Process>& now, double seconds,
                                 long ticksPerSecond, const QStringList& fragments, quint64 previousAtTicks = 0);
    // Every how many samples the whole of /proc is read.
    static constexpr int kFullReadEvery = 5;

private:
    // The processes of the previous reading that still run the same counted command.
    QList<Process> rereadKnown() const;
    quint64 bootTicks() const;

    QStringList m_fragments;
    QString m_procRoot;
    long m_ticksPerSecond;
    QList<Process> m_previous;
    QElapsedTimer m_sincePrevious;
    quint64 m_previousAtTicks = 0;
    int m_samplesSinceFullRead = 0;
};
