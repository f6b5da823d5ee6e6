/*
 * Times queued calls to the main thread from a second thread, one at a time. The atomics carry the
 * running flag and the longest wait between the two threads, and the destructor also stops the
 * probe.
 */
#include "StallProbe.h"

#include "BenchClock.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <chrono>
#include <memory>

StallProbe::~StallProbe()
{
    stop();
}

void StallProbe::start()
{
    if (m_running.exchange(true))
        return;
    m_longest = 0;
    m_thread = std::thread([this] {
        while (m_running) {
            // Shared ownership, because the queued call may still run after stop() has ended this
            // loop.
            auto ran = std::make_shared<std::atomic<bool>>(false);
            const std::int64_t posted = BenchClock::monotonicNs();
            QMetaObject::invokeMethod(qApp, [ran] { *ran = true; }, Qt::QueuedConnection);
            while (!*ran && m_running)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            const std::int64_t waited = BenchClock::monotonicNs() - posted;
            if (*ran && waited > m_longest)
                m_longest = waited;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
}

std::int64_t StallProbe::stop()
{
    m_running = false;
    if (m_thread.joinable())
        m_thread.join();
    return m_longest;
}
