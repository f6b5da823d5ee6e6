#include "platform/CancelToken.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;

TEST(CancelToken, CopiesShareOneStateAndCallbacksRunOnce)
{
    CancelToken token;
    const CancelToken copy = token;
    int first = 0;
    int second = 0;
    token.onCancel([&] { ++first; });
    const int removed = copy.onCancel([&] { ++second; });
    copy.removeCallback(removed);

    EXPECT_FALSE(copy.isCancelled());
    copy.cancel();
    EXPECT_TRUE(token.isCancelled());
    token.cancel();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);

    // Registered after the cancel: runs at once, and its id needs no removal.
    int late = 0;
    const int id = token.onCancel([&] { ++late; });
    EXPECT_EQ(late, 1);
    token.removeCallback(id);
}

TEST(CancelToken, ScopeRemovesItsCallback)
{
    CancelToken token;
    int count = 0;
    {
        CancelCallbackScope scope(&token, [&] { ++count; });
    }
    CancelCallbackScope none(nullptr, [&] { ++count; });
    token.cancel();
    EXPECT_EQ(count, 0);
}

TEST(CancelToken, ACallbackMayRemoveItselfOrRegisterAnother)
{
    CancelToken token;
    int id = 0;
    int nested = 0;
    id = token.onCancel([&] {
        token.removeCallback(id);
        token.onCancel([&] { ++nested; });
    });
    token.cancel();
    EXPECT_EQ(nested, 1);
}

// Removing a callback while another thread runs it waits for it to finish, so its
// captures may die right after the removal.
TEST(CancelToken, RemovalWaitsForARunningCallback)
{
    CancelToken token;
    std::atomic_bool started{false};
    std::atomic_bool finished{false};
    const int id = token.onCancel([&] {
        started = true;
        std::this_thread::sleep_for(100ms);
        finished = true;
    });
    std::thread canceller([&] { token.cancel(); });
    while (!started)
        std::this_thread::yield();
    token.removeCallback(id);
    EXPECT_TRUE(finished);
    canceller.join();
}
