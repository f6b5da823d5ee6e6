/*
 * Checks how a picture request becomes a render plan, a file name and a checkpoint. The first
 * tests pass prompts and arguments straight to the planner and compare the plan it returns, so
 * they need neither a server nor files. The path and checkpoint tests depend on two process-wide
 * hooks, the installed clock and the model list source. They replace the hook before the call and
 * put it back or clear it afterwards, because the tests that follow in the same process read the
 * same hooks.
 */
#include "services/media/ImageRenderPlanner.h"

#include "services/media/MediaCheckpoint.h"
#include "support/TestClock.h"
#include "support/TestHome.h"

#include <QDir>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// One prompt with the plan it must give. The gen size is what gets rendered and the target size
// what is delivered, so 512×512 with a target of 640×640 means an enlargement after the render.
struct RenderRow {
    const char* prompt;
    ImageSizePreset preset;
    int genWidth, genHeight, targetWidth, targetHeight, steps;
    ImageOutputFormat format;
    // Bytes; empty when the plan must carry no size limit at all.
    std::optional<qint64> cap;
    // The exact progress text, or null to leave the text of this row unchecked.
    const char* hint;
};

TEST(ImageRenderPlannerTest, SizeFormatAndCapFromTheRequest)
{
    using P = ImageSizePreset;
    using F = ImageOutputFormat;
    // Units in a prompt are decimal: "5 mb" gives 5,000,000 bytes and "500 kb" gives 500,000. A
    // cap also changes the sizes: the small preset delivers 512×512 without one, but 640×640 in 10
    // steps for 500 KB.
    const RenderRow rows[] = {
        {"a sunset wallpaper", P::huge, 1344, 768, 3840, 2160, 26, F::png, {},
         "Huge (~5 min) · 1344×768 → 3840×2160 PNG · ~5–8 min GPU · 20–40 min CPU"},
        {"a cat photo", P::small, 512, 512, 512, 512, 12, F::jpeg, {},
         "Small (JPEG, ~1–2 min) · 512×512 JPG · ~1–2 min GPU · 4–8 min CPU"},
        {"a cat, 5 mb", P::normal, 640, 640, 1280, 1280, 16, F::jpeg, 5'000'000,
         "640×640 → 1280×1280 JPG · target ≤5.0 MB · ~2–3 min GPU · 8–12 min CPU"},
        {"logo 500 kb", P::small, 512, 512, 640, 640, 10, F::jpeg, 500'000,
         "512×512 → 640×640 JPG · target ≤500 KB · ~1–2 min GPU · 4–8 min CPU"},
        // The file-size table overrides a format asked for, except in its last row.
        {"a 5 mb wallpaper as png", P::normal, 640, 640, 1280, 1280, 16, F::jpeg, 5'000'000, nullptr},
        {"a 30 mb wallpaper as jpeg", P::huge, 1344, 768, 3840, 2160, 26, F::jpeg, 30'000'000, nullptr},
        {"a 30 mb wallpaper", P::huge, 1344, 768, 3840, 2160, 26, F::png, 30'000'000, nullptr},
        // Speed wins over the size class.
        {"a huge image of a castle, quick", P::small, 512, 512, 512, 512, 12, F::jpeg, {}, nullptr},
        {"a normal photo as webp", P::normal, 768, 432, 1920, 1080, 18, F::webp, {}, nullptr},
    };
    for (const RenderRow& row : rows) {
        const ImageRenderPlan plan = ImageRenderPlanner::plan(row.prompt, {});
        EXPECT_EQ(plan.preset, row.preset) << row.prompt;
        // Compared as one list, so a failure prints the five numbers side by side.
        EXPECT_EQ(QList<int>({plan.genWidth, plan.genHeight, plan.targetWidth, plan.targetHeight, plan.steps}),
                  QList<int>({row.genWidth, row.genHeight, row.targetWidth, row.targetHeight, row.steps}))
            << row.prompt;
        EXPECT_EQ(plan.format, row.format) << row.prompt;
        EXPECT_EQ(plan.targetMaxBytes, row.cap) << row.prompt;
        if (row.hint) {
            // The hint holds non-ASCII signs such as × and ≤, so the literal has to be decoded as
            // UTF-8.
            EXPECT_EQ(plan.progressHint(), QString::fromUtf8(row.hint)) << row.prompt;
        }
    }
    // Arguments: the format argument wins over the prompt, a size in the prompt over the argument.
    const ImageRenderPlan fromArgs = ImageRenderPlanner::plan(
        "a quick sketch as png", {{"format", "webp"}, {"target_mb", "0.2"}, {"size_preset", "huge"}});
    // The text "0.2" is read as a number, 0.2 × 1,000,000 = 200,000 bytes. That cap picks JPEG
    // over both the webp argument and the png in the prompt.
    EXPECT_EQ(fromArgs.format, ImageOutputFormat::jpeg); // the 0.2 MB row
    EXPECT_EQ(fromArgs.targetMaxBytes, 200'000);
    EXPECT_EQ(ImageRenderPlanner::plan("a 2 mb fox", {{"target_mb", 40}}).targetMaxBytes, 2'000'000);
}

TEST(ImageRenderPlannerTest, ATargetNoCapCanHoldCountsAsNone)
{
    // The plan without a target is the yardstick. Whole plans are compared, so an unusable target
    // may not shift the size, steps or format either.
    const ImageRenderPlan plain = ImageRenderPlanner::plan("a fox", {});
    // The finite values fail on range: 1e14 MB would be 1e20 bytes, while a qint64 ends near
    // 9.2e18.
    for (const QVariant& target : {QVariant(std::numeric_limits<double>::infinity()), QVariant(std::nan("")),
                                   QVariant(1e300), QVariant("inf"), QVariant("1e14")})
        EXPECT_EQ(ImageRenderPlanner::plan("a fox", {{"target_mb", target}}), plain) << target.toString().toStdString();
    // Too large in the prompt: the argument is read instead.
    EXPECT_EQ(ImageRenderPlanner::plan("a 99999999999999999999 mb fox", {{"target_mb", 2}}).targetMaxBytes, 2'000'000);
    EXPECT_TRUE(ImageSizePlanner::wantsWallpaper4K("a 4k desktop background"));
    // Asking for speed cancels the 4K wallpaper, just as it beats "huge" in the table above.
    EXPECT_FALSE(ImageSizePlanner::wantsWallpaper4K("a quick 4k wallpaper"));
}

TEST(ImageRenderPlannerTest, FileTitleAndUniquePath)
{
    // Filler words, the format and the pixel size drop out of the title, and the remaining words
    // are joined with underscores.
    EXPECT_EQ(ImageRenderPlanner::photoTitle("a cat photo"), "cat");
    EXPECT_EQ(ImageRenderPlanner::photoTitle("make me a huge image of the Golden Gate at dusk as png 1920x1080"),
              "of_golden_gate_at_dusk");
    EXPECT_EQ(ImageRenderPlanner::photoTitle("a photo, please!"), "photo");
    // A title is cut at 42 characters, so a long prompt cannot make an overlong file name.
    EXPECT_EQ(ImageRenderPlanner::photoTitle(QString(60, 'x')).size(), 42);

    TestHome home;
    auto clock = std::make_shared<TestClock>();
    clock->setNow(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    // The clock is shared by the whole process, so the one in place is kept and installed again at
    // the end.
    const auto previous = Clock::installed();
    Clock::install(clock);
    const QString dir = home.path("media");
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString first = ImageRenderPlanner::uniqueSavePath("a cat photo", ImageOutputFormat::jpeg, dir);
    // The fixed time 2026-03-04 05:06:07 becomes 20260304_050607. What follows the last underscore
    // is left open, since that part makes the path unique.
    EXPECT_TRUE(first.startsWith(dir + "/cat_20260304_050607_")) << first.toStdString();
    EXPECT_TRUE(first.endsWith(".jpg"));
    Clock::install(previous);
}

// The intent of the prompt names a preferred preset, and the server's model list decides whether
// it can be used.
TEST(ImageRenderPlannerTest, CheckpointForTheRequestFollowsTheServer)
{
    TestHome home;
    struct Case {
        const char* request;
        QStringList models; // empty: the server cannot be asked
        const char* id;
    };
    const Case cases[] = {
        {"an anime girl", {}, "sd15"}, // an SDXL preset is not trusted without the server
        {"an anime girl", {"ponyDiffusionV7_v7.safetensors"}, "pony_v7"},
        {"a real photo of a dog", {"realvisxlV60B1_v60B1VAE", "v1-5-pruned-emaonly"}, "realvis_v6"},
        {"a real photo of a dog", {"v1-5-pruned-emaonly.safetensors"}, "sd15"},
        {"a castle", {"juggernautXL_v9RdphotoLightning"}, "juggernaut_xl"}, // the only one loaded
    };
    for (const Case& c : cases) {
        const QStringList models = c.models;
        // The source owns its copy of the list, as it stays installed after this pass of the loop.
        // An empty list is turned into nullopt, which stands for a server that gave no answer.
        MediaCheckpoint::setModelListSource(
            [models]() -> std::optional<QStringList> { return models.isEmpty() ? std::nullopt : std::optional(models); });
        EXPECT_EQ(MediaCheckpoint::bestForIntent(c.request).id, c.id) << c.request << " " << models.join(",").toStdString();
    }
    // Clears the source, or the last row's list would answer for later tests.
    MediaCheckpoint::setModelListSource({});
}

} // namespace
