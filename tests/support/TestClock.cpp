/*
 * Keeps two times, the date and a monotonic count, that move only when told to. sleepFor() and
 * advance() move both through moveToLocked(), while setNow() changes the date alone; timers are
 * due in monotonic time, so a new date does not disturb them. addTimer() queues a timer and
 * returns the handle that keeps it active, and advance() runs those due, in order. One mutex
 * guards the times, the sleep log and the timer list.
 */
#include "TestClock.h"

#include "platform/CancelToken.h"

#include <QObject>
#include <QPointer>
#include <atomic>

struct TestClock::Timer {
    qint64 dueMs = 0;
    qint64 intervalMs = 0; // 0: fires once
    quint64 sequence = 0;  // keeps timers due at the same moment in creation order
    // Tells a timer made without a context from one whose context was destroyed: the QPointer is
    // null in both.
    bool hasContext = false;
    QPointer<QObject> context;
    std::function<void()> fn;
    // Atomic because dropping the handle clears it without taking the clock's mutex.
    std::atomic_bool active{true};
};

TestClock::TestClock(QDateTime start) : m_nowMs(start.toMSecsSinceEpoch()) {}

QDateTime TestClock::now() const
{
    std::lock_guard lock(m_mutex);
    return QDateTime::fromMSecsSinceEpoch(m_nowMs, Qt::UTC);
}

qint64 TestClock::monotonicMs() const
{
    std::lock_guard lock(m_mutex);
    return m_monotonicMs;
}

bool TestClock::sleepFor(std::chrono::milliseconds duration, const CancelToken* cancel)
{
    // A cancelled sleep is not recorded and moves no time; the token is read once, before the
    // sleep.
    if (cancel && cancel->isCancelled())
        return false;
    std::lock_guard lock(m_mutex);
    m_sleeps.append(duration);
    // Timers that fall due meanwhile wait for the next advance(): a sleeping worker
    // thread must not run them.
    moveToLocked(m_monotonicMs + qMax<qint64>(0, duration.count()));
    return true;
}

std::shared_ptr<void> TestClock::singleShot(std::chrono::milliseconds delay, QObject* context,
                                            std::function<void()> fn)
{
    return addTimer(delay, std::chrono::milliseconds(0), context, std::move(fn));
}

std::shared_ptr<void> TestClock::repeating(std::chrono::milliseconds interval, QObject* context,
                                           std::function<void()> fn)
{
    // An interval of zero would fire forever within one advance().
    const auto step = std::max(interval, std::chrono::milliseconds(1));
    return addTimer(step, step, context, std::move(fn));
}

std::shared_ptr<void> TestClock::addTimer(std::chrono::milliseconds delay,
                                          std::chrono::milliseconds interval, QObject* context,
                                          std::function<void()> fn)
{
    auto timer = std::make_shared<Timer>();
    timer->intervalMs = interval.count();
    timer->hasContext = context != nullptr;
    timer->context = context;
    timer->fn = std::move(fn);
    {
        std::lock_guard lock(m_mutex);
        timer->dueMs = m_monotonicMs + qMax<qint64>(0, delay.count());
        timer->sequence = m_nextSequence++;
        m_timers.push_back(timer);
    }
    std::weak_ptr<Timer> weak = timer;
    // Releasing the handle only clears the flag, and the next advance() erases the entry. A caller
    // must keep the handle for as long as the timer should fire.
    return std::shared_ptr<void>(timer.get(), [weak](void*) {
        if (auto alive = weak.lock())
            alive->active = false;
    });
}

void TestClock::advance(std::chrono::milliseconds duration)
{
    std::unique_lock lock(m_mutex);
    const qint64 target = m_monotonicMs + qMax<qint64>(0, duration.count());
    // Searches afresh each round, as a callback may add or cancel timers. With a 10 ms repeat
    // started at 0, advance(25) fires at 10 and 20 and ends at 25, the next being due at 30.
    while (true) {
        std::erase_if(m_timers, [](const std::shared_ptr<Timer>& timer) {
            return !timer->active || (timer->hasContext && timer->context.isNull());
        });
        std::shared_ptr<Timer> next;
        for (const auto& timer : m_timers) {
            if (timer->dueMs > target)
                continue;
            if (!next || timer->dueMs < next->dueMs
                || (timer->dueMs == next->dueMs && timer->sequence < next->sequence))
                next = timer;
        }
        if (!next)
            break;
        // The callback sees the time at which it fell due.
        moveToLocked(next->dueMs);
        if (next->intervalMs > 0)
            next->dueMs += next->intervalMs;
        else
            next->active = false;
        const std::function<void()> fn = next->fn;
        // Released so that the callback can read this clock or start a timer on it; the mutex is
        // not recursive.
        lock.unlock();
        fn();
        lock.lock();
    }
    moveToLocked(target);
}

void TestClock::moveToLocked(qint64 monotonicMs)
{
    // An overdue timer must not turn time back: after sleepFor(35) a 10 ms repeat started at 0
    // fires three times in advance(0), and each callback sees 35.
    if (monotonicMs <= m_monotonicMs)
        return;
    m_nowMs += monotonicMs - m_monotonicMs;
    m_monotonicMs = monotonicMs;
}

void TestClock::setNow(const QDateTime& date)
{
    std::lock_guard lock(m_mutex);
    m_nowMs = date.toMSecsSinceEpoch();
}

QList<std::chrono::milliseconds> TestClock::sleeps() const
{
    std::lock_guard lock(m_mutex);
    return m_sleeps;
}

TestClock::Scope::Scope() : m_previous(Clock::installed()), m_clock(std::make_shared<TestClock>())
{
    Clock::install(m_clock);
}

TestClock::Scope::~Scope()
{
    Clock::install(m_previous);
    // The shared clock outlives the scope (a thread may still read it); what its
    // pending timers captured need not.
    std::lock_guard lock(m_clock->m_mutex);
    m_clock->m_timers.clear();
}
