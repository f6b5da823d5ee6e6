/*
 * Exercises the user's task queue together with its stored JSON: adding, reloading, changing
 * status, ordering and removing. A queue loads the store when it is constructed, so tests write
 * raw bytes first and build the queue afterwards, or build a second queue to see what was really
 * saved. Calls that change a task also write the store and signal itemsChanged, while calls that
 * change nothing do neither. Ages are measured against a test clock that stands still unless a
 * test advances it.
 */
#include "services/jobs/UserTaskQueue.h"

#include "platform/DateCodec.h"
#include "support/TestClock.h"
#include "support/TestHome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using Status = UserTaskStatus;
using Priority = UserTaskPriority;

class UserTaskQueueTest : public TestHomeFixture {
protected:
    // A task created `age` seconds before now.
    UserTaskItem task(const QString& title, Priority priority, Status status, qint64 age = 0)
    {
        // A fresh id on each call keeps tasks with equal titles distinct. The age is subtracted,
        // so 50 means created 50 seconds ago.
        return {QUuid::createUuid(), title, priority, status, clockScope.clock().now().addSecs(-age)};
    }

    static QStringList titles(const QList<UserTaskItem>& items)
    {
        QStringList list;
        for (const UserTaskItem& item : items)
            list.append(item.title);
        return list;
    }

    TestClock::Scope clockScope;
};

TEST_F(UserTaskQueueTest, StoredFormRoundTripsAndAddTrimsTitles)
{
    UserTaskQueue queue;
    // Attached before the first add so that both adds are counted.
    QSignalSpy changed(&queue, &UserTaskQueue::itemsChanged);
    const UserTaskItem first = queue.add(QStringLiteral("  Fix the login page \n"), Priority::high);
    // Sets the two creation times 1.5 seconds apart, which the stored numbers must show, fraction
    // included.
    clockScope.clock().advance(std::chrono::milliseconds(1500));
    const UserTaskItem blank = queue.add(QStringLiteral(" \n "), Priority::low);
    EXPECT_EQ(first.title, QStringLiteral("Fix the login page"));
    // A title with nothing but white space is empty after trimming and gets a placeholder instead
    // of being refused.
    EXPECT_EQ(blank.title, QStringLiteral("Untitled task"));
    EXPECT_EQ(first.status, Status::pending);
    EXPECT_EQ(changed.count(), 2);

    const QJsonArray stored = QJsonDocument::fromJson(*UserTaskQueue::storage.stored()).array();
    ASSERT_EQ(stored.size(), 2);
    const QJsonObject object = stored.at(0).toObject();
    // QJsonObject returns its keys sorted, so this compares the exact set of keys: an extra or
    // missing one fails.
    EXPECT_EQ(object.keys(), (QStringList{"createdAt", "id", "priority", "status", "title"}));
    // Ids are written in upper case without braces, whereas QUuid's own text is lower case.
    EXPECT_EQ(object.value("id").toString(), first.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(object.value("priority").toString(), QStringLiteral("high"));
    EXPECT_EQ(object.value("status").toString(), QStringLiteral("pending"));
    EXPECT_DOUBLE_EQ(object.value("createdAt").toDouble(), DateCodec::toReferenceSeconds(first.createdAt));
    EXPECT_DOUBLE_EQ(stored.at(1).toObject().value("createdAt").toDouble() - object.value("createdAt").toDouble(), 1.5);

    UserTaskQueue reloaded;
    // Equality covers ids and creation times too, so nothing may be lost or rounded on the way
    // through the store.
    EXPECT_EQ(reloaded.items(), queue.items());
}

TEST_F(UserTaskQueueTest, RunningTaskIsReloadedPendingAndWrittenBackAtOnce)
{
    const QByteArray written =
        R"([{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","title":"Ship it","priority":"normal","status":"running","createdAt":787000000.25},)"
        R"({"id":"7F9619FF-8B86-D011-B42D-00C04FC964FF","title":"Docs","priority":"low","status":"failed","createdAt":787000001}])";
    // Must come before the queue is constructed, because that is when the store is read.
    UserTaskQueue::storage.set(written);
    UserTaskQueue queue;
    ASSERT_EQ(queue.items().size(), 2);
    // No work survives a restart, so a task saved as running goes back to pending and can be
    // picked again. The failed one keeps its status.
    EXPECT_EQ(queue.items().at(0).status, Status::pending);
    EXPECT_EQ(queue.items().at(0).createdAt, DateCodec::fromReferenceSeconds(787000000.25));
    EXPECT_EQ(queue.items().at(1).status, Status::failed);
    EXPECT_FALSE(queue.runningItem());
    const QJsonArray stored = QJsonDocument::fromJson(*UserTaskQueue::storage.stored()).array();
    // The queue has not been changed by any call here, so the new status in the store was written
    // by loading alone.
    EXPECT_EQ(stored.at(0).toObject().value("status").toString(), QStringLiteral("pending"));
}

TEST_F(UserTaskQueueTest, AnyDamagedItemLeavesTheQueueEmptyAndTheStoreUntouched)
{
    // The first five entries spoil one field each: no createdAt, an unknown priority, a status in
    // the wrong case, a malformed id, a number as title. The last two are an object where an array
    // is expected, and broken JSON.
    const QList<QByteArray> damaged{
        R"([{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","title":"A","priority":"normal","status":"pending"}])",
        R"([{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","title":"A","priority":"urgent","status":"pending","createdAt":1}])",
        R"([{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","title":"A","priority":"normal","status":"Done","createdAt":1}])",
        R"([{"id":"not-a-uuid","title":"A","priority":"normal","status":"pending","createdAt":1}])",
        R"([{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","title":7,"priority":"normal","status":"pending","createdAt":1}])",
        R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF"})",
        "[{",
    };
    for (const QByteArray& data : damaged) {
        UserTaskQueue::storage.set(data);
        UserTaskQueue queue;
        EXPECT_TRUE(queue.items().isEmpty()) << data.toStdString();
        // The bytes must be unchanged: an empty queue saved over them would destroy tasks that
        // might still be recovered.
        EXPECT_EQ(UserTaskQueue::storage.stored(), data);
    }
}

TEST_F(UserTaskQueueTest, CancelAndRequeueActOnlyFromTheirStatuses)
{
    struct Case {
        Status from;
        Status afterCancel;
        Status afterRequeue;
    };
    // Cancel works on pending and running tasks, requeue on cancelled and failed ones. In the
    // other rows the status stays as it was; a running task, for instance, can't be requeued.
    const QList<Case> cases{
        {Status::pending, Status::cancelled, Status::pending},
        {Status::running, Status::cancelled, Status::running},
        {Status::completed, Status::completed, Status::completed},
        {Status::cancelled, Status::cancelled, Status::pending},
        {Status::failed, Status::failed, Status::pending},
    };
    for (const Case& c : cases) {
        UserTaskQueue queue;
        const UserTaskItem item = task(QStringLiteral("T"), Priority::normal, c.from);
        queue.setItems({item});
        // Whatever is written shows up in an emptied store.
        UserTaskQueue::storage.remove();
        queue.cancel(item.id);
        EXPECT_EQ(queue.items().first().status, c.afterCancel) << toRaw(c.from).toStdString();
        // A write is expected exactly when the status changed: pending to cancelled fills the
        // store, while a completed task leaves it empty.
        EXPECT_EQ(UserTaskQueue::storage.stored().has_value(), c.afterCancel != c.from);

        // Puts the task back into its starting status, since the cancel above may have changed it.
        queue.setItems({item});
        UserTaskQueue::storage.remove();
        queue.requeue(item.id);
        EXPECT_EQ(queue.items().first().status, c.afterRequeue) << toRaw(c.from).toStdString();
        EXPECT_EQ(UserTaskQueue::storage.stored().has_value(), c.afterRequeue != c.from);
    }

    // An id no task has changes and writes nothing.
    UserTaskQueue queue;
    queue.setItems({task(QStringLiteral("T"), Priority::normal, Status::pending)});
    UserTaskQueue::storage.remove();
    // Created after setItems, so only signals from the calls below are counted.
    QSignalSpy changed(&queue, &UserTaskQueue::itemsChanged);
    const QUuid unknown = QUuid::createUuid();
    queue.cancel(unknown);
    queue.markFailed(unknown);
    queue.setPriority(unknown, Priority::high);
    queue.remove(unknown);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(UserTaskQueue::storage.stored());
}

TEST_F(UserTaskQueueTest, DisplayOrderAndTheWindowOfFinishedTasks)
{
    UserTaskQueue queue;
    // The list is deliberately out of display order, with priorities and ages that pull in
    // different directions.
    queue.setItems({
        task(QStringLiteral("completed low"), Priority::low, Status::completed, 10),
        task(QStringLiteral("pending high"), Priority::high, Status::pending, 50),
        task(QStringLiteral("completed normal"), Priority::normal, Status::completed, 30),
        task(QStringLiteral("failed high"), Priority::high, Status::failed, 30),
        task(QStringLiteral("failed normal old"), Priority::normal, Status::failed, 5000),
        task(QStringLiteral("running low"), Priority::low, Status::running, 1),
        task(QStringLiteral("cancelled 119s"), Priority::high, Status::cancelled, 119),
        task(QStringLiteral("completed 121s"), Priority::high, Status::completed, 121),
        task(QStringLiteral("pending normal"), Priority::normal, Status::pending, 60),
    });
    // Status comes first: running, pending, cancelled, failed, completed. Within a status the
    // higher priority leads. The task completed 121 seconds ago has dropped out, but the failed
    // one aged 5000 seconds stays, so the window doesn't apply to failures.
    EXPECT_EQ(titles(queue.displayItems()),
              (QStringList{"running low", "pending high", "pending normal", "cancelled 119s", "failed high",
                           "failed normal old", "completed normal", "completed low"}));
    // Holds just the pending and running tasks, in the order they were set and not sorted: the low
    // running one stands between the two pending ones.
    EXPECT_EQ(titles(queue.visibleItems()), (QStringList{"pending high", "running low", "pending normal"}));
    EXPECT_EQ(queue.runningItem()->title, QStringLiteral("running low"));
    // Two pending, one running and two failed tasks make five.
    EXPECT_EQ(queue.todoCount(), 5);

    // The window counts from creation: two seconds later the 119-second task is gone.
    clockScope.clock().advance(std::chrono::seconds(2));
    // 119 + 2 = 121 seconds, the age at which the completed task was already left out above.
    EXPECT_FALSE(titles(queue.displayItems()).contains(QStringLiteral("cancelled 119s")));
}

TEST_F(UserTaskQueueTest, NextPendingPrefersPriorityThenAge)
{
    UserTaskQueue queue;
    const UserTaskItem older = task(QStringLiteral("older"), Priority::normal, Status::pending, 20);
    const UserTaskItem newer = task(QStringLiteral("newer"), Priority::normal, Status::pending, 10);
    // The newer task is put first, so picking by position would give the wrong one.
    queue.setItems({newer, older});
    EXPECT_EQ(queue.nextPending(), older);
    const UserTaskItem high = queue.add(QStringLiteral("urgent"), Priority::high);
    // The added task is the youngest of the three, so only its priority can bring it to the front.
    EXPECT_EQ(queue.nextPending(), high);
    queue.markRunning(high.id);
    EXPECT_EQ(queue.nextPending(), older);
    // Completing works straight from pending; the task need not have been running.
    queue.markCompleted(older.id);
    queue.markCompleted(newer.id);
    // One task is running and two are completed, so none is left to pick.
    EXPECT_EQ(queue.nextPending(), std::nullopt);
}

TEST_F(UserTaskQueueTest, RemovingTheRunningTaskClearsItEverywhere)
{
    UserTaskQueue queue;
    const UserTaskItem running = task(QStringLiteral("running"), Priority::normal, Status::running);
    queue.setItems({running, task(QStringLiteral("pending"), Priority::low, Status::pending)});
    queue.remove(running.id);
    EXPECT_FALSE(queue.runningItem());
    EXPECT_EQ(titles(queue.displayItems()), QStringList{"pending"});
    // A new queue reads the store, which shows that the removal was saved and not just made in
    // memory.
    EXPECT_EQ(titles(UserTaskQueue().items()), QStringList{"pending"});
}

} // namespace
