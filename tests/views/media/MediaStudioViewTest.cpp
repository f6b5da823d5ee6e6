/*
 * Drives the media studio, with its preview, thumbnail strip, mode picker and prompt, on the
 * fixture's MediaStore and a fake Stable Diffusion server. Files are put into the library first,
 * and showStudio() then waits for the reload that lists them. Selecting an asset in the store
 * moves the preview and the strip, while a click on a thumbnail goes the other way and sets the
 * store's selection. Generating sends the prompt through the store to the fake server, and the
 * view follows the store's busy state and status. Server replies have to be set before the click
 * that needs them.
 */
#include "MediaViewsFixture.h"

#include "services/engine/AgentEngine.h"
#include "services/engine/live/LiveState.h"
#include "services/media/MediaLibrarySection.h"
#include "support/FakeOpeners.h"
#include "theme/StudioTheme.h"
#include "views/common/LineClampedLabel.h"
#include "views/common/SegmentedPicker.h"
#include "views/media/MediaPreviewArea.h"
#include "views/media/MediaPromptField.h"
#include "views/media/MediaSidebarDetail.h"
#include "views/media/MediaStudioView.h"
#include "views/media/MediaThumbnail.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Adds studio helpers to the fixture. View and test share the fixture's media store, so a change
// made on it directly shows in the view.
class MediaStudioViewTest : public MediaViewsFixture {
protected:
    // The studio as the centre column shows it: on screen, so it reloads the library.
    std::unique_ptr<MediaStudioView> showStudio()
    {
        // Connected before the view is built, so the reload cannot slip by unseen, and
        // disconnected before returning because the lambda refers to this local.
        bool reloaded = false;
        const QMetaObject::Connection watch
            = QObject::connect(&media, &MediaStore::assetsChanged, [&reloaded] { reloaded = true; });
        auto view = std::make_unique<MediaStudioView>(media);
        view->resize(900, 700);
        view->show();
        // ASSERT cannot be used in a function that returns a value, so a missing reload is
        // recorded and the view is still returned.
        EXPECT_TRUE(processEventsUntil([&reloaded] { return reloaded; }));
        QObject::disconnect(watch);
        return view;
    }
    // Gives null when the strip does not hold the path, for instance because the file is too old
    // for the strip's limit.
    MediaThumbnail* thumbOf(const MediaStudioView& view, const QString& path) const
    {
        for (MediaThumbnail* thumb : view.thumbnails()) {
            if (thumb->path() == path)
                return thumb;
        }
        return nullptr;
    }
    // Replaces the whole prompt at once without key events. Tests that need the Return key send it
    // separately.
    void type(MediaStudioView& view, const QString& text) { view.promptField()->setPlainText(text); }
};

// What the preview and the strip show is decided by the file's name and content, never by
// the kind the library recorded.
TEST_F(MediaStudioViewTest, PreviewAndThumbnailFollowTheFileNotItsKind)
{
    // One file with what the preview and the strip must make of it; the path is relative to the
    // media folder.
    struct Case {
        QString file;
        QByteArray bytes;
        MediaPreviewArea::Content preview;
        QString stripSymbol; // empty: the image itself
    };
    // The movie entries hold no movie data, so the name alone makes them videos, with upper-case
    // .MOV accepted and .webm not. Images depend on their bytes: PNG data named .jpg is shown,
    // while text named .png gives nothing and the cube.
    const QList<Case> cases{
        {"Normal/photo.png", smallPng(), MediaPreviewArea::Content::image, ""},
        {"Normal/PHOTO_AS.jpg", smallPng(), MediaPreviewArea::Content::image, ""}, // a PNG under another name
        {"Normal/CLIP.MOV", "not really a movie", MediaPreviewArea::Content::video, "play.circle.fill"},
        {"story.mp4", "not really a movie", MediaPreviewArea::Content::video, "play.circle.fill"},
        {"story.webm", "webm bytes", MediaPreviewArea::Content::nothing, "cube"},
        {"models/ship.glb", "glTF", MediaPreviewArea::Content::model3D, "cube"},
        {"Normal/broken.png", "no image at all", MediaPreviewArea::Content::nothing, "cube"},
    };
    for (const Case& c : cases)
        put(c.file, c.bytes);
    auto view = showStudio();
    ASSERT_TRUE(processEventsUntil([&] { return media.assets().size() == cases.size(); }));
    // Library kinds that would mislead: every asset claims to be an image.
    QList<MediaAsset> misleading = media.assets();
    for (MediaAsset& asset : misleading)
        asset.kind = "png";
    // From here each asset says "png", the clips and the model included. A preview or thumbnail
    // that went by the kind would now treat story.mp4 as an image and fail its row.
    media.setAssets(misleading);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const QString path = mediaDir() + "/" + c.file;
        const std::optional<MediaAsset> asset = assetAt(path);
        ASSERT_TRUE(asset);
        media.setSelectedID(asset->id);
        // The preview may still be loading after a selection, and its content counts only when
        // that has ended.
        ASSERT_TRUE(processEventsUntil([&] { return !view->preview()->isLoading(); }));
        EXPECT_EQ(view->preview()->content(), c.preview);
        // Looked up in each round by path, so the test does not depend on the strip's order or on
        // thumbnails kept from before setAssets().
        MediaThumbnail* thumb = thumbOf(*view, path);
        ASSERT_TRUE(thumb);
        thumb->load();
        ASSERT_TRUE(processEventsUntil([&] { return thumb->isSettled(); }));
        EXPECT_EQ(thumb->symbol(), c.stripSymbol);
        // The symbol and the picture exclude each other: an empty symbol must go with a drawn
        // image, any other symbol with none.
        EXPECT_EQ(thumb->showsImage(), c.stripSymbol.isEmpty());
        EXPECT_TRUE(thumb->isSelected());
    }
}

// With no files there is nothing to select, and the preview reports "empty". That differs from
// "nothing", which the table above expects for a selected file that cannot be previewed.
TEST_F(MediaStudioViewTest, EmptyLibraryShowsTheEmptyStateWithTheStatus)
{
    auto view = showStudio();
    EXPECT_EQ(view->preview()->content(), MediaPreviewArea::Content::empty);
    EXPECT_EQ(view->preview()->emptyStatusLabel()->text(), media.status());
    EXPECT_TRUE(view->thumbnails().isEmpty());
    EXPECT_FALSE(view->preview()->veil()->isVisible());
}

// Ages run from 0 to 30, so img_30 is the oldest and drops out. The store still holds all 31
// assets: the limit of thirty belongs to the strip, not to the library.
TEST_F(MediaStudioViewTest, TheStripShowsTheNewestThirty)
{
    for (int i = 0; i < 31; ++i)
        put(QString("Normal/img_%1.png").arg(i, 2, 10, QChar('0')), smallPng(), i);
    auto view = showStudio();
    ASSERT_TRUE(processEventsUntil([&] { return media.assets().size() == 31; }));
    ASSERT_EQ(view->thumbnails().size(), 30);
    EXPECT_EQ(view->thumbnails().first()->path(), mediaDir() + "/Normal/img_00.png");
    EXPECT_EQ(view->thumbnails().last()->path(), mediaDir() + "/Normal/img_29.png");
}

// Checks the order of the segments, since other steps pick a mode by its index, and that the title
// field is shown for a story and hidden for a photo.
TEST_F(MediaStudioViewTest, ModesPlaceholdersAndTheTitleField)
{
    auto view = showStudio();
    EXPECT_EQ(view->mode(), MediaStudioView::GenMode::story);
    QStringList segments;
    for (int i = 0; i < view->modePicker()->count(); ++i)
        segments << view->modePicker()->segment(i)->text();
    EXPECT_EQ(segments, QStringList({"Story Video", "Photo", "Clip", "3D"}));
    // The raw name is the label on the segment, not the name of the enumerator: "Clip" stands for
    // video. The match is case-sensitive, and an unknown name gives no value instead of a default
    // mode.
    EXPECT_EQ(MediaStudioView::fromRaw("Clip"), MediaStudioView::GenMode::video);
    EXPECT_FALSE(MediaStudioView::fromRaw("clip"));
    EXPECT_TRUE(view->titleField()->isVisible());
    EXPECT_LE(MediaStudioView::placeholder(MediaStudioView::GenMode::story).size(), 90);

    // Hiding the field must not clear it. The title typed here has to be back after a detour
    // through Photo.
    view->titleField()->setText("My Epic");
    QTest::mouseClick(view->modePicker()->segment(1), Qt::LeftButton);
    EXPECT_EQ(view->mode(), MediaStudioView::GenMode::photo);
    EXPECT_FALSE(view->titleField()->isVisible());
    EXPECT_EQ(view->promptField()->placeholderText(), "Photorealistic portrait…");
    view->setMode(MediaStudioView::GenMode::story);
    EXPECT_TRUE(view->titleField()->isVisible());
    EXPECT_EQ(view->titleField()->text(), "My Epic");
}

// Tests the rule on its own first, then through the button and the Return key, and last during a
// running render.
TEST_F(MediaStudioViewTest, GenerateIsOfferedOnlyForARealPromptWhileIdle)
{
    // White space around the prompt does not count, so " cat " passes and a prompt of blanks, line
    // breaks and tabs does not. A running job refuses even a good prompt.
    EXPECT_FALSE(MediaStudioView::canGenerate(" \n\t ", false));
    EXPECT_TRUE(MediaStudioView::canGenerate(" cat ", false));
    EXPECT_FALSE(MediaStudioView::canGenerate("cat", true));

    auto view = showStudio();
    EXPECT_FALSE(view->generateButton()->isEnabled());
    type(*view, "  \n  ");
    EXPECT_FALSE(view->generateButton()->isEnabled());
    const QString before = media.status();
    // Return is a second way to start a render and must obey the same rule as the button. The loop
    // runs for 50 ms so that a render started by mistake has time to change the status or reach
    // the server.
    QTest::keyClick(view->promptField(), Qt::Key_Return);
    processEventsUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(media.status(), before);
    EXPECT_TRUE(sd.requests("POST", "/sdapi/v1/txt2img").isEmpty());

    // While a render is held, the button is off and the veil shows the store's status.
    sd.setReply("POST", "/sdapi/v1/txt2img", renderReply(true));
    view->setMode(MediaStudioView::GenMode::photo);
    type(*view, "a lighthouse");
    ASSERT_TRUE(view->generateButton()->isEnabled());
    QTest::mouseClick(view->generateButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return media.isGenerating(); }));
    EXPECT_FALSE(view->generateButton()->isEnabled());
    EXPECT_TRUE(view->preview()->veil()->isVisible());
    EXPECT_EQ(view->preview()->busyStatusLabel()->text(), media.status());
    // The request must have reached the server before the release, so that there is a held reply
    // to let go.
    ASSERT_TRUE(processEventsUntil([&] { return sd.requests("POST", "/sdapi/v1/txt2img").size() == 1; },
                                   std::chrono::seconds(30)));
    sd.releaseHeld();
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(view->generateButton()->isEnabled());
    EXPECT_FALSE(view->preview()->veil()->isVisible());
}

// The photo goes to the Normal folder whatever section the sidebar shows, and the prompt
// stays so the same request can go again at once.
TEST_F(MediaStudioViewTest, AStudioPhotoLandsInNormalAndThePromptStays)
{
    auto view = showStudio();
    // Set to the other section on purpose: the new photo must still go to Normal and take the
    // sidebar's section back there with it.
    media.setSection(MediaLibrarySection::adult);
    view->setMode(MediaStudioView::GenMode::photo);
    type(*view, "  a red fox in snow \n");
    QTest::mouseClick(view->generateButton(), Qt::LeftButton);
    // Waits for the selection as well as the end of the job, because a store that has not begun is
    // not generating either.
    ASSERT_TRUE(processEventsUntil([&] { return media.selected().has_value() && !media.isGenerating(); },
                                   std::chrono::seconds(60)));
    const MediaAsset made = *media.selected();
    EXPECT_TRUE(made.path.startsWith(mediaDir() + "/Normal/")) << made.path.toStdString();
    EXPECT_FALSE(made.isAdult);
    // The asset records the trimmed prompt, while the field, checked further down, keeps the text
    // exactly as typed with its spaces and line break.
    EXPECT_EQ(made.prompt, "a red fox in snow");
    EXPECT_EQ(media.section(), MediaLibrarySection::normal);
    EXPECT_EQ(media.status(), "Image saved to Normal folder");
    ASSERT_FALSE(view->thumbnails().isEmpty());
    // The new photo is the newest file, so it heads the strip, and it is selected without a click.
    EXPECT_EQ(view->thumbnails().first()->path(), made.path);
    EXPECT_TRUE(view->thumbnails().first()->isSelected());
    EXPECT_EQ(view->prompt(), "  a red fox in snow \n");

    QTest::keyClick(view->promptField(), Qt::Key_Return);
    // The recorded requests add up over the test, so two means that Return sent one more after the
    // button's.
    ASSERT_TRUE(processEventsUntil([&] { return sd.requests("POST", "/sdapi/v1/txt2img").size() == 2; }));
    ASSERT_TRUE(waitIdle());
    const QList<FakeHttpServer::RecordedRequest> renders = sd.requests("POST", "/sdapi/v1/txt2img");
    EXPECT_TRUE(QString::fromUtf8(renders.last().body).contains("a red fox in snow"));
}

// A photo with servers that answer only error pages: the studio, the engine's status
// line and its progress card end with what the servers answered, not a step of the
// render and not a guess about GPUs.
TEST_F(MediaStudioViewTest, AFailedPhotoEndsItsProgressWithWhatTheServersAnswered)
{
    // Neither the store nor the view is handed this engine, yet its live state has to follow the
    // photo. It must exist before the render starts in order to see the progress.
    AgentEngine engine;
    FakeHttpServer comfy{QStringLiteral("127.0.0.1")};
    comfy.setReply("GET", "/system_stats", FakeHttpServer::json("{}", 404));
    // Points the ComfyUI address at the local fake, so both servers the studio can ask answer with
    // 404 and their addresses are known to the checks below.
    MediaConfig::comfyUIURLSetting.set(comfy.baseUrl());
    sd.setReply("GET", "/sdapi/v1/sd-models", FakeHttpServer::json(R"({"detail":"Not Found"})", 404));
    auto view = showStudio();
    view->setMode(MediaStudioView::GenMode::photo);
    type(*view, "a red fox in snow");
    QTest::mouseClick(view->generateButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return !media.isGenerating(); }, std::chrono::seconds(60)));
    // The store's flag and the engine's progress are separate, so the end of one does not prove
    // that the other has arrived.
    ASSERT_TRUE(processEventsUntil([&] { return engine.live().jobProgress().phase == QLatin1String("Failed"); }));

    // The expected sentence names the server, the HTTP code and the path. The engine's detail is
    // this sentence alone; the studio's status starts with it and also carries the one about
    // ComfyUI.
    const QString sdSeen = "SD API at " + sd.baseUrl() + " answered HTTP 404 to /sdapi/v1/sd-models.";
    EXPECT_EQ(engine.live().statusLine(), "⚠ Failed · " + sdSeen);
    // A failed job still fills its bar, so the card does not look as if work were going on.
    EXPECT_EQ(engine.live().jobProgress().fraction, 1.0);
    EXPECT_EQ(engine.live().jobProgress().detail, sdSeen);
    EXPECT_TRUE(media.status().startsWith("❌ " + sdSeen)) << media.status().toStdString();
    EXPECT_TRUE(media.status().contains("ComfyUI at " + comfy.baseUrl() + " answered HTTP 404 to /system_stats."))
        << media.status().toStdString();
    EXPECT_FALSE(media.status().contains("GPU"));
    // The refused model list already settles the matter, and no prompt is posted for rendering.
    EXPECT_TRUE(sd.requests("POST", "/sdapi/v1/txt2img").isEmpty());
}

// Clicks the file that comes second in the strip, so a selection that always fell on the newest
// file would not pass.
TEST_F(MediaStudioViewTest, ClickingAThumbnailSelectsIt)
{
    const QString older = put("Normal/older.png", smallPng(), 5);
    put("Normal/newer.png", smallPng(), 1);
    auto view = showStudio();
    ASSERT_TRUE(processEventsUntil([&] { return view->thumbnails().size() == 2; }));
    MediaThumbnail* thumb = thumbOf(*view, older);
    QTest::mouseClick(thumb, Qt::LeftButton);
    ASSERT_TRUE(media.selected());
    EXPECT_EQ(media.selected()->path, older);
    EXPECT_TRUE(thumb->isSelected());
    EXPECT_FALSE(thumbOf(*view, mediaDir() + "/Normal/newer.png")->isSelected());
}

// The strip's selection ring and the empty state's status colour, as drawn.
TEST_F(MediaStudioViewTest, TheRingAndTheStatusAreDrawnInTheirColours)
{
    put("Normal/a.png", smallPng(Qt::black));
    auto view = showStudio();
    ASSERT_TRUE(processEventsUntil([&] { return view->thumbnails().size() == 1; }));
    MediaThumbnail* thumb = view->thumbnails().first();
    thumb->load();
    ASSERT_TRUE(processEventsUntil([&] { return thumb->isSettled(); }));
    // Set on the thumbnail itself and not through the store, so only the drawing is tested here.
    thumb->setSelected(true);
    const QImage ring = thumb->grab().toImage();
    // The grabbed image is in device pixels, so the row is the pixel ratio: row 1 at a ratio of 1,
    // row 2 at a ratio of 2. Either way it lies one logical pixel below the top edge, on the ring.
    const QColor edge = ring.pixelColor(ring.width() / 2, int(ring.devicePixelRatio()));
    EXPECT_EQ(edge.rgb(), StudioTheme::accent().rgb());
    thumb->setSelected(false);
    const QColor plain = thumb->grab().toImage().pixelColor(ring.width() / 2, int(ring.devicePixelRatio()));
    // Without the ring the same spot shows the black picture, which proves that the accent colour
    // came from the selection.
    EXPECT_EQ(plain.rgb(), QColor(Qt::black).rgb());

    // The library still holds a file, but with no selection the preview goes back to its empty
    // state, and the status label can be examined.
    media.setSelectedID(std::nullopt);
    EXPECT_EQ(view->preview()->emptyStatusLabel()->color(), StudioTheme::systemOrange());
    const QImage status = view->preview()->emptyStatusLabel()->grab().toImage();
    // The edges of letters are blended with the background, so a given pixel may be off in colour.
    // One pixel of pure orange anywhere is enough, and both loops stop at the first.
    bool orange = false;
    for (int y = 0; y < status.height() && !orange; ++y) {
        for (int x = 0; x < status.width() && !orange; ++x)
            orange = status.pixelColor(x, y).rgb() == StudioTheme::systemOrange().rgb();
    }
    EXPECT_TRUE(orange);
}

} // namespace

namespace {

// No file manager answers on the bus here, so the folder of the model opens instead.
TEST_F(MediaStudioViewTest, TheModelCardRevealsItsFile)
{
    // Put in place before the click, so that the opener started by the reveal button is recorded
    // in the test's own folder.
    FakeOpeners openers(testHome.path("openers"));
    const QString model = put("models/ship.glb", "glTF");
    auto view = showStudio();
    // Needs the finished reload in showStudio(): before that the store would have no asset at this
    // path to take the id from.
    media.setSelectedID(assetAt(model)->id);
    ASSERT_EQ(view->preview()->content(), MediaPreviewArea::Content::model3D);
    QTest::mouseClick(view->preview()->revealButton(), Qt::LeftButton);
    // The opener's call is recorded some time after the click, so the list is polled until it has
    // an entry. The recorded argument is the "models" folder and not ship.glb itself.
    ASSERT_TRUE(processEventsUntil([&] { return !openers.calls().isEmpty(); }));
    EXPECT_EQ(openers.calls(), QStringList{"xdg-open: " + mediaDir() + "/models|"});
}

} // namespace
