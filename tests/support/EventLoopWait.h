#pragma once

#include <chrono>
#include <functional>

// Runs the main loop (queued calls, coroutine resumptions, timers) until `done` holds or
// `limit` has passed; whether `done` held in the end.
bool processEventsUntil(const std::function<bool()>& done,
                        std::chrono::milliseconds limit = std::chrono::seconds(10));
