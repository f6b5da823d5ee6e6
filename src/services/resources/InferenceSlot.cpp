#include "services/resources/InferenceSlot.h"

#include "services/resources/ResourceThrottleMonitor.h"

InferenceSlot::InferenceSlot(ResourceThrottleMonitor* monitor) : m_monitor(monitor) {}

InferenceSlot::~InferenceSlot()
{
    release();
}

InferenceSlot::InferenceSlot(InferenceSlot&& other) noexcept : m_monitor(std::exchange(other.m_monitor, nullptr)) {}

InferenceSlot& InferenceSlot::operator=(InferenceSlot&& other) noexcept
{
    if (this != &other) {
        release();
        m_monitor = std::exchange(other.m_monitor, nullptr);
    }
    return *this;
}

void InferenceSlot::release()
{
    if (ResourceThrottleMonitor* monitor = std::exchange(m_monitor, nullptr))
        monitor->releaseInferenceSlot();
}
