#pragma once

#include <QString>
#include <cstdint>
#include <vector>

// What /proc says about another process: its resident set and the CPU time of its
// threads. The benchmark reads the shipped program from outside, as it runs for a user.
namespace ProcessFigures {

struct ThreadTime {
    int tid = 0;
    QString name;
    std::int64_t cpuNs = 0;
};

std::int64_t residentBytes(qint64 pid);
// User plus system time of each thread of `pid` now.
std::vector<ThreadTime> threadTimes(qint64 pid);
// User plus system time of the whole process: its threads, those that ended included.
std::int64_t processCpuNs(qint64 pid);

} // namespace ProcessFigures
