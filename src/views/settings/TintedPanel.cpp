/*
 * Paints its whole area as one rounded rectangle without an outline, asking the theme for the text
 * colour at each paint and applying m_opacity to it.
 */
#include "views/settings/TintedPanel.h"

#include "theme/StudioTheme.h"

#include <QPainter>

TintedPanel::TintedPanel(qreal opacity, qreal radius, QWidget* parent)
    : QWidget(parent)
    , m_opacity(opacity)
    , m_radius(radius)
{
}

void TintedPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(StudioTheme::withOpacity(StudioTheme::primaryText(), m_opacity));
    painter.drawRoundedRect(rect(), m_radius, m_radius);
}
