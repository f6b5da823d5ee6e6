#include "views/common/WindowFramePacer.h"

#include "platform/Clock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

WindowFramePacer::WindowFramePacer(QWidget& window) : QObject(&window), m_window(&window)
{
    window.installEventFilter(this);
}

bool WindowFramePacer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window || event->type() != QEvent::UpdateRequest)
        return false;
    const qint64 now = Clock::shared().monotonicMs();
    const qint64 since = m_lastFrameMs < 0 ? qint64(frameMs) : now - m_lastFrameMs;
    if (since < frameMs) {
        // The backing store keeps the dirty regions and asks no more until it has painted,
        // so the held frame paints everything dirtied until then.
        if (!m_held)
            m_held = Clock::shared().singleShot(std::chrono::milliseconds(frameMs - since), this,
                                                [this] { paintHeldFrame(); });
        return true;
    }
    m_held.reset();
    m_lastFrameMs = now;
    return false;
}

void WindowFramePacer::paintHeldFrame()
{
    m_held.reset();
    if (m_window)
        QCoreApplication::postEvent(m_window, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
}
