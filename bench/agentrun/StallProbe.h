#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

// The longest time the main thread held its event loop: a probe thread posts a small
// call to the main thread, waits until it ran, and keeps the longest wait. Measures from
// start() to stop(), anew at each start(); the main thread must run its event loop in
// between.
class StallProbe {
public:
    StallProbe() = default;
    ~StallProbe();
    StallProbe(const StallProbe&) = delete;
    StallProbe& operator=(const StallProbe&) = delete;

    void start();
    // Stops the probe and returns the longest wait in nanoseconds.
    std::int64_t stop();

private:
    std::atomic<bool> m_running{false};
    std::atomic<std::int64_t> m_longest{0};
    std::thread m_thread;
};
