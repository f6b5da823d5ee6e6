/*
 * Checks how posts to the shared hub reach a connected slot: a worker's post waits for the main
 * thread's event loop, while a post made on the main thread runs the slot before it returns. The
 * slots write to locals of the test, and a local receiver bounds each connection.
 */
#include "platform/NotificationHub.h"
#include "support/EventLoopWait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

namespace {

struct Received {
    QString name;
    QVariantMap userInfo;
    QThread* thread = nullptr;
};

TEST(NotificationHub, PostsFromAWorkerArriveOnTheMainThread)
{
    QList<Received> received;
    // Declared after the list, so it is destroyed first and its connection ends before the list
    // the slot writes to is gone.
    QObject receiver;
    QObject::connect(&NotificationHub::shared(), &NotificationHub::posted, &receiver,
                     [&](const QString& name, const QVariantMap& userInfo) {
                         received << Received{name, userInfo, QThread::currentThread()};
                     });
    std::thread worker([] {
        NotificationHub::shared().post(QStringLiteral("duzive.test.fromWorker"),
                                       {{QStringLiteral("count"), 2}});
    });
    // Once joined, post() has returned, so an empty list below means delivery was deferred, not
    // that the worker was slow.
    worker.join();
    EXPECT_TRUE(received.isEmpty()); // queued until the main thread's event loop runs

    processEventsUntil([&] { return !received.isEmpty(); });
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0].name, QStringLiteral("duzive.test.fromWorker"));
    EXPECT_EQ(received[0].userInfo.value(QStringLiteral("count")).toInt(), 2);
    EXPECT_EQ(received[0].thread, QCoreApplication::instance()->thread());
}

TEST(NotificationHub, PostsOnTheMainThreadAreDeliveredAtOnce)
{
    QStringList names;
    QObject receiver;
    QObject::connect(&NotificationHub::shared(), &NotificationHub::posted, &receiver,
                     [&](const QString& name, const QVariantMap&) { names << name; });
    NotificationHub::shared().post(QStringLiteral("duzive.test.first"));
    NotificationHub::shared().post(QStringLiteral("duzive.test.second"));
    // No event loop runs between the posts and this check, so queued delivery would leave the list
    // empty.
    EXPECT_EQ(names, QStringList({QStringLiteral("duzive.test.first"), QStringLiteral("duzive.test.second")}));
}

} // namespace
