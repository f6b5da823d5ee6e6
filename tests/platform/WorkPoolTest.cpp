#include "platform/WorkPool.h"

#include <gtest/gtest.h>

#include <QThread>

TEST(WorkPool, RunsOffTheCallingThreadAndKeepsTheResult)
{
    QThread* caller = QThread::currentThread();
    auto future = WorkPool::run([caller] { return QThread::currentThread() != caller; });
    // result() on a task that no pool thread has taken yet runs it on this thread.
    while (!future.isFinished())
        QThread::msleep(1);
    EXPECT_TRUE(future.result());
    EXPECT_FALSE(WorkPool::isShuttingDown());
}

TEST(WorkPool, ManyBlockingTasksRunAtOnce)
{
    // Tool calls block for their whole run: more of them than cores must still overlap.
    constexpr int kTasks = 16;
    std::atomic_int waiting{0};
    std::atomic_bool go{false};
    QList<QFuture<void>> futures;
    for (int i = 0; i < kTasks; ++i) {
        futures.append(WorkPool::run([&] {
            ++waiting;
            while (!go)
                QThread::msleep(1);
        }));
    }
    for (int spins = 0; waiting < kTasks && spins < 10'000; ++spins)
        QThread::msleep(1);
    EXPECT_EQ(waiting.load(), kTasks);
    go = true;
    for (auto& f : futures)
        f.waitForFinished();
}
