#pragma once

#include "platform/Clock.h"

#include <QList>
#include <mutex>
#include <vector>

// A clock that tests drive. sleepFor() returns at once after moving the clock forward
// by the requested time (and records it); timers fire in advance().
class TestClock : public Clock {
public:
    explicit TestClock(QDateTime start = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC));

    QDateTime now() const override;
    qint64 monotonicMs() const override;
    bool sleepFor(std::chrono::milliseconds duration, const CancelToken* cancel = nullptr) override;
    std::shared_ptr<void> singleShot(std::chrono::milliseconds delay, QObject* context,
                                     std::function<void()> fn) override;
    std::shared_ptr<void> repeating(std::chrono::milliseconds interval, QObject* context,
                                    std::function<void()> fn) override;

    // Moves time forward and runs, on the calling thread, every timer that falls due.
    void advance(std::chrono::milliseconds duration);
    void setNow(const QDateTime& date);
    // Every duration passed to sleepFor, in order.
    QList<std::chrono::milliseconds> sleeps() const;

    // Installs a new TestClock as the shared clock for one scope.
    class Scope;

private:
    struct Timer;
    std::shared_ptr<void> addTimer(std::chrono::milliseconds delay, std::chrono::milliseconds interval,
                                   QObject* context, std::function<void()> fn);
    void moveToLocked(qint64 monotonicMs);

    mutable std::mutex m_mutex;
    qint64 m_nowMs;
    qint64 m_monotonicMs = 0;
    quint64 m_nextSequence = 0;
    QList<std::chrono::milliseconds> m_sleeps;
    std::vector<std::shared_ptr<Timer>> m_timers;
};

class TestClock::Scope {
public:
    Scope();
    ~Scope();
    TestClock& clock() { return *m_clock; }

private:
    std::shared_ptr<Clock> m_previous;
    std::shared_ptr<TestClock> m_clock;
};
