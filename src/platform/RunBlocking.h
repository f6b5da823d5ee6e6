#pragma once

#include "platform/CancelToken.h"
#include "platform/WorkPool.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <type_traits>
#include <utility>

// Thrown into a coroutine whose awaiting object went away while its blocking call ran.
// It derives from nothing on purpose: a `catch (const std::exception&)` that reports
// errors on the object must not catch it and touch the freed object. Let it pass.
struct AwaitingObjectGone {
};

namespace RunBlockingDetail {

template <typename Fn>
decltype(auto) invoke(Fn& fn, const CancelToken& cancel)
{
    if constexpr (std::is_invocable_v<Fn&, const CancelToken&>)
        return fn(cancel);
    else
        return fn();
}

// Suspends and resumes through the awaiting thread's queue of posted calls. A call that
// finished before it was awaited would otherwise go on at once, ahead of what it posted to
// that thread while it ran (a tool's findings); after this hop those come first, in the
// order posted, however quick the call was.
struct ResumeThroughQueue {
    QObject* context;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> awaiting) const
    {
        // The application object outlives every awaiting object, so the resumption is
        // always delivered; the caller checks its guard afterwards.
        QObject* const receiver = QCoreApplication::instance() && context->thread() == QCoreApplication::instance()->thread()
            ? QCoreApplication::instance()
            : context;
        QMetaObject::invokeMethod(receiver, [awaiting] { awaiting.resume(); }, Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}
};

template <typename Fn>
using Result = std::decay_t<decltype(invoke(std::declval<Fn&>(), std::declval<const CancelToken&>()))>;

} // namespace RunBlockingDetail

// Runs a blocking call (`fn(cancel)`, or `fn()`) on the work pool and resumes the
// awaiting coroutine on the thread that awaited, normally the main thread, with its
// result. The call takes the token so that "stop" ends it early; the token is not
// cancelled on the caller's behalf.
//
// `context` is the object the awaiting coroutine works on. When it has been destroyed by
// the time the call returns, the result is dropped and the coroutine does not go on
// after its co_await: it unwinds with AwaitingObjectGone, so only destructors of its own
// locals run (none of them may use the object). An unawaited task swallows it.
template <typename Fn>
auto runBlocking(QObject* context, Fn fn, CancelToken cancel = CancelToken())
    -> QCoro::Task<RunBlockingDetail::Result<Fn>>
{
    using T = RunBlockingDetail::Result<Fn>;
    Q_ASSERT(context);
    // Set and read on the awaiting thread only, where the object is also destroyed.
    const QPointer<QObject> guard(context);
    QFuture<T> future = WorkPool::run([fn = std::move(fn), cancel]() mutable -> T {
        return RunBlockingDetail::invoke(fn, cancel);
    });
    if constexpr (std::is_void_v<T>) {
        co_await future;
        if (guard)
            co_await RunBlockingDetail::ResumeThroughQueue{context};
        if (!guard)
            throw AwaitingObjectGone{};
    } else {
        T result = co_await future;
        if (guard)
            co_await RunBlockingDetail::ResumeThroughQueue{context};
        if (!guard)
            throw AwaitingObjectGone{};
        co_return result;
    }
}
