/*
 * Watches every event of the application until the first paint inside one window, then takes the
 * filter off and reports through a zero timer.
 */
#include "FirstFrameWatch.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

FirstFrameWatch::FirstFrameWatch(QWidget* window, std::function<void()> done)
    : QObject(window), m_window(window), m_done(std::move(done))
{
    qApp->installEventFilter(this);
}

bool FirstFrameWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->window() == m_window) {
        m_seen = true;
        qApp->removeEventFilter(this);
        // With the watch as context object, destroying the window first cancels the call.
        QTimer::singleShot(0, this, [this] { m_done(); });
    }
    return QObject::eventFilter(watched, event);
}
