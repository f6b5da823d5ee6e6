#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

TEST(StudioStyleTest, CardFillIsNotPaintedOverByTheCallersBrush)
{
    QImage image(40, 24, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    // A brush left over from the drawing before the card, as a dot or a badge leaves it.
    painter.setBrush(Qt::red);
    StudioStyle::paintCard(painter, image.rect(), 4, StudioTheme::panel(), StudioTheme::border());
    painter.end();
    EXPECT_EQ(image.pixelColor(20, 12).rgb(), StudioTheme::panel().rgb());
}
