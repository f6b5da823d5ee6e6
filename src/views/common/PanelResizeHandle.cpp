/*
 * Turns mouse drags on a thin bar into writes of a size that lives with the caller. A press
 * records the global pointer position, the first move past the threshold reads the starting size
 * through the binding, and later moves write a clamped size computed from those two. Release and
 * hiding both end the drag through the same reset. The resize cursor is pushed on enter and popped
 * on leave, hide or destruction, with one flag keeping the two in balance.
 */
#include "views/common/PanelResizeHandle.h"

#include "theme/StudioTheme.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

// A press becomes a drag once the pointer has moved this far with the button held.
constexpr qreal resizeHandleDragThreshold = 1.0;

} // namespace

PanelResizeHandle::PanelResizeHandle(Edge edge, Binding width, double minWidth, double maxWidth, QWidget* parent)
    : QWidget(parent), m_edge(edge), m_width(std::move(width)), m_minWidth(minWidth), m_maxWidth(maxWidth)
{
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    if (isVertical()) {
        setFixedWidth(thickness);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    } else {
        setFixedHeight(thickness);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
}

PanelResizeHandle::~PanelResizeHandle()
{
    // The override cursor belongs to the application, so an entry left on its stack would outlive
    // this widget.
    popCursor();
}

void PanelResizeHandle::setBounds(double minWidth, double maxWidth)
{
    m_minWidth = minWidth;
    m_maxWidth = maxWidth;
}

// Worked example: a trailing panel that began at 300 and a drag 40 to the right give 300 - 40 =
// 260; with a minimum of 280 the result is 280. Movement across the other axis is ignored.
double PanelResizeHandle::proposedSize(Edge edge, double start, QPointF translation, double minWidth, double maxWidth)
{
    const bool horizontal = edge == Edge::leading || edge == Edge::trailing;
    const double t = horizontal ? translation.x() : translation.y();
    const bool grows = edge == Edge::leading || edge == Edge::top;
    const double proposed = grows ? start + t : start - t;
    return std::min(std::max(proposed, minWidth), maxWidth);
}

bool PanelResizeHandle::isVertical() const
{
    return m_edge == Edge::leading || m_edge == Edge::trailing;
}

void PanelResizeHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), StudioTheme::border());
    QRectF line;
    if (isVertical())
        line = QRectF((width() - 2) / 2.0, 0, 2, height());
    else
        line = QRectF(0, (height() - 2) / 2.0, width(), 2);
    QPainterPath path;
    path.addRoundedRect(line, 1, 1);
    painter.fillPath(path, QColor::fromRgbF(1, 1, 1, 0.12f));
}

void PanelResizeHandle::pushCursor()
{
    // Override cursors stack, so a second push without a pop would leave one behind after the
    // single restore.
    if (m_cursorPushed)
        return;
    QGuiApplication::setOverrideCursor(isVertical() ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    m_cursorPushed = true;
}

void PanelResizeHandle::popCursor()
{
    if (!m_cursorPushed)
        return;
    QGuiApplication::restoreOverrideCursor();
    m_cursorPushed = false;
}

void PanelResizeHandle::enterEvent(QEnterEvent* event)
{
    pushCursor();
    QWidget::enterEvent(event);
}

void PanelResizeHandle::leaveEvent(QEvent* event)
{
    popCursor();
    QWidget::leaveEvent(event);
}

void PanelResizeHandle::hideEvent(QHideEvent* event)
{
    // A hidden bar gets no leave: the cursor it pushed would stay for good.
    popCursor();
    endDrag();
    QWidget::hideEvent(event);
}

void PanelResizeHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressGlobal = event->globalPosition();
    m_dragging = false;
    event->accept();
}

void PanelResizeHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressGlobal || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPointF translation = event->globalPosition() - *m_pressGlobal;
    if (!m_dragging) {
        // The distance counts in both directions: a move of (0.6, 0.6) is about 0.85 and stays a
        // press, while (1, 0) starts the drag.
        if (std::hypot(translation.x(), translation.y()) < resizeHandleDragThreshold)
            return;
        m_dragging = true;
    }
    // Read once per drag. Every step applies the whole translation to this value, so rounding or
    // clamping in one step does not carry into the next.
    if (!m_dragStart && m_width.get)
        m_dragStart = m_width.get();
    if (!m_dragStart)
        return;
    const double size = proposedSize(m_edge, *m_dragStart, translation, m_minWidth, maxWidth());
    if (m_width.set)
        m_width.set(size);
    event->accept();
}

void PanelResizeHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        endDrag();
    QWidget::mouseReleaseEvent(event);
}

void PanelResizeHandle::endDrag()
{
    m_pressGlobal.reset();
    m_dragStart.reset();
    m_dragging = false;
}
