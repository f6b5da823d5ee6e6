/*
 * Folds a burst of requests into one run, queued on the owner's event loop or delayed by a timer.
 */
#include "views/common/CoalescedCall.h"

#include <QTimer>

CoalescedCall::CoalescedCall(QObject& owner, std::function<void()> run, Pace pace)
    : m_owner(owner), m_run(std::move(run)), m_pace(pace)
{
}

void CoalescedCall::request()
{
    if (m_pending)
        return;
    m_pending = true;
    const qint64 since = m_lastRun.isValid() ? m_lastRun.elapsed() : frameMs;
    // A request 5 ms after the last run started waits 11 ms.
    if (m_pace == Pace::frame && since < frameMs) {
        QTimer::singleShot(int(frameMs - since), Qt::PreciseTimer, &m_owner, [this] { runNow(); });
        return;
    }
    QMetaObject::invokeMethod(&m_owner, [this] { runNow(); }, Qt::QueuedConnection);
}

void CoalescedCall::runNow()
{
    // Cleared before the run, so a request made during it schedules another.
    m_pending = false;
    if (m_pace == Pace::frame)
        m_lastRun.start();
    m_run();
}
