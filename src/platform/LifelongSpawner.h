#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include <sys/types.h>

namespace ProcessRunner {

// The thread that starts the detached children that end with the application. The
// system sends a child its parent-death signal when the thread that started it ends, and
// the work pool retires idle threads: a child started there would be killed some time
// later. This thread lives until the application ends (joined when the program exits).
class LifelongSpawner {
public:
    static LifelongSpawner& shared();

    LifelongSpawner() = default;
    LifelongSpawner(const LifelongSpawner&) = delete;
    LifelongSpawner& operator=(const LifelongSpawner&) = delete;
    ~LifelongSpawner();

    // Runs `spawn` there and waits for its result; -1 once the application is ending.
    pid_t run(std::function<pid_t()> spawn);

private:
    void serve();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::packaged_task<pid_t()>> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace ProcessRunner
