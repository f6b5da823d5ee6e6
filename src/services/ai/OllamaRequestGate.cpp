/*
 * Counts the requests in flight under one mutex and queues callers beyond the limit. A release
 * grants freed slots to waiters and raises the count on their behalf, so a woken waiter has
 * nothing left to claim and no newcomer can slip in between.
 */
#include "services/ai/OllamaRequestGate.h"

#include "platform/CancelToken.h"

#include <algorithm>

namespace AIClient {

OllamaRequestGate& OllamaRequestGate::shared()
{
    static OllamaRequestGate gate;
    return gate;
}

bool OllamaRequestGate::acquire(int max, const CancelToken* cancel)
{
    // Registered before the lock is taken: an already cancelled token runs it at once.
    CancelCallbackScope wakeOnCancel(cancel, [this] {
        // With the mutex held, the wake cannot fall between a waiter's check of the token and its
        // going to sleep, where it would be lost.
        std::lock_guard lock(m_mutex);
        m_wake.notify_all();
    });
    std::unique_lock lock(m_mutex);
    m_slotMax = max;
    if (cancel && cancel->isCancelled())
        return false;
    if (m_inFlight < max) {
        ++m_inFlight;
        return true;
    }
    // Lives on this thread's stack, so its pointer must leave the list before the return:
    // release() takes out granted waiters, the code below a cancelled one.
    Waiter waiter;
    m_waiters.push_back(&waiter);
    m_wake.wait(lock, [&] { return waiter.granted || (cancel && cancel->isCancelled()); });
    if (waiter.granted)
        return true; // a slot was handed over, even if a cancel came at the same time
    m_waiters.remove(&waiter);
    return false;
}

void OllamaRequestGate::release()
{
    std::lock_guard lock(m_mutex);
    m_inFlight = std::max(0, m_inFlight - 1);
    // A loop, since the limit may have grown: with one request in flight, a limit of 2 and three
    // waiters, the count drops to 0 and two waiters are granted.
    while (!m_waiters.empty() && m_inFlight < m_slotMax) {
        Waiter* next = m_waiters.front();
        m_waiters.pop_front();
        next->granted = true;
        ++m_inFlight;
    }
    // All waiters share one condition variable, so waking a single one could pick a thread that
    // was not granted.
    m_wake.notify_all();
}

int OllamaRequestGate::inFlight() const
{
    std::lock_guard lock(m_mutex);
    return m_inFlight;
}

OllamaRequestGate::Slot::Slot(OllamaRequestGate& gate, int max, const CancelToken* cancel)
    : m_gate(gate), m_held(gate.acquire(max, cancel))
{
}

OllamaRequestGate::Slot::~Slot()
{
    if (m_held)
        m_gate.release();
}

} // namespace AIClient
