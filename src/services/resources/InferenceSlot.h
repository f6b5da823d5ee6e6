#pragma once

#include <QPointer>

class ResourceThrottleMonitor;

// One held inference slot, given back when the holder goes away, so that a run that
// ends by an error, a cancel or an exception still frees its slot. Move-only.
class InferenceSlot {
public:
    InferenceSlot() = default;
    explicit InferenceSlot(ResourceThrottleMonitor* monitor);
    ~InferenceSlot();
    InferenceSlot(InferenceSlot&& other) noexcept;
    InferenceSlot& operator=(InferenceSlot&& other) noexcept;
    InferenceSlot(const InferenceSlot&) = delete;
    InferenceSlot& operator=(const InferenceSlot&) = delete;

    bool held() const { return !m_monitor.isNull(); }
    // Gives the slot back now; later calls do nothing.
    void release();

private:
    QPointer<ResourceThrottleMonitor> m_monitor;
};
