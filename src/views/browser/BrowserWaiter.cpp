/*
 * Settles a waiter once, by value or by time limit; both paths store their outcome before emitting
 * settled(), which wakes the coroutine in wait() to read it.
 */
#include "views/browser/BrowserWaiter.h"

#include "platform/Clock.h"

#include <QCoroSignal>

void BrowserWaiter::resume(const QVariant& value)
{
    if (m_settled)
        return;
    m_settled = true;
    m_value = value;
    Q_EMIT settled();
}

void BrowserWaiter::expire()
{
    if (m_settled)
        return;
    m_settled = true;
    m_expired = true;
    Q_EMIT settled();
}

QCoro::Task<std::optional<QVariant>> BrowserWaiter::wait(std::shared_ptr<BrowserWaiter> waiter,
                                                          std::optional<std::chrono::milliseconds> limit)
{
    std::shared_ptr<void> timer;
    if (limit) {
        BrowserWaiter* raw = waiter.get();
        timer = Clock::shared().singleShot(*limit, raw, [raw] { raw->expire(); });
    }
    // Skipped when the waiter settled earlier: a signal already emitted would never end the await.
    if (!waiter->m_settled)
        co_await qCoro(waiter.get(), &BrowserWaiter::settled);
    if (waiter->m_expired)
        co_return std::nullopt;
    co_return waiter->m_value;
}
