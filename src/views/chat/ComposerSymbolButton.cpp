/*
 * Draws a fixed square button from one named symbol and an optional rounded ground. The setters
 * store the values and schedule a repaint, and paintEvent() reads them back, ground first so that
 * the symbol lies on top.
 */
#include "views/chat/ComposerSymbolButton.h"

#include "theme/StudioIcons.h"

#include <QPainter>
#include <QPainterPath>

ComposerSymbolButton::ComposerSymbolButton(int side, int symbolSize, QWidget* parent)
    : QAbstractButton(parent)
    , m_side(side)
    , m_symbolSize(symbolSize)
{
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    // A click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
}

void ComposerSymbolButton::setSymbol(const QString& name, const QColor& color)
{
    if (name == m_symbol && color == m_color)
        return;
    m_symbol = name;
    m_color = color;
    update();
}

void ComposerSymbolButton::setGround(const QColor& color, qreal cornerRadius)
{
    m_ground = color;
    m_cornerRadius = cornerRadius;
    update();
}

void ComposerSymbolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_ground.isValid()) {
        QPainterPath square;
        square.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
        painter.fillPath(square, m_ground);
    }
    const QPixmap mark = StudioIcons::pixmap(m_symbol, m_color, m_symbolSize);
    // Centred in whole points: a 15-point symbol in a 28-point button starts at 6.
    const QRect target((width() - m_symbolSize) / 2, (height() - m_symbolSize) / 2, m_symbolSize, m_symbolSize);
    painter.drawPixmap(target, mark);
}
