/*
 * Keeps one end time for the whole process behind a mutex: start() sets it, active() compares it
 * with the clock and drops it once reached, and reset() clears it.
 */
#include "services/ai/FrontierCooldown.h"

#include "platform/Clock.h"

#include <QDateTime>
#include <mutex>
#include <optional>

namespace FrontierCooldown {

namespace {

struct State {
    std::mutex mutex;
    std::optional<QDateTime> until;
};

State& state()
{
    static State shared;
    return shared;
}

} // namespace

bool active()
{
    const QDateTime now = Clock::shared().now();
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.until)
        return false;
    // The end itself is outside: started at 12:00:00 for 75 seconds, this is false from 12:01:15
    // on.
    if (now < *s.until)
        return true;
    s.until.reset();
    return false;
}

void start(int seconds)
{
    const QDateTime until = Clock::shared().now().addSecs(seconds);
    State& s = state();
    std::lock_guard lock(s.mutex);
    // Replaces an earlier end, even a later one.
    s.until = until;
}

void reset()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.until.reset();
}

} // namespace FrontierCooldown
