#include "services/engine/live/ProgressPulse.h"

#include "platform/Clock.h"
#include "services/engine/live/LiveStateHost.h"

#include <algorithm>
#include <chrono>
#include <cmath>

ProgressPulse::ProgressPulse(LiveStateHost& host, QObject& context) : m_host(host), m_context(context) {}

void ProgressPulse::start(double from, double to, const QString& phase, const QString& detail,
                          const std::optional<QString>& model)
{
    stop();
    // Steps of 0.02 add up with rounding errors; a value this close to the end counts
    // as the end, so the pulse never applies `to` itself.
    constexpr double kReached = 1e-9;
    if (std::isnan(from) || std::isnan(to) || from >= to - kReached)
        return;
    m_host.applyLiveProgress(from, phase, detail, model);
    auto current = std::make_shared<double>(from);
    // The handle belongs to this object: dropping it with the object stops the pulse.
    m_pulseTask = Clock::shared().repeating(
        std::chrono::milliseconds(900), &m_context, [this, current, to, phase, detail, model] {
            *current = std::min(*current + 0.02, to);
            if (*current >= to - kReached) {
                stop();
                return;
            }
            m_host.applyLiveProgress(*current, phase, detail, model);
        });
}

void ProgressPulse::stop()
{
    m_pulseTask.reset();
}
