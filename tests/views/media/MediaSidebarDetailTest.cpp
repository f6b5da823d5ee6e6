/*
 * Drives the sidebar's media grid against a real library folder filled through the fixture's
 * put(), whose third argument acts as an age: smaller numbers are listed first. Files must be put
 * before showGrid(), because the reload it waits for is what brings them into the grid. The tests
 * then click cells and picker segments or run context menu entries, and read the outcome from the
 * shared MediaStore, the workspace and the disk. Work that finishes later, such as image loading,
 * renaming or rendering, is waited for through processEventsUntil; section switches and selections
 * are checked right after the call.
 */
#include "MediaViewsFixture.h"

#include "theme/StudioTheme.h"
#include "views/common/LineClampedLabel.h"
#include "views/common/SegmentedPicker.h"
#include "views/media/MediaPreviewArea.h"
#include "views/media/MediaSidebarDetail.h"
#include "views/media/MediaStudioView.h"
#include "views/media/MediaThumbnail.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Adds the grid helpers to the fixture. The grid works on the fixture's own media and workspace
// objects, so a test can change either side and look at the other.
class MediaSidebarDetailTest : public MediaViewsFixture {
protected:
    std::unique_ptr<MediaSidebarDetail> showGrid()
    {
        // The watch is connected before the grid exists, so a reload started by the constructor or
        // by show() cannot be missed.
        bool reloaded = false;
        const QMetaObject::Connection watch
            = QObject::connect(&media, &MediaStore::assetsChanged, [&reloaded] { reloaded = true; });
        auto grid = std::make_unique<MediaSidebarDetail>(media, workspace);
        grid->resize(260, 600);
        grid->show();
        // EXPECT rather than ASSERT, since ASSERT returns without a value and this helper has to
        // return the grid.
        EXPECT_TRUE(processEventsUntil([&reloaded] { return reloaded; }));
        // The lambda holds a reference to a local of this function, while the store lives on.
        // Without the disconnect, the next assetsChanged would write to a variable that is gone.
        QObject::disconnect(watch);
        return grid;
    }
    // Looks the cell up afresh by its path and gives null for a path the grid does not show, such
    // as a file of the other section.
    static MediaThumbnail* cellOf(const MediaSidebarDetail& grid, const QString& path)
    {
        for (MediaThumbnail* cell : grid.cells()) {
            if (cell->path() == path)
                return cell;
        }
        return nullptr;
    }
    static QStringList shownPaths(const MediaSidebarDetail& grid)
    {
        QStringList paths;
        for (MediaThumbnail* cell : grid.cells())
            paths << cell->path();
        return paths;
    }
    // Runs a context menu entry by its exact text, including the "…" of "Rename…", without opening
    // the menu. A failed ASSERT or FAIL here ends only this helper, and the calling test goes on.
    void trigger(MediaSidebarDetail& grid, const QString& path, const QString& entry)
    {
        const std::optional<MediaAsset> asset = assetAt(path);
        ASSERT_TRUE(asset) << path.toStdString();
        // With no parent given, the menu belongs to the unique_ptr and dies on return. Whatever an
        // entry leaves running must therefore not depend on the menu.
        std::unique_ptr<QMenu> menu(grid.makeContextMenu(*asset, nullptr));
        for (QAction* action : menu->actions()) {
            if (action->text() == entry) {
                action->trigger();
                return;
            }
        }
        FAIL() << "no entry " << entry.toStdString();
    }
};

// Covers one section's list, the symbol of each kind of file, and how selection follows the
// section picker. Five files are put but four cells are expected, because the secret one lies
// under Adult.
TEST_F(MediaSidebarDetailTest, SectionsCellsAndSymbols)
{
    const QString photo = put("Normal/photo.png", smallPng(), 1);
    const QString clip = put("Normal/clip.MOV", "movie", 2);
    const QString model = put("Normal/ship.glb", "glTF", 3);
    const QString broken = put("Normal/broken.png", "nope", 4);
    const QString secret = put("Adult/secret.png", smallPng(), 5);
    auto grid = showGrid();
    ASSERT_TRUE(processEventsUntil([&] { return grid->cells().size() == 4; }));
    EXPECT_EQ(shownPaths(*grid), QStringList({photo, clip, model, broken}));

    // An empty symbol means the picture itself is drawn. The model and the undecodable PNG both
    // fall back to "photo" here, where the studio's strip uses "cube".
    const QList<std::pair<QString, QString>> symbols{{photo, ""}, {clip, "film"}, {model, "photo"}, {broken, "photo"}};
    for (const auto& [path, symbol] : symbols) {
        SCOPED_TRACE(path.toStdString());
        MediaThumbnail* cell = cellOf(*grid, path);
        cell->load();
        // Loading ends through the event loop, so the symbol is compared only once the cell has
        // settled.
        ASSERT_TRUE(processEventsUntil([&] { return cell->isSettled(); }));
        EXPECT_EQ(cell->symbol(), symbol);
    }

    // The photo is selected, then the picker shows the Adult section: no ring there.
    media.setSelectedID(assetAt(photo)->id);
    EXPECT_TRUE(cellOf(*grid, photo)->isSelected());
    QTest::mouseClick(grid->sectionPicker()->segment(1), Qt::LeftButton);
    EXPECT_EQ(media.section(), MediaLibrarySection::adult);
    // No events are processed between the click and this check, so the switch has to replace the
    // cells at once.
    EXPECT_EQ(shownPaths(*grid), QStringList({secret}));
    EXPECT_FALSE(grid->cells().first()->isSelected());

    // A click selects.
    QTest::mouseClick(grid->cells().first(), Qt::LeftButton);
    EXPECT_EQ(media.selected()->path, secret);
    EXPECT_TRUE(grid->cells().first()->isSelected());
}

// The ages run from 0 to 60, which makes n_60 the oldest of 61 files and the one left out. The
// Adult file must neither appear nor use up one of the sixty places.
TEST_F(MediaSidebarDetailTest, TheGridShowsTheNewestSixtyOfTheSection)
{
    for (int i = 0; i < 61; ++i)
        put(QString("Normal/n_%1.png").arg(i, 2, 10, QChar('0')), "x", i);
    put("Adult/a.png", "x");
    auto grid = showGrid();
    ASSERT_TRUE(processEventsUntil([&] { return grid->cells().size() == 60; }));
    EXPECT_EQ(grid->cells().first()->path(), mediaDir() + "/Normal/n_00.png");
    EXPECT_EQ(grid->cells().last()->path(), mediaDir() + "/Normal/n_59.png");
}

// Nothing is put, so showGrid() also relies on the store emitting assetsChanged for a reload that
// finds no files.
TEST_F(MediaSidebarDetailTest, AnEmptySectionKeepsHeaderPickerHintAndStatus)
{
    auto grid = showGrid();
    EXPECT_TRUE(grid->cells().isEmpty());
    EXPECT_EQ(grid->statusLabel()->text(), media.status());
    EXPECT_EQ(grid->sectionPicker()->segment(0)->text(), "Normal");
    EXPECT_EQ(grid->sectionPicker()->segment(1)->text(), "Adult");
}

// A double-click opens the studio in the centre, which reloads the library as it appears;
// the file stays selected there and the sidebar stays on Adult.
TEST_F(MediaSidebarDetailTest, DoubleClickOnAnAdultFileShowsItInTheStudio)
{
    put("Normal/photo.png", smallPng(), 1);
    const QString secret = put("Adult/secret.png", smallPng(Qt::blue), 2);
    workspace.onOpenMedia = [this](const QString& path) { media.selectAsset(path); };
    std::unique_ptr<MediaStudioView> studio;
    QObject::connect(&workspace, &WorkspaceStore::mainPanelChanged, [&] {
        // The studio is built inside the signal, as the panel changes, and the second condition
        // keeps a later change from building another.
        if (workspace.mainPanel() == MainPanel::media && !studio) {
            studio = std::make_unique<MediaStudioView>(media);
            studio->resize(800, 600);
            studio->show();
        }
    });
    auto grid = showGrid();
    QTest::mouseClick(grid->sectionPicker()->segment(1), Qt::LeftButton);
    ASSERT_EQ(grid->cells().size(), 1);
    // Watched only from here, after the grid's own load, so the wait below needs a reload that
    // follows the double-click.
    bool reloaded = false;
    QObject::connect(&media, &MediaStore::assetsChanged, [&reloaded] { reloaded = true; });
    QTest::mouseDClick(grid->cells().first(), Qt::LeftButton);

    EXPECT_EQ(workspace.mainPanel(), MainPanel::media);
    ASSERT_TRUE(studio);
    // Both conditions are needed: the selection made by the hook has to be there after the
    // studio's reload, not just before it.
    ASSERT_TRUE(processEventsUntil([&] { return reloaded && media.selected().has_value(); }));
    EXPECT_EQ(media.selected()->path, secret);
    EXPECT_EQ(media.section(), MediaLibrarySection::adult);
    ASSERT_TRUE(processEventsUntil([&] { return studio->preview()->content() == MediaPreviewArea::Content::image; }));
    ASSERT_EQ(grid->cells().size(), 1);
    EXPECT_TRUE(grid->cells().first()->isSelected());
}

// Switching the panel and selecting the file are separate steps. The selection is left to
// onOpenMedia, so with no hook set the centre changes and nothing is selected.
TEST_F(MediaSidebarDetailTest, OpenPreviewWithoutTheHookOnlySwitchesTheCentre)
{
    const QString photo = put("Normal/photo.png", smallPng());
    auto grid = showGrid();
    trigger(*grid, photo, "Open Preview");
    EXPECT_EQ(workspace.mainPanel(), MainPanel::media);
    EXPECT_FALSE(media.selected());
}

// Runs the entries one after another on the same three files, so the order matters: the photo is
// copied and duplicated before its rename removes the old path. The clip is an Adult file although
// the grid shows Normal, which works because the menu is made from an asset and not from a cell.
TEST_F(MediaSidebarDetailTest, MenuEntriesReachTheirActions)
{
    const QString photo = put("Normal/Red_fox.png", smallPng(), 1);
    const QString broken = put("Normal/broken.png", "nope", 2);
    const QString clip = put("Adult/clip.mp4", "movie", 3);
    auto grid = showGrid();
    std::unique_ptr<QMenu> menu(grid->makeContextMenu(*assetAt(photo), nullptr));
    QStringList entries;
    for (QAction* action : menu->actions())
        entries << (action->isSeparator() ? "—" : action->text());
    EXPECT_EQ(entries, QStringList({"Open Preview", "Show in Files", "Copy Path", "Copy Image", "—", "Rename…",
                                    "Duplicate", "Improve", "Generate New Version", "Delete"}));

    QClipboard* clipboard = QGuiApplication::clipboard();
    trigger(*grid, photo, "Copy Path");
    EXPECT_EQ(clipboard->text(), photo);
    trigger(*grid, photo, "Copy Image");
    EXPECT_FALSE(clipboard->image().isNull());
    // A known text goes in first, so a copy of the undecodable file that cleared or replaced the
    // clipboard would show.
    clipboard->setText("kept");
    trigger(*grid, broken, "Copy Image");
    EXPECT_EQ(clipboard->text(), "kept");

    trigger(*grid, photo, "Duplicate");
    ASSERT_TRUE(processEventsUntil([&] { return media.status() == "Duplicated"; }));
    EXPECT_TRUE(QFileInfo::exists(mediaDir() + "/Normal/Red_fox copy.png"));

    // No value stands for a rename dialog that was cancelled. Nothing signals that a rename did
    // not happen, so the loop simply runs for 100 ms before the file is checked.
    dialogs->renameTo = std::nullopt;
    trigger(*grid, photo, "Rename…");
    processEventsUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_TRUE(QFileInfo::exists(photo));
    dialogs->renameTo = QString("Fox.png");
    trigger(*grid, photo, "Rename…");
    ASSERT_TRUE(processEventsUntil([&] { return media.status() == "Renamed"; }));
    EXPECT_TRUE(QFileInfo::exists(mediaDir() + "/Normal/Fox.png"));
    EXPECT_FALSE(QFileInfo::exists(photo));

    // Improve on an Adult video asks for a new photo from its prompt, in the Adult section.
    trigger(*grid, clip, "Improve");
    ASSERT_TRUE(processEventsUntil([&] { return sd.requests("POST", "/sdapi/v1/txt2img").size() == 1; },
                                   std::chrono::seconds(30)));
    // The request has arrived, but its result is stored later; the selection and section are read
    // only when the store is idle again.
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(QString::fromUtf8(sd.requests("POST", "/sdapi/v1/txt2img").first().body)
                    .contains("clip, improved detail, higher quality"));
    ASSERT_TRUE(media.selected());
    EXPECT_TRUE(media.selected()->isAdult);
    EXPECT_EQ(media.section(), MediaLibrarySection::adult);

    trigger(*grid, broken, "Delete");
    ASSERT_TRUE(processEventsUntil([&] { return media.status() == "Deleted"; }));
    EXPECT_FALSE(QFileInfo::exists(broken));
    // The deletion went through without a question being put to the user.
    EXPECT_TRUE(dialogs->asked.isEmpty());
}

// Compares one drawn pixel before and after selection. The picture is black so that its edge
// cannot be mistaken for the accent colour.
TEST_F(MediaSidebarDetailTest, TheSelectedCellCarriesTheAccentRing)
{
    const QString photo = put("Normal/photo.png", smallPng(Qt::black));
    auto grid = showGrid();
    ASSERT_EQ(grid->cells().size(), 1);
    MediaThumbnail* cell = grid->cells().first();
    cell->load();
    ASSERT_TRUE(processEventsUntil([&] { return cell->isSettled(); }));
    const auto edge = [cell] {
        const QImage image = cell->grab().toImage();
        // The middle of the top row lies on the ring and away from the corners. grab() paints the
        // widget on the spot, so no events need to run after the selection changes.
        return image.pixelColor(image.width() / 2, 0).rgb();
    };
    const QRgb unselected = edge();
    media.setSelectedID(assetAt(photo)->id);
    EXPECT_EQ(edge(), StudioTheme::accent().rgb());
    EXPECT_NE(unselected, StudioTheme::accent().rgb());
}

} // namespace
