#include "theme/StudioStyle.h"

#include "theme/StudioTheme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QWidget>

namespace StudioStyle {

QPalette darkPalette()
{
    QPalette palette;
    const QColor text = StudioTheme::primaryText();
    palette.setColor(QPalette::Window, StudioTheme::bg());
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, StudioTheme::editor());
    palette.setColor(QPalette::AlternateBase, StudioTheme::panel());
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, StudioTheme::panel());
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::ToolTipBase, StudioTheme::panel());
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, StudioTheme::muted());
    palette.setColor(QPalette::Highlight, StudioTheme::accent());
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Light, StudioTheme::panel().lighter(130));
    palette.setColor(QPalette::Midlight, StudioTheme::panel().lighter(115));
    palette.setColor(QPalette::Mid, StudioTheme::sidebar());
    palette.setColor(QPalette::Dark, StudioTheme::bg());
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, StudioTheme::muted());
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, StudioTheme::muted());
    palette.setColor(QPalette::Disabled, QPalette::Text, StudioTheme::muted());
    return palette;
}

QWidget* dividerLine(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, StudioTheme::border());
    line->setPalette(palette);
    return line;
}

void setForeground(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, color);
    widget->setPalette(palette);
}

void setBackground(QWidget* widget, const QColor& color)
{
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
}

void setPage(QWidget* widget)
{
    setBackground(widget, StudioTheme::bg());
    setForeground(widget, StudioTheme::primaryText());
}

void paintCard(QPainter& painter, const QRect& rect, qreal radius, const QColor& fill, const QColor& outline)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.fillPath(shape, fill);
    painter.setPen(QPen(outline, 1));
    // Only the outline: the caller's brush must not paint over the fill.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    painter.restore();
}

} // namespace StudioStyle
