/*
 * Paints a rounded fill behind a clickable row and opens the context menu from items asked for at
 * that moment.
 */
#include "views/workspace/SidebarListRow.h"

#include <QContextMenuEvent>
#include <QPainter>
#include <QPainterPath>

SidebarListRow::SidebarListRow(QWidget* parent) : PlainButton(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void SidebarListRow::setFill(const QColor& fill)
{
    m_fill = fill;
    update();
}

void SidebarListRow::setMenuProvider(std::function<SidebarMenu::Items()> provider)
{
    m_menu = std::move(provider);
}

void SidebarListRow::paintEvent(QPaintEvent*)
{
    // The base class's painting is not called in either case, so the row itself draws nothing but
    // this fill.
    if (m_fill.alpha() == 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(shape, m_fill);
}

void SidebarListRow::contextMenuEvent(QContextMenuEvent* event)
{
    // A provider that returns an empty list shows no menu, and the base class is not asked
    // instead.
    if (m_menu)
        SidebarMenu::popup(m_menu(), this, event->globalPos());
    else
        PlainButton::contextMenuEvent(event);
}
