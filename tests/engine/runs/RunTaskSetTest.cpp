/*
 * Exercises RunTaskSet with small coroutines whose end the tests control. A task made by waitOn
 * stays suspended until its gate's timer fires, then raises a shared counter, so a test can tell
 * "still listed" from "really finished". Cancelling a token ends no coroutine by itself:
 * openOnCancel links the two by starting the gate's timer. The ends arrive through the event loop,
 * so the tests pump events before they look for a shorter list.
 */
#include "services/engine/runs/RunTaskSet.h"

#include "platform/CancelToken.h"
#include "support/EventLoopWait.h"

#include <QCoroSignal>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A coroutine that waits until `gate` fires, then counts its own end.
QCoro::Task<void> waitOn(QTimer* gate, std::shared_ptr<int> ended)
{
    co_await qCoro(gate, &QTimer::timeout);
    ++*ended;
}

// QCoro tasks start running when called, so this one has already finished when its Task object is
// handed on.
QCoro::Task<void> endsAtOnce(std::shared_ptr<int> ended)
{
    ++*ended;
    co_return;
}

// A gate that opens as soon as `token` is cancelled, as a run's work ends on Stop.
void openOnCancel(const std::shared_ptr<CancelToken>& token, QTimer& gate)
{
    QTimer* target = &gate;
    // The queued call starts the timer from the event loop of the timer's own thread, not from
    // inside cancel(). Only the bare pointer is captured, so the gate has to outlive the delivery.
    token->onCancel([target] { QMetaObject::invokeMethod(target, [target] { target->start(0); }, Qt::QueuedConnection); });
}

struct Gate {
    QTimer timer;
    Gate() { timer.setSingleShot(true); }
};

TEST(RunTaskSetTest, ListsARunningTaskUntilItEnds)
{
    RunTaskSet set;
    Gate gate;
    auto ended = std::make_shared<int>(0);
    const QUuid row = QUuid::createUuid();
    const quint64 id = set.start(RunTaskKind::concurrent, row, std::make_shared<CancelToken>(),
                                 waitOn(&gate.timer, ended));

    ASSERT_EQ(set.running().size(), 1);
    EXPECT_EQ(set.running().first().id, id);
    EXPECT_EQ(set.running().first().kind, RunTaskKind::concurrent);
    EXPECT_EQ(set.running().first().rowID, row);
    EXPECT_EQ(set.count(RunTaskKind::concurrent), 1);
    EXPECT_EQ(set.count(RunTaskKind::foreground), 0);

    gate.timer.start(0);
    ASSERT_TRUE(processEventsUntil([&] { return set.isEmpty(); }));
    EXPECT_EQ(*ended, 1);
}

TEST(RunTaskSetTest, ATaskThatAlreadyEndedIsNotKept)
{
    RunTaskSet set;
    auto ended = std::make_shared<int>(0);
    // A task may come with neither a row nor a token.
    set.start(RunTaskKind::followUp, std::nullopt, nullptr, endsAtOnce(ended));
    EXPECT_EQ(*ended, 1);
    EXPECT_TRUE(set.isEmpty());
}

TEST(RunTaskSetTest, CancelAllEndsEveryListedTaskAndCancelRowOnlyItsOwn)
{
    RunTaskSet set;
    Gate first, second, third;
    auto ended = std::make_shared<int>(0);
    const QUuid rowA = QUuid::createUuid();
    const QUuid rowB = QUuid::createUuid();
    std::vector<std::shared_ptr<CancelToken>> tokens;
    for (auto [gate, row, kind] : {std::tuple{&first, std::optional(rowA), RunTaskKind::foreground},
                                   std::tuple{&second, std::optional(rowB), RunTaskKind::background},
                                   std::tuple{&third, std::optional<QUuid>(), RunTaskKind::followUp}}) {
        auto token = std::make_shared<CancelToken>();
        openOnCancel(token, gate->timer);
        tokens.push_back(token);
        set.start(kind, row, token, waitOn(&gate->timer, ended));
    }
    ASSERT_EQ(set.running().size(), 3);

    EXPECT_TRUE(set.cancelRow(rowB));
    // A row that no task belongs to cancels nothing, and the return value says so.
    EXPECT_FALSE(set.cancelRow(QUuid::createUuid()));
    EXPECT_FALSE(tokens[0]->isCancelled());
    EXPECT_TRUE(tokens[1]->isCancelled());
    ASSERT_TRUE(processEventsUntil([&] { return set.running().size() == 2; }));
    EXPECT_EQ(set.count(RunTaskKind::background), 0);

    set.cancelAll();
    for (const auto& token : tokens)
        EXPECT_TRUE(token->isCancelled());
    ASSERT_TRUE(processEventsUntil([&] { return set.isEmpty(); }));
    // One end comes from cancelRow and two from cancelAll; a task ended twice would push the count
    // past 3.
    EXPECT_EQ(*ended, 3);
}

TEST(RunTaskSetTest, ATaskOutlivingTheSetIsCancelledAndEndsWithoutTouchingIt)
{
    // Declared outside the inner block, since the coroutine still waits on this timer after the
    // set is gone.
    Gate gate;
    auto ended = std::make_shared<int>(0);
    auto token = std::make_shared<CancelToken>();
    {
        RunTaskSet set;
        set.start(RunTaskKind::foreground, std::nullopt, token, waitOn(&gate.timer, ended));
    }
    EXPECT_TRUE(token->isCancelled()) << "the owner's end asks the work to stop";
    // This token was not linked to the gate, so cancelling it leaves the coroutine suspended.
    EXPECT_EQ(*ended, 0);

    gate.timer.start(0);
    ASSERT_TRUE(processEventsUntil([&] { return *ended == 1; }));
}

} // namespace
