/*
 * Repaints the cached surface when its pixel size, density or state differs, then copies it to the
 * widget in bands.
 */
#include "views/common/SurfacePixmap.h"

#include "theme/StudioStyle.h"

#include <QPainter>
#include <QWidget>

void SurfacePixmap::draw(const QWidget& widget, QPainter& painter, quint64 state,
                         const std::function<void(QPainter&)>& paint)
{
    const qreal ratio = widget.devicePixelRatioF();
    const QSize pixels = (QSizeF(widget.size()) * ratio).toSize();
    if (pixels.isEmpty())
        return;
    if (m_pixmap.isNull() || m_pixmap.size() != pixels || m_pixmap.devicePixelRatio() != ratio || m_state != state) {
        m_pixmap = QPixmap(pixels);
        // Set before the painter opens, so `paint` works in widget coordinates: at ratio 1.5, 200
        // units cover 300 pixels.
        m_pixmap.setDevicePixelRatio(ratio);
        m_pixmap.fill(Qt::transparent);
        m_state = state;
        QPainter surface(&m_pixmap);
        paint(surface);
    }
    StudioStyle::paintInBands(painter, widget.rect(), [&] { painter.drawPixmap(0, 0, m_pixmap); });
}
