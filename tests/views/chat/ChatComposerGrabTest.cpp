/*
 * Renders the composer to an image and checks its input box by pixel: the height between the
 * outlines, an attachment's tile and the outline during a file drag. A test sets up its state,
 * takes the picture with shot(), then asks for boxRect(), in that order, because shot() first fits
 * the composer and can move or resize the box. Pixels are compared with theme colours within a
 * small tolerance.
 */
#include "ChatComposerFixture.h"

#include "theme/StudioTheme.h"
#include "views/chat/ComposerInputBox.h"

#include "support/RunPartsSeed.h"

#include <QDragEnterEvent>
#include <QImage>
#include <QMimeData>
#include <gtest/gtest.h>

namespace {

// Compares red, green and blue one by one and ignores alpha. With the default tolerance, 100
// against 103 is near and 100 against 104 is not.
bool composerGrabNear(QColor a, QColor b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

class ChatComposerGrabTest : public ChatComposerTest {
protected:
    QImage shot()
    {
        // Fitting runs the pending layout turns, so the picture shows the final height and not the
        // one from before the last change.
        fitComposer();
        return composer->grab().toImage();
    }
    QRect boxRect() const
    {
        const QWidget* box = composer->inputBox();
        // Moves the box into the composer's coordinates, which are those of the picture. One image
        // pixel is taken as one widget unit.
        return QRect(box->mapTo(composer.get(), QPoint(0, 0)), box->size());
    }
    // The rows of the box's top and bottom outline, found from the pixels of a column
    // clear of the rounded corners and of any text.
    std::pair<int, int> outlineRows(const QImage& image) const
    {
        const QRect box = boxRect();
        const int x = box.right() - 20;
        int top = -1;
        int bottom = -1;
        // Starts and ends four rows outside the box so that an outline drawn slightly off is still
        // found. The first row that is not panel-coloured becomes the top, the last one the
        // bottom; with none, both stay -1 and the height works out as 1, which matches no expected
        // value.
        for (int y = box.top() - 4; y <= box.bottom() + 4; ++y) {
            if (composerGrabNear(image.pixelColor(x, y), StudioTheme::panel()))
                continue;
            if (top < 0)
                top = y;
            bottom = y;
        }
        return {top, bottom};
    }
};

} // namespace

TEST_F(ChatComposerGrabTest, TheBoxIsEightyPointsOfTextBetweenTwelvePointGaps)
{
    const QImage image = shot();
    const auto [top, bottom] = outlineRows(image);
    // 12 + 80 + 12, outline included.
    EXPECT_EQ(bottom - top + 1, 12 + ChatComposer::kTextMinHeight + 12);

    // A 1-point border: the outer column is the border, the next already the panel.
    const QRect box = boxRect();
    const int y = box.center().y();
    EXPECT_FALSE(composerGrabNear(image.pixelColor(box.left(), y), StudioTheme::panel()));
    EXPECT_TRUE(composerGrabNear(image.pixelColor(box.left() + 1, y), StudioTheme::panel()));
}

TEST_F(ChatComposerGrabTest, AttachmentsShrinkTheTextToSixtyFourPoints)
{
    const QString picture = testHome.path(QStringLiteral("leaf.png"));
    QImage leaf(64, 64, QImage::Format_RGB32);
    leaf.fill(Qt::green);
    ASSERT_TRUE(leaf.save(picture));
    RunPartsSeed(engine.runs()).queued().addAttachments({QUrl::fromLocalFile(picture)});

    const QImage image = shot();
    const auto [top, bottom] = outlineRows(image);
    // Read after the picture, when the row has its laid-out height. The gaps above and below the
    // text are 8 here, not 12.
    const int row = composer->attachmentRow()->height();
    EXPECT_LE(row, 10 + ChatComposer::kAttachmentRowMaxHeight + 4);
    EXPECT_EQ(bottom - top + 1, row + 8 + ChatComposer::kTextMinHeightWithAttachments + 8);

    // The picture's tile shows inside the box, above the text.
    const QRect box = boxRect();
    bool sawLeaf = false;
    // Looks for one green pixel in the left 120 columns of the row's height. Testing sawLeaf in
    // both loop headers ends both at the first hit.
    for (int y = box.top(); y < box.top() + row && !sawLeaf; ++y) {
        for (int x = box.left(); x < box.left() + 120 && !sawLeaf; ++x)
            sawLeaf = composerGrabNear(image.pixelColor(x, y), QColor(Qt::green), 8);
    }
    EXPECT_TRUE(sawLeaf);
}

TEST_F(ChatComposerGrabTest, AHoveringFileDragDrawsATwoPointAccentOutline)
{
    const QString file = testHome.path(QStringLiteral("drag.txt"));
    ASSERT_TRUE(writeTestFile(file, "x"));
    // The events only borrow this object, so it must outlive them.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(file)});
    QDragEnterEvent enter(QPoint(4, 4), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(composer->inputBox(), &enter);
    ASSERT_TRUE(composer->isDropTargeted());

    const QImage image = shot();
    const QRect box = boxRect();
    const int y = box.center().y();
    EXPECT_TRUE(composerGrabNear(image.pixelColor(box.left(), y), StudioTheme::accent()));
    EXPECT_TRUE(composerGrabNear(image.pixelColor(box.left() + 1, y), StudioTheme::accent()));
    EXPECT_TRUE(composerGrabNear(image.pixelColor(box.left() + 2, y), StudioTheme::panel()));
    // QRect::right() is the last column inside the box, so right() - 1 is the second column from
    // that edge, the mirror of left() + 1.
    EXPECT_TRUE(composerGrabNear(image.pixelColor(box.right() - 1, y), StudioTheme::accent()));

    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(composer->inputBox(), &leave);
    // Grabbed without fitting again, so the box and y measured above still apply.
    const QImage after = composer->grab().toImage();
    EXPECT_FALSE(composerGrabNear(after.pixelColor(box.left(), y), StudioTheme::accent()));
    EXPECT_TRUE(composerGrabNear(after.pixelColor(box.left() + 1, y), StudioTheme::panel()));
}
