#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>

// A filled circle of one colour, the status dot before a row's text. The widget takes
// `size`; the circle fills `circle` inside it, so that a dot can sit level with the
// first line of a taller row.
class ColorDot : public QWidget {
public:
    ColorDot(const QColor& color, QSize size, QRectF circle, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    QRectF m_circle;
};
