/*
 * Draws a rounded card over the widget's whole rectangle; after construction only the outline can
 * change, and setting the colour it already has returns early and saves a repaint.
 */
#include "views/chat/ChatRoundedCard.h"

#include "theme/StudioStyle.h"

#include <QPainter>

ChatRoundedCard::ChatRoundedCard(qreal radius, const QColor& fill, const QColor& outline, QWidget* parent)
    : QWidget(parent)
    , m_radius(radius)
    , m_fill(fill)
    , m_outline(outline)
{
}

void ChatRoundedCard::setOutline(const QColor& outline)
{
    if (outline == m_outline)
        return;
    m_outline = outline;
    update();
}

void ChatRoundedCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    StudioStyle::paintCard(painter, rect(), m_radius, m_fill, m_outline);
}
