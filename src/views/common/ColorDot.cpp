/*
 * Paints one antialiased circle without an outline, placed in the widget's own coordinates, in a
 * widget whose size is fixed at construction.
 */
#include "views/common/ColorDot.h"

#include <QPainter>

ColorDot::ColorDot(const QColor& color, QSize size, QRectF circle, QWidget* parent)
    : QWidget(parent), m_color(color), m_circle(circle)
{
    setFixedSize(size);
}

void ColorDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(m_circle);
}
