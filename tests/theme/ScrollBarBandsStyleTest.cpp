#include "theme/ScrollBarBandsStyle.h"

#include "theme/StudioStyle.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleFactory>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Fusion, noting the height in device rows of every surface a scroll bar is drawn on.
class RowsSeenStyle final : public QProxyStyle {
public:
    explicit RowsSeenStyle(std::vector<int>* rows) : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), m_rows(rows) {}

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        if (control == CC_ScrollBar)
            m_rows->push_back(painter->device()->height());
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }

private:
    std::vector<int>* m_rows;
};

struct Bar {
    const char* name;
    Qt::Orientation orientation;
    QSize size;
    int value; // of 0..1000
    bool pressed;
};

QImage drawn(QStyle* style, const Bar& bar, qreal ratio)
{
    QScrollBar scrollBar(bar.orientation);
    scrollBar.setStyle(style);
    scrollBar.setPalette(StudioStyle::darkPalette());
    scrollBar.setRange(0, 1000);
    scrollBar.setPageStep(120);
    scrollBar.setValue(bar.value);
    scrollBar.setSliderDown(bar.pressed);
    scrollBar.resize(bar.size);
    QImage image(bar.size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(30, 32, 36));
    scrollBar.render(&image);
    return image;
}

} // namespace

// A bar painted a band at a time is the bar the base style paints in one pass, in every
// state and at one and two device pixels per point; no band is as tall as the rows the
// raster engine hands to its thread pool.
TEST(ScrollBarBandsStyleTest, PaintsTheBaseStylesBarInShortBands)
{
    const Bar bars[] = {
        {"tall, at the top", Qt::Vertical, QSize(14, 300), 0, false},
        {"tall, in the middle, pressed", Qt::Vertical, QSize(14, 300), 480, true},
        {"tall, at the end", Qt::Vertical, QSize(14, 301), 1000, false},
        {"short", Qt::Vertical, QSize(14, 60), 500, false},
        {"horizontal", Qt::Horizontal, QSize(400, 14), 700, false},
    };
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
    std::vector<int> rows;
    ScrollBarBandsStyle banded(new RowsSeenStyle(&rows));
    for (const Bar& bar : bars) {
        for (const qreal ratio : {qreal(1), qreal(2)}) {
            rows.clear();
            const QImage expected = drawn(plain.get(), bar, ratio);
            const QImage actual = drawn(&banded, bar, ratio);
            EXPECT_EQ(actual, expected) << bar.name << " x" << ratio;
            ASSERT_FALSE(rows.empty()) << bar.name;
            const int deviceRows = int(bar.size.height() * ratio);
            if (deviceRows >= 96) {
                EXPECT_GT(rows.size(), 1u) << bar.name << " x" << ratio;
                for (const int seen : rows)
                    EXPECT_LT(seen, 96) << bar.name << " x" << ratio;
            } else {
                EXPECT_EQ(rows.size(), 1u) << bar.name << " x" << ratio;
            }
        }
    }
}
