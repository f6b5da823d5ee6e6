/*
 * Sends three synthetic mouse events directly to the handle, synchronously, so the drag is over
 * when the function returns.
 */
#include "support/PanelHandleDrag.h"

#include "views/common/PanelResizeHandle.h"

#include <QApplication>
#include <QMouseEvent>

void dragPanelHandle(PanelResizeHandle* handle, QPointF translation)
{
    const QPointF start = handle->mapToGlobal(QPointF(handle->width() / 2.0, handle->height() / 2.0));
    const auto send = [&](QEvent::Type type, QPointF global, Qt::MouseButton button, Qt::MouseButtons buttons) {
        // Worked out anew for each event: if the handle moves during the drag, the same global
        // point has another local position.
        const QPointF local = handle->mapFromGlobal(global);
        QMouseEvent event(type, local, local, global, button, buttons, Qt::NoModifier);
        QApplication::sendEvent(handle, &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // A move is caused by no button, yet lists the left one as held; the release is the reverse.
    send(QEvent::MouseMove, start + translation, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, start + translation, Qt::LeftButton, Qt::NoButton);
}
