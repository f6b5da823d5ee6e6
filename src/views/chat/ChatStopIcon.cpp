/*
 * Paints the stop mark in logical points on a transparent pixmap, so one routine serves different
 * sizes and pixel ratios.
 */
#include "views/chat/ChatStopIcon.h"

#include "theme/StudioIcons.h"
#include "theme/StudioTheme.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace ChatStopIcon {

QPixmap pixmap(Size size, qreal devicePixelRatio)
{
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : (qApp ? qApp->devicePixelRatio() : 1.0);
    QPixmap result(QSize(size.side, size.side) * ratio);
    // Set before painting: a side of 20 at ratio 2 has 40 device pixels, yet the coordinates below
    // still run to 20.
    result.setDevicePixelRatio(ratio);
    result.fill(Qt::transparent);

    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, size.side, size.side), size.cornerRadius, size.cornerRadius);
    painter.fillPath(shape, StudioTheme::withOpacity(StudioTheme::systemRed(), 0.88));

    const int symbol = int(std::lround(size.symbolSize));
    const QPixmap mark = StudioIcons::pixmap(QStringLiteral("stop.fill"), Qt::white, symbol);
    // Centres by the rounded symbol size the mark was requested at: side 26 and symbol 12 leave 7
    // at the left and top.
    const qreal offset = (size.side - symbol) / 2.0;
    painter.drawPixmap(QPointF(offset, offset), mark);
    return result;
}

} // namespace ChatStopIcon
