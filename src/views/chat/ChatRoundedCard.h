#pragma once

#include <QColor>
#include <QWidget>

// A rounded rectangle of `radius` filled with `fill` and, unless `outline` is fully
// transparent, outlined by a 1-point line: the ground of the chat panel's cards and
// chips that draw their own.
class ChatRoundedCard : public QWidget {
    Q_OBJECT

public:
    ChatRoundedCard(qreal radius, const QColor& fill, const QColor& outline, QWidget* parent = nullptr);

    QColor fill() const { return m_fill; }
    QColor outline() const { return m_outline; }
    void setOutline(const QColor& outline);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius;
    QColor m_fill;
    QColor m_outline;
};
