/*
 * Drives TestClock by hand and checks that date, monotonic time, sleeps and timers follow one
 * simulated time, so no test waits for real. Time moves through a sleep or an advance, but timers
 * run only inside an advance, on the thread that calls it. A timer lives as long as both its
 * handle and its context object. The last test swaps the shared clock for a test one and back.
 */
#include "platform/CancelToken.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

#include <QObject>

using namespace std::chrono_literals;

TEST(TestClock, SleepMovesTimeForwardAndReturnsAtOnce)
{
    TestClock clock;
    const QDateTime start = clock.now();
    EXPECT_TRUE(clock.sleepFor(90s));
    EXPECT_TRUE(clock.sleepFor(250ms));
    EXPECT_EQ(start.msecsTo(clock.now()), 90'250);
    EXPECT_EQ(clock.monotonicMs(), 90'250);
    EXPECT_EQ(clock.sleeps(), (QList<std::chrono::milliseconds>{90s, 250ms}));

    CancelToken token;
    token.cancel();
    // A sleep cancelled beforehand returns false, moves no time and is not listed among the
    // sleeps.
    EXPECT_FALSE(clock.sleepFor(10s, &token));
    EXPECT_EQ(clock.monotonicMs(), 90'250);
    EXPECT_EQ(clock.sleeps().size(), 2);
}

TEST(TestClock, TimersFireInOrderWhenTimeAdvances)
{
    TestClock clock;
    QObject context;
    QStringList fired;
    QList<qint64> firedAt;
    auto record = [&](const char* name) {
        // The name is copied into the callback because the parameter is gone by the time a timer
        // fires.
        return [&, name] {
            fired << QString::fromLatin1(name);
            firedAt << clock.monotonicMs();
        };
    };
    // The handles are kept in variables although nothing reads them, since dropping one stops its
    // timer.
    auto late = clock.singleShot(300ms, &context, record("late"));
    auto early = clock.singleShot(100ms, &context, record("early"));
    auto tick = clock.repeating(150ms, &context, record("tick"));
    auto sameTime = clock.singleShot(300ms, &context, record("same time, made later"));

    clock.advance(99ms);
    EXPECT_TRUE(fired.isEmpty());
    // 99 + 351 = 450, so one advance passes 100, 150, 300 and 450. At 300 the order is late, tick,
    // then the timer made last: the repeating timer keeps its starting place.
    clock.advance(351ms);
    // Timers due at the same moment fire in the order they were started.
    EXPECT_EQ(fired, (QStringList{"early", "tick", "late", "tick", "same time, made later",
                                  "tick"}));
    // Each callback sees the time it fell due at.
    EXPECT_EQ(firedAt, (QList<qint64>{100, 150, 300, 300, 300, 450}));
    EXPECT_EQ(clock.monotonicMs(), 450);
}

TEST(TestClock, DroppedHandlesAndDeadContextsStopTimers)
{
    TestClock clock;
    int count = 0;
    auto context = std::make_unique<QObject>();
    auto repeating = clock.repeating(10ms, context.get(), [&] { ++count; });
    ASSERT_TRUE(repeating);
    clock.advance(30ms);
    EXPECT_EQ(count, 3);
    repeating.reset();
    clock.advance(30ms);
    EXPECT_EQ(count, 3);

    auto once = clock.singleShot(10ms, context.get(), [&] { ++count; });
    // The handle is still held here, so it is the death of the context that stops this timer.
    context.reset();
    clock.advance(20ms);
    EXPECT_EQ(count, 3);
}

TEST(TestClock, SleepingDoesNotRunTimersOnTheSleepingThread)
{
    TestClock clock;
    QObject context;
    int count = 0;
    auto timer = clock.singleShot(100ms, &context, [&] { ++count; });
    clock.sleepFor(1s);
    EXPECT_EQ(count, 0);
    // The sleep left the clock at 1000 with the timer due at 100; an advance of zero is enough to
    // run what is overdue.
    clock.advance(0ms);
    EXPECT_EQ(count, 1);
}

TEST(TestClock, ATimerCanStartAnotherDueInTheSameAdvance)
{
    TestClock clock;
    QObject context;
    QList<qint64> firedAt;
    // Held outside the callback, or the second timer would be dropped as soon as the first
    // callback returned.
    std::shared_ptr<void> second;
    auto first = clock.singleShot(10ms, &context, [&] {
        firedAt << clock.monotonicMs();
        // The clock stands at 10 during the callback, so this one is due at 10 + 20 = 30, not 20
        // after the end of the advance.
        second = clock.singleShot(20ms, &context, [&] { firedAt << clock.monotonicMs(); });
    });
    clock.advance(100ms);
    EXPECT_EQ(firedAt, (QList<qint64>{10, 30}));
}

TEST(TestClock, SetNowChangesTheDateOnly)
{
    TestClock clock;
    const QDateTime date = QDateTime::fromSecsSinceEpoch(2'000'000'000, Qt::UTC);
    clock.setNow(date);
    EXPECT_EQ(clock.now(), date);
    // The monotonic count stays at 0 when the date jumps, so measured durations are not disturbed.
    EXPECT_EQ(clock.monotonicMs(), 0);
    clock.advance(1500ms);
    EXPECT_EQ(clock.now(), date.addMSecs(1500));
}

TEST(TestClock, ScopeInstallsAndRestoresTheSharedClock)
{
    Clock* before = &Clock::shared();
    {
        TestClock::Scope outer;
        EXPECT_EQ(&Clock::shared(), &outer.clock());
        {
            TestClock::Scope inner;
            EXPECT_EQ(&Clock::shared(), &inner.clock());
            inner.clock().advance(5s);
            EXPECT_EQ(Clock::shared().monotonicMs(), 5000);
        }
        EXPECT_EQ(&Clock::shared(), &outer.clock());
    }
    EXPECT_EQ(&Clock::shared(), before);
}
