#pragma once

#include <mutex>
#include <utility>

// A start-up hook that worker threads call: the wiring (or a test) sets it, and each
// caller takes a copy under the lock, so a call never races a replacement and runs
// without holding the lock.
template <typename T>
class HookSlot {
public:
    void set(T value)
    {
        std::lock_guard lock(m_mutex);
        m_value = std::move(value);
    }

    T get() const
    {
        std::lock_guard lock(m_mutex);
        return m_value;
    }

private:
    mutable std::mutex m_mutex;
    T m_value{};
};
