#include "views/common/CoalescedCall.h"

CoalescedCall::CoalescedCall(QObject& owner, std::function<void()> run) : m_owner(owner), m_run(std::move(run)) {}

void CoalescedCall::request()
{
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(
        &m_owner,
        [this] {
            m_pending = false;
            m_run();
        },
        Qt::QueuedConnection);
}
