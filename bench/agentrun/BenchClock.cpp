/*
 * Reads CPU time, wall time and resident memory from the system. Until markMainThread() has stored
 * its thread's clock, mainThreadCpuNs() measures whichever thread calls it.
 */
#include "BenchClock.h"

#include <cstdio>
#include <ctime>
#include <pthread.h>
#include <unistd.h>

namespace {

pthread_t g_mainThread;
clockid_t g_mainClock = CLOCK_THREAD_CPUTIME_ID;

std::int64_t nsOf(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

} // namespace

namespace BenchClock {

// Writes plain globals without a lock, so it must run before other threads read them.
void markMainThread()
{
    g_mainThread = pthread_self();
    pthread_getcpuclockid(g_mainThread, &g_mainClock);
}

std::int64_t mainThreadCpuNs()
{
    return nsOf(g_mainClock);
}

std::int64_t thisThreadCpuNs()
{
    return nsOf(CLOCK_THREAD_CPUTIME_ID);
}

std::int64_t residentBytes()
{
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return 0;
    long size = 0;
    long resident = 0;
    const int read = std::fscanf(statm, "%ld %ld", &size, &resident);
    std::fclose(statm);
    // The second field counts pages: 2,560 pages of 4,096 bytes give 10,485,760.
    return read == 2 ? std::int64_t(resident) * sysconf(_SC_PAGESIZE) : 0;
}

std::int64_t monotonicNs()
{
    return nsOf(CLOCK_MONOTONIC);
}

} // namespace BenchClock
