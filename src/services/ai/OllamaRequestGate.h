#pragma once

#include <condition_variable>
#include <list>
#include <mutex>

class CancelToken;

namespace AIClient {

// Limits the Ollama requests in flight across the process: one at a time to the
// local-network host, two elsewhere. The gate is one for all endpoints; each acquire
// sets the limit that the next release applies. Waiters are served first come, first
// served, and a freed slot is handed straight to the first waiter.
class OllamaRequestGate {
public:
    static OllamaRequestGate& shared();

    OllamaRequestGate() = default;
    OllamaRequestGate(const OllamaRequestGate&) = delete;
    OllamaRequestGate& operator=(const OllamaRequestGate&) = delete;

    // Blocks until the caller holds a slot. False, holding nothing, when `cancel` ended
    // the wait.
    bool acquire(int max, const CancelToken* cancel = nullptr);
    void release();

    int inFlight() const;

    // Holds one slot for a scope, so that every path gives it back.
    class Slot {
    public:
        Slot(OllamaRequestGate& gate, int max, const CancelToken* cancel = nullptr);
        ~Slot();
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;
        bool held() const { return m_held; }

    private:
        OllamaRequestGate& m_gate;
        bool m_held;
    };

private:
    struct Waiter {
        bool granted = false;
    };

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_inFlight = 0;
    int m_slotMax = 1;
    std::list<Waiter*> m_waiters;
};

} // namespace AIClient
