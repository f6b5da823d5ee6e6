/*
 * Checks how attachments appear in the composer: which kind of tile a file gets, how large its
 * picture is decoded, how the row lays tiles out, and how small thumbnails are drawn. Files are
 * written into the test home first, since the kind depends on what can be read from disk as well
 * as on the name. Pictures are red on one side and green on the other, so single pixels reveal
 * which part of them is shown. Removal runs as a round trip: a tile's button emits an id, the
 * owner edits its list, and the row is rebuilt from that list.
 */
#include "support/TestHome.h"

#include "theme/StudioTheme.h"
#include "views/chat/ComposerAttachmentTiles.h"
#include "views/common/LineClampedLabel.h"
#include "views/common/PlainButton.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using TileKind = ComposerAttachmentTiles::Kind;

// The name labels inside a tile (the label class has no meta-object of its own, so
// findChildren cannot tell it from any widget).
QList<LineClampedLabel*> tileNameLabels(const QWidget* tile)
{
    // The search covers every depth, so a label nested in an inner widget is found as well; a tile
    // without one gives an empty list.
    QList<LineClampedLabel*> labels;
    for (QWidget* child : tile->findChildren<QWidget*>()) {
        if (auto* label = dynamic_cast<LineClampedLabel*>(child))
            labels.append(label);
    }
    return labels;
}

// Supplies files, attachments and colour checks to the tests below. Everything is written under
// the test home, and the helpers return full paths ready to attach.
class ComposerAttachmentTilesTest : public TestHomeFixture {
protected:
    // A picture of `size`: red on its left half, green on its right half.
    QString picture(const QString& name, QSize size = QSize(64, 64), const char* format = "PNG")
    {
        // The green half takes whatever the integer division leaves, so an odd width has no
        // uncovered column: a width of 9 gives 4 red and 5 green. The painter must end before the
        // save, while nothing is drawing on the image any more. EXPECT is used because a fatal
        // assertion cannot return from a function with a result.
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::red);
        QPainter painter(&image);
        painter.fillRect(QRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height()), Qt::green);
        painter.end();
        const QString path = testHome.path(name);
        EXPECT_TRUE(image.save(path, format));
        return path;
    }

    QString file(const QString& name, const QByteArray& bytes = "text\n")
    {
        const QString path = testHome.path(name);
        EXPECT_TRUE(writeTestFile(path, bytes));
        return path;
    }

    // Each call makes a new id, so attaching one path twice gives two different attachments; a
    // test that compares ids must keep the value. The directory flag is the caller's word and is
    // not looked up on disk.
    static ChatAttachment attach(const QString& path, bool directory = false)
    {
        return ChatAttachment{QUuid::createUuid(), QUrl::fromLocalFile(path), directory};
    }

    // The limits leave room for small colour shifts from scaling, while a blend of both halves
    // matches neither check.
    static bool isReddish(QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }
    static bool isGreenish(QColor c) { return c.green() > 200 && c.red() < 60 && c.blue() < 60; }
};

TEST_F(ComposerAttachmentTilesTest, WhatEachAttachmentShows)
{
    const QString folder = testHome.path("Assets");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Written and then deleted, so the path has a picture's extension but nothing behind it.
    const QString gone = picture("gone.jpg", QSize(8, 8), "JPG");
    QFile::remove(gone);
    struct Case {
        const char* name;
        ChatAttachment attachment;
        TileKind expected;
    };
    // The extension alone does not make a picture: a file that cannot be decoded or is missing
    // falls back to the plain file tile. The capitals show that the extension's case does not
    // matter.
    const Case cases[] = {
        {"a folder", attach(folder, true), TileKind::folder},
        {"a picture with its extension in capitals", attach(picture("PHOTO.PNG")), TileKind::image},
        {"a JPEG", attach(picture("shot.jpeg", QSize(16, 9), "JPG")), TileKind::image},
        {"an SVG is a document", attach(file("logo.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>")),
         TileKind::file},
        {"an image extension that does not decode", attach(file("fake.png", "not a picture")), TileKind::file},
        {"a picture deleted after it was attached", attach(gone), TileKind::file},
        {"HEIC this build cannot read", attach(file("IMG_0001.HEIC", QByteArray(64, '\x01'))), TileKind::file},
        {"a text file", attach(file("notes.txt")), TileKind::file},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ComposerAttachmentTiles::Preview shown = ComposerAttachmentTiles::preview(c.attachment, QSize(72, 72));
        EXPECT_EQ(shown.kind, c.expected);
        // A decoded image comes with the picture kind only; for folders and files it must be null.
        EXPECT_EQ(shown.image.isNull(), c.expected != TileKind::image);
    }
}

TEST_F(ComposerAttachmentTilesTest, LargePicturesAreDecodedAtTheSizeTheyFill)
{
    // The picture is scaled to cover the square, not to fit inside it: the height goes from 1000
    // to 72, a factor of 0.072, and the width from 2000 to 144. Fitting would give 72 by 36 and
    // leave gaps.
    const QString big = picture("wide.png", QSize(2000, 1000));
    const ComposerAttachmentTiles::Preview shown = ComposerAttachmentTiles::preview(attach(big), QSize(72, 72));
    ASSERT_EQ(shown.kind, TileKind::image);
    EXPECT_EQ(shown.image.size(), QSize(144, 72));
}

TEST_F(ComposerAttachmentTilesTest, TilesFolderPillAndRemoveButtons)
{
    const QString folder = testHome.path("Design Assets");
    ASSERT_TRUE(QDir().mkpath(folder));
    // One attachment of each kind, in a fixed order that the indexes below rely on: 0 is the
    // folder, 1 the picture, 2 the document.
    const ChatAttachment pill = attach(folder, true);
    const ChatAttachment image = attach(picture("wide.png", QSize(200, 100)));
    const ChatAttachment doc = attach(file("a-very-long-file-name-that-never-ends-for-the-tile.txt"));

    ComposerAttachmentTiles row;
    row.setAttachments({pill, image, doc});
    row.show();
    // Geometry is read from here on, so the pending layout has to run first.
    QApplication::processEvents();

    ASSERT_EQ(row.tileKinds(), (QList<TileKind>{TileKind::folder, TileKind::image, TileKind::file}));
    const QList<QWidget*> tiles = row.tiles();
    ASSERT_EQ(tiles.size(), 3);
    // Square tiles are 72 points plus the button's overhang; the pill has its own size.
    const int overhang = ComposerAttachmentTiles::kRemoveOverhang;
    // The overhang is added to both sides because the remove button sticks out past the top and
    // the trailing edge, and it must stay inside the tile widget to be drawn and clicked.
    EXPECT_EQ(tiles.at(1)->size(), QSize(72 + overhang, 72 + overhang));
    EXPECT_EQ(tiles.at(2)->size(), QSize(72 + overhang, 72 + overhang));
    EXPECT_NE(tiles.at(0)->width(), 72 + overhang);
    // In list order, left to right, 8 points apart.
    EXPECT_EQ(tiles.at(1)->x() - tiles.at(0)->geometry().right() - 1, 8);
    EXPECT_LT(tiles.at(1)->x(), tiles.at(2)->x());

    for (QWidget* tile : tiles) {
        const QList<PlainButton*> buttons = tile->findChildren<PlainButton*>();
        ASSERT_EQ(buttons.size(), 1);
        // The button's top-trailing corner overhangs the tile's by 4 right and 4 up.
        EXPECT_EQ(buttons.first()->geometry().right() + 1, tile->width());
        EXPECT_EQ(buttons.first()->y(), 0);
    }

    // The picture fills its square: the wide image's middle shows, cut at both sides.
    const QImage face = tiles.at(1)->grab().toImage();
    // A grab is measured in device pixels, so the points are scaled by its ratio. The square
    // starts below the overhang, hence the shift in y; x needs none, as the overhang is on the
    // right.
    const qreal ratio = face.devicePixelRatio();
    const auto at = [&](int x, int y) { return face.pixelColor(qRound(x * ratio), qRound((y + overhang) * ratio)); };
    // At 200 by 100 the picture covers the square as 144 by 72, losing 36 at each side. Point 20
    // is then column 56 of the scaled picture, left of the colour border at 72, and point 52 is
    // column 88, right of it. A crop from the left edge would be red at both.
    EXPECT_TRUE(isReddish(at(20, 36))) << at(20, 36).name().toStdString();
    EXPECT_TRUE(isGreenish(at(52, 36))) << at(52, 36).name().toStdString();

    // A long file name takes at most two lines, the last one cut.
    const QList<LineClampedLabel*> names = tileNameLabels(tiles.at(2));
    ASSERT_EQ(names.size(), 1);
    // Asking with the label's own width gives the lines as they break in this tile.
    const QStringList lines = names.first()->displayedLines(names.first()->width());
    EXPECT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026)));
    // The folder pill keeps its name on one line.
    const QList<LineClampedLabel*> pillName = tileNameLabels(tiles.at(0));
    ASSERT_EQ(pillName.size(), 1);
    EXPECT_EQ(pillName.first()->maxLines(), 1);
    EXPECT_EQ(pillName.first()->text(), "Design Assets");
}

TEST_F(ComposerAttachmentTilesTest, RemoveAsksByIdAndTheRowFollowsTheList)
{
    // The middle one of three is removed later, so taking out the wrong end would leave a
    // different pair.
    const ChatAttachment a = attach(file("a.txt")), b = attach(file("b.txt")), c = attach(file("c.txt"));
    ComposerAttachmentTiles row;
    QSignalSpy removals(&row, &ComposerAttachmentTiles::removeRequested);
    // The panel's own answer to a removal: the list without it.
    QList<ChatAttachment> list{a, b, c};
    // The row is rebuilt while the clicked button is still emitting, so the old tile has to
    // outlive this call.
    QObject::connect(&row, &ComposerAttachmentTiles::removeRequested, &row, [&](const QUuid& id) {
        list.removeIf([&id](const ChatAttachment& item) { return item.id == id; });
        row.setAttachments(list);
    });
    row.setAttachments(list);
    row.show();
    QApplication::processEvents();

    row.tiles().at(1)->findChild<PlainButton*>()->click();
    ASSERT_EQ(removals.count(), 1);
    EXPECT_EQ(removals.first().first().value<QUuid>(), b.id);
    QApplication::processEvents();
    EXPECT_EQ(row.attachments(), (QList<ChatAttachment>{a, c}));
    ASSERT_EQ(row.tiles().size(), 2);
    // The labels are read as well as the list, to show that the visible tiles match it in content
    // and order.
    EXPECT_EQ(tileNameLabels(row.tiles().at(0)).value(0)->text(), "a.txt");
    EXPECT_EQ(tileNameLabels(row.tiles().at(1)).value(0)->text(), "c.txt");

    row.setAttachments({});
    // The old tiles go once the event loop is back.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The button search sees whatever is still parented to the row, so an empty result shows that
    // the old tiles were destroyed and not merely dropped from the row's list.
    EXPECT_TRUE(row.tiles().isEmpty());
    EXPECT_TRUE(row.findChildren<PlainButton*>().isEmpty());
}

TEST_F(ComposerAttachmentTilesTest, Thumbnails)
{
    const QString folder = testHome.path("Assets");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString red = testHome.path("red.png");
    // One solid colour, because the red and green border of picture() would run through the centre
    // pixel sampled below.
    QImage solid(40, 20, QImage::Format_RGB32);
    solid.fill(Qt::red);
    ASSERT_TRUE(solid.save(red));

    // Works in the image's own pixels, so the same code finds the middle at either ratio.
    const auto centre = [](const QPixmap& thumb) {
        const QImage image = thumb.toImage();
        return image.pixelColor(image.width() / 2, image.height() / 2);
    };
    const auto dominant = [](const QPixmap& thumb) {
        // The most opaque pixel: the symbol's colour.
        const QImage image = thumb.toImage();
        // Starting from full transparency, any visible pixel wins, and faint pixels on smoothed
        // edges lose to the solid inside. Among equals the first one found stays.
        QColor best(Qt::transparent);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() > best.alpha())
                    best = image.pixelColor(x, y);
        return best;
    };

    // The thumbnail keeps its 28 points at both ratios, while its pixels grow from 28 to 56 a
    // side.
    for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        const QPixmap picture = ComposerAttachmentTiles::attachmentThumb(attach(red), ratio);
        EXPECT_EQ(picture.deviceIndependentSize(), QSizeF(28, 28));
        EXPECT_TRUE(isReddish(centre(picture)));
        // Cropped with rounded corners: the very corner stays clear.
        EXPECT_LT(picture.toImage().pixelColor(0, 0).alpha(), 128);

        const QColor folderColour = dominant(ComposerAttachmentTiles::attachmentThumb(attach(folder, true), ratio));
        // The folder symbol must be clearly blue; a blank thumbnail would give 0 for both channels
        // and fail.
        EXPECT_GT(folderColour.blue(), folderColour.red() + 80);
        const QColor fileColour = dominant(ComposerAttachmentTiles::attachmentThumb(attach(file("n.txt")), ratio));
        // The muted grey: no colour cast, and translucent.
        EXPECT_LT(std::abs(fileColour.red() - fileColour.blue()), 16);
        // The small allowance covers rounding when the translucent colour is stored and read back.
        EXPECT_LE(fileColour.alpha(), StudioTheme::muted().alpha() + 2);
    }
}

} // namespace
