/*
 * Runs the shared Clock in real time: a blocking sleep that a CancelToken can cut short, and
 * timers delivered through the Qt event loop. Timer callbacks run while a test pumps events with
 * processEventsUntil, and a timer lives no longer than its handle, so handles stay in variables.
 * That something did not fire is shown by waiting for a later marker timer.
 */
#include "platform/CancelToken.h"
#include "platform/Clock.h"
#include "support/EventLoopWait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <thread>

using namespace std::chrono_literals;

// The system clock, with waits of a few milliseconds.
TEST(Clock, SleepEndsEarlyWhenCancelled)
{
    Clock& clock = Clock::shared();
    EXPECT_TRUE(clock.sleepFor(5ms));

    CancelToken token;
    // The token is captured by value, but copies share one state, so cancelling here ends the
    // sleep below.
    std::thread canceller([token] {
        std::this_thread::sleep_for(20ms);
        token.cancel();
    });
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_FALSE(clock.sleepFor(10s, &token));
    EXPECT_LT(elapsed.elapsed(), 2000);
    canceller.join();
    EXPECT_FALSE(clock.sleepFor(10s, &token));
}

TEST(Clock, TimersRunOnTheContextsThreadUntilTheHandleGoes)
{
    Clock& clock = Clock::shared();
    QObject context;
    QThread* firedOn = nullptr;
    auto once = clock.singleShot(5ms, &context, [&] { firedOn = QThread::currentThread(); });
    ASSERT_TRUE(once);
    EXPECT_TRUE(processEventsUntil([&] { return firedOn != nullptr; }));
    EXPECT_EQ(firedOn, context.thread());

    int ticks = 0;
    auto repeating = clock.repeating(2ms, &context, [&] { ++ticks; });
    EXPECT_TRUE(processEventsUntil([&] { return ticks >= 3; }));
    repeating.reset();
    const int afterReset = ticks;
    bool dropped = false;
    auto dropMe = clock.singleShot(1ms, &context, [&] { dropped = true; });
    dropMe.reset();
    bool later = false;
    // Due at 30 ms, well after the stopped 2 ms and 1 ms timers, so they had time to fire if reset
    // had failed.
    auto marker = clock.singleShot(30ms, nullptr, [&] { later = true; });
    EXPECT_TRUE(processEventsUntil([&] { return later; }));
    EXPECT_EQ(ticks, afterReset);
    EXPECT_FALSE(dropped);
}

TEST(Clock, ATimerDoesNotOutliveItsContext)
{
    bool fired = false;
    auto context = std::make_unique<QObject>();
    auto handle = Clock::shared().singleShot(1ms, context.get(), [&] { fired = true; });
    context.reset();
    bool later = false;
    auto marker = Clock::shared().singleShot(20ms, nullptr, [&] { later = true; });
    EXPECT_TRUE(processEventsUntil([&] { return later; }));
    EXPECT_FALSE(fired);
}
