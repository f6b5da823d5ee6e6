#include "app/AfterFirstFrame.h"

#include "platform/Clock.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

AfterFirstFrame::AfterFirstFrame(QWidget* view, std::function<void()> step)
    : QObject(view), m_view(view), m_step(std::move(step))
{
    // A frame paints the view's children, each with a paint event of its own: the
    // application sees them all, the view itself may paint nothing.
    qApp->installEventFilter(this);
}

void AfterFirstFrame::run(QWidget* view, std::function<void()> step, std::chrono::milliseconds fallback)
{
    if (!view || !step)
        return;
    auto* wait = new AfterFirstFrame(view, std::move(step));
    wait->m_fallback = Clock::shared().singleShot(fallback, wait, [wait] { wait->fire(); });
}

bool AfterFirstFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_painted && event->type() == QEvent::Paint && watched->isWidgetType() && m_view) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget == m_view || m_view->isAncestorOf(widget)) {
            m_painted = true;
            qApp->removeEventFilter(this);
            // The rest of the frame paints before the queue is read again.
            QTimer::singleShot(0, this, [this] { fire(); });
        }
    }
    return QObject::eventFilter(watched, event);
}

void AfterFirstFrame::fire()
{
    if (!m_step)
        return;
    qApp->removeEventFilter(this);
    const std::function<void()> step = std::move(m_step);
    m_step = nullptr;
    deleteLater();
    step();
}
