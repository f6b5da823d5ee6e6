#pragma once

// After the remote provider answers "rate limited", model turns leave it alone for a
// while instead of paying for another refused request each. Process-wide, not stored:
// a restart starts clear. Safe to use from any thread.
namespace FrontierCooldown {

// How long the provider rests when its answer did not say how long to wait.
inline constexpr int kSeconds = 75;

// True while the cool-down lasts; the first call at or after its end clears it.
bool active();
// Starts (or restarts) the cool-down from now, for `seconds`.
void start(int seconds = kSeconds);
// Clears it (tests).
void reset();

} // namespace FrontierCooldown
