#include "platform/Clock.h"

#include "platform/CancelToken.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }

    qint64 monotonicMs() const override
    {
        static const QElapsedTimer started = [] {
            QElapsedTimer timer;
            timer.start();
            return timer;
        }();
        return started.elapsed();
    }

    bool sleepFor(std::chrono::milliseconds duration, const CancelToken* cancel) override
    {
        struct Waiter {
            std::mutex mutex;
            std::condition_variable wake;
            bool woken = false;
        };
        auto waiter = std::make_shared<Waiter>();
        CancelCallbackScope scope(cancel, [waiter] {
            std::lock_guard lock(waiter->mutex);
            waiter->woken = true;
            waiter->wake.notify_all();
        });
        std::unique_lock lock(waiter->mutex);
        waiter->wake.wait_for(lock, duration, [&] { return waiter->woken; });
        return !(cancel && cancel->isCancelled());
    }

    std::shared_ptr<void> singleShot(std::chrono::milliseconds delay, QObject* context,
                                     std::function<void()> fn) override
    {
        return startTimer(delay, context, std::move(fn), true);
    }

    std::shared_ptr<void> repeating(std::chrono::milliseconds interval, QObject* context,
                                    std::function<void()> fn) override
    {
        return startTimer(interval, context, std::move(fn), false);
    }

private:
    // The timer lives on the context's thread; the handle deletes it there. `live`
    // turns false with the handle, so neither a start still queued nor a tick already
    // posted runs the callback after the handle is gone on that thread.
    static std::shared_ptr<void> startTimer(std::chrono::milliseconds delay, QObject* context,
                                            std::function<void()> fn, bool once)
    {
        // Without a context the callback runs on the main thread.
        if (!context)
            context = QCoreApplication::instance();
        auto live = std::make_shared<std::atomic_bool>(true);
        auto* timer = new QTimer;
        timer->moveToThread(context->thread());
        timer->setSingleShot(once);
        timer->setInterval(delay);
        QObject::connect(timer, &QTimer::timeout, context, [live, fn = std::move(fn)] {
            if (*live)
                fn();
        });
        QObject::connect(context, &QObject::destroyed, timer, &QObject::deleteLater);
        QMetaObject::invokeMethod(
            timer,
            [timer, live] {
                if (*live)
                    timer->start();
            },
            Qt::QueuedConnection);
        QPointer<QTimer> guard(timer);
        // The handle points at the timer only so that it tests true; it never owns it.
        return std::shared_ptr<void>(static_cast<void*>(timer), [guard, live](void*) {
            *live = false;
            if (QTimer* target = guard.data()) {
                QMetaObject::invokeMethod(
                    target,
                    [target] {
                        target->stop();
                        target->deleteLater();
                    },
                    Qt::QueuedConnection);
            }
        });
    }
};

std::mutex& installMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<Clock>& installedClock()
{
    static std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}

} // namespace

Clock& Clock::shared()
{
    std::lock_guard lock(installMutex());
    return *installedClock();
}

void Clock::install(std::shared_ptr<Clock> clock)
{
    std::lock_guard lock(installMutex());
    // A thread may still hold the reference shared() gave it: replaced clocks live on
    // until the process ends (only tests replace the clock, a few times each).
    static std::vector<std::shared_ptr<Clock>> retired;
    retired.push_back(installedClock());
    installedClock() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

std::shared_ptr<Clock> Clock::installed()
{
    std::lock_guard lock(installMutex());
    return installedClock();
}
