#pragma once

#include <QString>
#include <optional>

// Memory and CPU load read from /proc.
namespace SystemLoad {

struct MemoryInfo {
    qint64 totalBytes = 0;
    qint64 availableBytes = 0;
    // 0...1: the share of memory in use ((total - available) / total).
    double usedFraction() const;
};

struct CpuTimes {
    quint64 idle = 0;
    quint64 total = 0;
};

std::optional<MemoryInfo> memory();
// The same from another file in the /proc/meminfo format (a fixture, a container's view).
std::optional<MemoryInfo> memoryFrom(const QString& meminfoPath);
// Parses a /proc/meminfo text (exposed for tests).
std::optional<MemoryInfo> parseMeminfo(const QString& text);
// The processor cores online now, at least 1.
int activeProcessorCount();
std::optional<CpuTimes> cpuTimes();
std::optional<CpuTimes> parseStat(const QString& text);
// Busy share between two samples, 0...1.
double cpuBusyFraction(const CpuTimes& earlier, const CpuTimes& later);

} // namespace SystemLoad
