#include "theme/ExtensionIconStyle.h"

#include <QIcon>
#include <QImage>
#include <QStyleFactory>
#include <QStyleOption>
#include <gtest/gtest.h>
#include <memory>

// The arrows read without Qt's plugin search, when first drawn, are the style's own: the
// same sizes and the same pixels, whichever way the text runs.
TEST(ExtensionIconStyleTest, TheExtensionArrowsAreTheStylesOwn)
{
    struct Case {
        QStyle::StandardPixmap icon;
        Qt::LayoutDirection direction;
    };
    const Case cases[] = {
        {QStyle::SP_ToolBarHorizontalExtensionButton, Qt::LeftToRight},
        {QStyle::SP_ToolBarHorizontalExtensionButton, Qt::RightToLeft},
        {QStyle::SP_ToolBarVerticalExtensionButton, Qt::LeftToRight},
    };
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
    ExtensionIconStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
    for (const Case& c : cases) {
        QStyleOption option;
        option.direction = c.direction;
        const QIcon expected = plain->standardIcon(c.icon, &option);
        const QIcon drawn = style.standardIcon(c.icon, &option);
        ASSERT_FALSE(expected.availableSizes().isEmpty()) << c.icon;
        EXPECT_EQ(drawn.availableSizes(), expected.availableSizes()) << c.icon << " " << c.direction;
        for (const QSize& size : expected.availableSizes()) {
            // At the screen's ratio and at twice it (a HiDPI screen): read when first
            // drawn, the images are still scaled once.
            for (const qreal ratio : {qreal(-1), qreal(2)}) {
                const QPixmap mine = drawn.pixmap(size, ratio);
                const QPixmap theirs = expected.pixmap(size, ratio);
                EXPECT_EQ(mine.toImage().convertToFormat(QImage::Format_ARGB32),
                          theirs.toImage().convertToFormat(QImage::Format_ARGB32))
                    << c.icon << " " << c.direction << " at " << size.width() << "x" << size.height() << " x" << ratio;
                EXPECT_EQ(mine.devicePixelRatio(), theirs.devicePixelRatio());
            }
            EXPECT_EQ(drawn.actualSize(size), expected.actualSize(size));
        }
    }
}
