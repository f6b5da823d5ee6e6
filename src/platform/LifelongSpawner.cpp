/*
 * Callers hand over a function and block until one long-lived thread has run it, in order of
 * arrival. One mutex guards the queue, the stop flag and the thread's creation, which waits for
 * the first job.
 */
#include "platform/LifelongSpawner.h"

#include <utility>

namespace ProcessRunner {

LifelongSpawner& LifelongSpawner::shared()
{
    static LifelongSpawner spawner;
    return spawner;
}

LifelongSpawner::~LifelongSpawner()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

pid_t LifelongSpawner::run(std::function<pid_t()> spawn)
{
    std::packaged_task<pid_t()> job(std::move(spawn));
    std::future<pid_t> result = job.get_future();
    {
        const std::lock_guard lock(m_mutex);
        if (m_stopping)
            return -1;
        if (!m_thread.joinable())
            m_thread = std::thread([this] { serve(); });
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
    return result.get();
}

void LifelongSpawner::serve()
{
    while (true) {
        std::packaged_task<pid_t()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            // Tests the queue, not m_stopping: jobs accepted before the stop still run, so no
            // caller is left waiting on its future.
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Runs with the lock released, so other callers can queue meanwhile.
        job();
    }
}

} // namespace ProcessRunner
