#include "platform/RunBlocking.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace {

struct Outcome {
    bool resumed = false;
    QThread* resumedOn = nullptr;
    QThread* ranOn = nullptr;
    int value = 0;
};

QCoro::Task<> awaitValue(QObject* context, Outcome* outcome)
{
    const auto [value, thread] = co_await runBlocking(context, [] {
        return std::make_pair(42, QThread::currentThread());
    });
    outcome->value = value;
    outcome->ranOn = thread;
    outcome->resumedOn = QThread::currentThread();
    outcome->resumed = true;
}

TEST(RunBlockingTest, ResumesOnTheAwaitingThreadWithTheValue)
{
    QObject context;
    Outcome outcome;
    awaitValue(&context, &outcome);
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.resumed; }, 10000));
    EXPECT_EQ(outcome.value, 42);
    EXPECT_EQ(outcome.resumedOn, QCoreApplication::instance()->thread());
    EXPECT_NE(outcome.ranOn, QCoreApplication::instance()->thread());
}

QCoro::Task<> awaitCancellable(QObject* context, CancelToken cancel, std::promise<void>* started, int* result)
{
    *result = co_await runBlocking(
        context,
        [started](const CancelToken& token) {
            std::promise<void> cancelled;
            CancelCallbackScope scope(&token, [&cancelled] { cancelled.set_value(); });
            started->set_value();
            const bool woken = cancelled.get_future().wait_for(std::chrono::seconds(10)) == std::future_status::ready;
            return woken && token.isCancelled() ? 1 : 2;
        },
        cancel);
}

TEST(RunBlockingTest, TheCancelTokenReachesTheRunningCall)
{
    QObject context;
    CancelToken cancel;
    std::promise<void> started;
    int result = 0;
    awaitCancellable(&context, cancel, &started, &result);
    started.get_future().wait();
    cancel.cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return result != 0; }, 10000));
    EXPECT_EQ(result, 1);
}

// Marks its end when the coroutine frame holding it is unwound.
struct FrameEnd {
    bool* ended;
    ~FrameEnd() { *ended = true; }
};

QCoro::Task<> awaitOnAnObjectThatGoesAway(QObject* context, std::shared_future<void> release, bool* ranAfter,
                                          bool* frameEnded)
{
    const FrameEnd end{frameEnded};
    // Named and moved in, as the application's callers do: g++ 12 runs the destructor of a
    // capturing lambda written inside the co_await expression once too often, releasing
    // the shared state twice.
    auto wait = [release] {
        release.wait();
        return 7;
    };
    const int value = co_await runBlocking(context, std::move(wait));
    // Where a member coroutine would write into its object.
    *ranAfter = value == 7;
}

TEST(RunBlockingTest, ADestroyedContextDropsTheResult)
{
    auto* context = new QObject;
    std::promise<void> release;
    bool ranAfter = false;
    bool frameEnded = false;
    {
        QCoro::Task<> task = awaitOnAnObjectThatGoesAway(context, release.get_future().share(), &ranAfter,
                                                         &frameEnded);
    } // nobody awaits it, as with a coroutine started from a slot
    delete context;
    release.set_value();
    // The frame unwinds once the result is back on this thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frameEnded; }, 10000));
    EXPECT_FALSE(ranAfter);
}

QCoro::Task<> awaitVoid(QObject* context, std::atomic_int* calls, bool* resumed)
{
    co_await runBlocking(context, [calls] { ++*calls; });
    *resumed = true;
}

TEST(RunBlockingTest, ACallWithoutAResultResumesToo)
{
    QObject context;
    std::atomic_int calls{0};
    bool resumed = false;
    awaitVoid(&context, &calls, &resumed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return resumed; }, 10000));
    EXPECT_EQ(calls, 1);
}

QCoro::Task<int> inner(QObject* context, std::shared_future<void> release)
{
    auto wait = [release] {
        release.wait();
        return 5;
    };
    co_return co_await runBlocking(context, std::move(wait));
}

QCoro::Task<> outer(QObject* context, std::shared_future<void> release, int* got, bool* dropped)
{
    try {
        *got = co_await inner(context, release);
    } catch (const AwaitingObjectGone&) {
        *dropped = true;
    }
}

// A coroutine that awaits one working on the vanished object learns that it was dropped.
TEST(RunBlockingTest, TheDropReachesAnOuterCoroutine)
{
    auto* context = new QObject;
    std::promise<void> release;
    int got = 0;
    bool dropped = false;
    outer(context, release.get_future().share(), &got, &dropped);
    delete context;
    release.set_value();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dropped; }, 10000));
    EXPECT_EQ(got, 0);
}

} // namespace
