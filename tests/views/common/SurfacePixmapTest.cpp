#include "views/common/SurfacePixmap.h"

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

// The surface is painted once per size, pixel density and state, and drawn as painted.
TEST(SurfacePixmapTest, PaintsAgainOnlyWhenSizeOrStateChange)
{
    QWidget widget;
    widget.resize(40, 300);
    SurfacePixmap surface;
    int paints = 0;
    QColor colour(200, 40, 90, 128);
    const auto draw = [&](quint64 state) {
        QImage target(widget.size(), QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::black);
        QPainter painter(&target);
        surface.draw(widget, painter, state, [&](QPainter& p) {
            ++paints;
            p.fillRect(QRect(0, 0, widget.width(), widget.height() / 2), colour);
        });
        painter.end();
        return target;
    };
    QImage first = draw(0);
    EXPECT_EQ(paints, 1);
    // Drawn as painted: the tinted half over black, the other half untouched.
    EXPECT_EQ(first.pixelColor(20, 10).rgb(), QColor(100, 20, 45).rgb());
    EXPECT_EQ(first.pixelColor(20, 290).rgb(), QColor(Qt::black).rgb());

    const QImage again = draw(0);
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(again, first);

    widget.resize(40, 320);
    (void)draw(0);
    EXPECT_EQ(paints, 2);
    (void)draw(1);
    EXPECT_EQ(paints, 3);
    colour = QColor(Qt::white);
    surface.clear();
    EXPECT_EQ(draw(1).pixelColor(20, 10).rgb(), QColor(Qt::white).rgb());
    EXPECT_EQ(paints, 4);

    // A widget laid out to nothing has no surface to paint.
    widget.resize(40, 0);
    QImage target(10, 10, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&target);
    surface.draw(widget, painter, 1, [&](QPainter&) { ++paints; });
    EXPECT_EQ(paints, 4);
}
