#pragma once

#include <QDateTime>
#include <chrono>
#include <functional>
#include <memory>

class CancelToken;
class QObject;

// All time flows through here so that tests can drive it. The shared clock is the
// system clock unless a test installs a TestClock (tests/support).
class Clock {
public:
    virtual ~Clock() = default;

    virtual QDateTime now() const = 0;
    // Monotonic milliseconds, for measuring durations.
    virtual qint64 monotonicMs() const = 0;
    // Blocks the calling thread; returns false when `cancel` ended the wait early.
    virtual bool sleepFor(std::chrono::milliseconds duration, const CancelToken* cancel = nullptr) = 0;
    // Runs `fn` on `context`'s thread after `delay`, unless `context` is gone (no
    // context: the main thread). The returned handle stops it when destroyed or reset.
    virtual std::shared_ptr<void> singleShot(std::chrono::milliseconds delay, QObject* context,
                                             std::function<void()> fn) = 0;
    // Repeats every `interval` until the handle is dropped.
    virtual std::shared_ptr<void> repeating(std::chrono::milliseconds interval, QObject* context,
                                            std::function<void()> fn) = 0;

    static Clock& shared();
    // Tests install their own clock; nullptr restores the system clock.
    static void install(std::shared_ptr<Clock> clock);
    // The clock installed now, so that a test can put it back afterwards.
    static std::shared_ptr<Clock> installed();
};
