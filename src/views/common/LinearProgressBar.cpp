/*
 * Stores a value and a tint and paints them as a filled part over a rounded track; a new value or
 * tint only schedules a repaint, while a new preferred width asks the layout again.
 */
#include "views/common/LinearProgressBar.h"

#include "theme/StudioTheme.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

LinearProgressBar::LinearProgressBar(QWidget* parent)
    : QWidget(parent), m_tint(StudioTheme::systemBlue())
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kHeight);
}

void LinearProgressBar::setValue(double value)
{
    if (value == m_value)
        return;
    m_value = value;
    update();
}

void LinearProgressBar::setTint(const QColor& tint)
{
    m_tint = tint;
    update();
}

void LinearProgressBar::setPreferredWidth(int width)
{
    m_preferredWidth = width;
    updateGeometry();
}

QSize LinearProgressBar::sizeHint() const
{
    return {m_preferredWidth, kHeight};
}

QSize LinearProgressBar::minimumSizeHint() const
{
    return {8, kHeight};
}

void LinearProgressBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track(rect());
    const qreal radius = track.height() / 2;
    painter.setBrush(QColor(255, 255, 255, 31));
    painter.drawRoundedRect(track, radius, radius);

    // NaN draws as empty, like any value at or below 0.
    const double done = std::isnan(m_value) ? 0.0 : std::clamp(m_value, 0.0, 1.0);
    // Without this return, the minimum width below would draw a dot for an empty bar.
    if (done <= 0)
        return;
    QRectF filled = track;
    // Never narrower than it is high, so the round ends keep their shape: on a 200 wide track,
    // 0.01 gives 2 and is drawn 4 wide, 0.5 gives 100.
    filled.setWidth(std::max(track.height(), track.width() * done));
    painter.setBrush(m_tint);
    painter.drawRoundedRect(filled, radius, radius);
}
