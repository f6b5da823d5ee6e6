#pragma once

#include <cstdint>

// The clocks the agent-run benchmark reads: the main thread's CPU time (readable from
// any thread, so a sample taken on a server thread costs the main thread nothing), the
// resident set and a monotonic wall clock shared by parent and child processes.
namespace BenchClock {

// Remembers the calling thread as the main thread; call first thing in main().
void markMainThread();
// CPU nanoseconds the main thread has used so far.
std::int64_t mainThreadCpuNs();
// CPU nanoseconds the calling thread has used so far.
std::int64_t thisThreadCpuNs();
// Resident bytes of this process (/proc/self/statm).
std::int64_t residentBytes();
// CLOCK_MONOTONIC in nanoseconds: the same clock in every process of the machine.
std::int64_t monotonicNs();

} // namespace BenchClock
