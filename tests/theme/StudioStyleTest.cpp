#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstdlib>
#include <optional>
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

namespace {

// A ground with something on it, so that blending shows.
QImage cardGround(const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor(30, 40, 50));
    painter.fillRect(QRect(0, 0, size.width() / 2, size.height()), QColor(200, 120, 40));
    return image;
}

int largestChannelDifference(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            worst = std::max({worst, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                              std::abs(p.blue() - q.blue()), std::abs(p.alpha() - q.alpha())});
        }
    }
    return worst;
}

} // namespace

// However a card is put together, it shows the pixels of its rounded path:
// large and small, translucent or not, at an offset, and at twice the pixel density.
TEST(StudioStyleTest, CardPaintsThePixelsOfItsRoundedPath)
{
    struct Case {
        const char* name;
        QRect rect;
        qreal radius;
        QColor fill;
        QColor outline;
        qreal ratio;
    };
    const QList<Case> cases{
        {"live run block", QRect(3, 5, 300, 180), 12, StudioTheme::withOpacity(StudioTheme::panel(), 0.55),
         StudioTheme::withOpacity(StudioTheme::systemPurple(), 0.25), 1},
        {"opaque, small radius", QRect(0, 0, 40, 24), 4, StudioTheme::panel(), StudioTheme::border(), 1},
        {"fractional radius", QRect(7, 2, 61, 33), 8.5, QColor(255, 255, 255, 30), QColor(0, 0, 0, 200), 1},
        {"too small to slice", QRect(1, 1, 20, 12), 10, QColor(10, 200, 90, 128), QColor(255, 0, 0), 1},
        {"twice the density", QRect(4, 4, 120, 70), 10, QColor(80, 90, 200, 160), QColor(255, 255, 255, 90), 2},
    };
    for (const Case& c : cases) {
        const QSize size(c.rect.right() + 8, c.rect.bottom() + 8);
        QImage expected = cardGround(size * c.ratio);
        QImage actual = expected.copy();
        expected.setDevicePixelRatio(c.ratio);
        actual.setDevicePixelRatio(c.ratio);
        {
            QPainter painter(&expected);
            StudioStyle::paintCardPath(painter, c.rect, c.radius, c.fill, c.outline);
        }
        {
            QPainter painter(&actual);
            StudioStyle::paintCard(painter, c.rect, c.radius, c.fill, c.outline);
        }
        EXPECT_LE(largestChannelDifference(expected, actual), 2) << c.name;
    }
}

// Painting in bands shows exactly the pixels of one pass, whatever is painted inside the
// area (a tinted fill, an antialiased outline, a gradient), at twice the pixel density,
// under a scaled painter whose bands meet inside pixels, and inside the clip the caller
// had set, which it leaves as it was.
TEST(StudioStyleTest, PaintingInBandsGivesThePixelsOfOnePass)
{
    struct Case {
        const char* name;
        qreal ratio;
        qreal scale;
        std::optional<QRect> callersClip;
    };
    const QList<Case> cases{
        {"plain", 1, 1, std::nullopt},
        {"twice the density", 2, 1, std::nullopt},
        {"scaled painter", 1, 1.5, std::nullopt},
        {"inside the caller's clip", 1, 1, QRect(9, 40, 50, 170)},
    };
    const QRect area(3, 3, 70, 231);
    const auto paint = [&area](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(area, QColor(20, 200, 120, 90));
        QLinearGradient gradient(area.topLeft(), area.bottomLeft());
        gradient.setColorAt(0, QColor(255, 255, 255, 60));
        gradient.setColorAt(1, QColor(0, 0, 80, 200));
        painter.fillRect(area.adjusted(10, 10, -30, -10), gradient);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(area).adjusted(1, 1, -1, -1), 11, 11);
        painter.setPen(QPen(QColor(255, 255, 255, 40), 1.5));
        painter.drawPath(shape);
    };
    for (const Case& c : cases) {
        QImage expected = cardGround(QSize(90, 250) * c.ratio * c.scale);
        QImage actual = expected.copy();
        expected.setDevicePixelRatio(c.ratio);
        actual.setDevicePixelRatio(c.ratio);
        {
            QPainter painter(&expected);
            painter.scale(c.scale, c.scale);
            if (c.callersClip)
                painter.setClipRect(*c.callersClip);
            paint(painter);
        }
        {
            QPainter painter(&actual);
            painter.scale(c.scale, c.scale);
            if (c.callersClip)
                painter.setClipRect(*c.callersClip);
            const QRegion clipBefore = painter.clipRegion();
            StudioStyle::paintInBands(painter, area, [&] { paint(painter); });
            EXPECT_EQ(painter.hasClipping(), c.callersClip.has_value()) << c.name;
            EXPECT_EQ(painter.clipRegion(), clipBefore) << c.name;
        }
        EXPECT_EQ(largestChannelDifference(expected, actual), 0) << c.name;
    }
}
