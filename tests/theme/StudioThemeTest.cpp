/*
 * Pins the palette's values, the opacity helper and the drawing of the bundled icon symbols. The
 * colour tests compare channels as fractions within a small tolerance; the icon tests turn symbols
 * into images and look at their pixels. The last test holds an icon that draws late against one
 * made from a finished pixmap. Pixmaps need a running QGuiApplication, so the tests must be run
 * under one.
 */
#include "theme/StudioIcons.h"
#include "theme/StudioTheme.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

struct PaletteCase {
    const char* name;
    // A function rather than a colour, so that the theme is asked inside the loop, under the
    // case's trace.
    QColor (*color)();
    float red, green, blue, opacity;
};

TEST(StudioTheme, PaletteHoldsTheFixedColours)
{
    const PaletteCase cases[] = {
        {"bg", StudioTheme::bg, 0.08f, 0.09f, 0.11f, 1},
        {"sidebar", StudioTheme::sidebar, 0.11f, 0.12f, 0.14f, 1},
        {"panel", StudioTheme::panel, 0.13f, 0.14f, 0.17f, 1},
        {"editor", StudioTheme::editor, 0.09f, 0.10f, 0.12f, 1},
        {"border", StudioTheme::border, 1, 1, 1, 0.08f},
        {"accent", StudioTheme::accent, 0.35f, 0.65f, 0.95f, 1},
        {"muted", StudioTheme::muted, 1, 1, 1, 0.55f},
        {"chatUserBg", StudioTheme::chatUserBg, 0.14f, 0.16f, 0.20f, 1},
        {"chatAssistantBg", StudioTheme::chatAssistantBg, 0.12f, 0.13f, 0.16f, 1},
        {"chatToolBg", StudioTheme::chatToolBg, 0.10f, 0.12f, 0.14f, 1},
    };
    for (const PaletteCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QColor color = c.color();
        // The tolerance is tighter than 8-bit rounding: 0.08 stored in 8 bits becomes 20/255,
        // about 0.0784, and would fail.
        EXPECT_NEAR(color.redF(), c.red, 1e-3);
        EXPECT_NEAR(color.greenF(), c.green, 1e-3);
        EXPECT_NEAR(color.blueF(), c.blue, 1e-3);
        EXPECT_NEAR(color.alphaF(), c.opacity, 1e-3);
    }
}

TEST(StudioTheme, WithOpacityMultipliesTheAlpha)
{
    EXPECT_NEAR(StudioTheme::withOpacity(StudioTheme::accent(), 0.35).alphaF(), 0.35, 1e-3);
    // The muted colour already has an alpha of 0.55, so half of it is 0.275; a helper that
    // replaced the alpha would give 0.5.
    EXPECT_NEAR(StudioTheme::withOpacity(StudioTheme::muted(), 0.5).alphaF(), 0.275, 1e-3);
    // rgb() leaves the alpha out, so this compares the colour channels alone.
    EXPECT_EQ(StudioTheme::withOpacity(StudioTheme::accent(), 0.5).rgb(), StudioTheme::accent().rgb());
}

TEST(StudioIcons, BundledSymbolsDrawInTheAskedColour)
{
    const QColor tint(200, 40, 10);
    for (const char* name : {"chevron.down", "chevron.right", "doc.on.doc", "terminal",
                             "rectangle.inset.filled.and.cursorarrow"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(StudioIcons::exists(name));
        const QImage image = StudioIcons::pixmap(name, tint, 24).toImage();
        int painted = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Faint pixels lose too much colour to premultiplying: at alpha 10 a green of 40
                // is stored as 2 and reads back as 51.
                if (pixel.alpha() > 128) {
                    ++painted;
                    // Edge pixels are premultiplied; allow their rounding.
                    EXPECT_NEAR(pixel.red(), tint.red(), 4);
                    EXPECT_NEAR(pixel.green(), tint.green(), 4);
                    EXPECT_NEAR(pixel.blue(), tint.blue(), 4);
                }
            }
        }
        // Without a least count, a blank image would pass, as the checks above would never run.
        EXPECT_GT(painted, 10);
    }
}

TEST(StudioIcons, MissingSymbolIsTransparent)
{
    EXPECT_FALSE(StudioIcons::exists("no.such.symbol"));
    const QImage image = StudioIcons::pixmap("no.such.symbol", Qt::red, 16).toImage();
    // The image must still have its size: outside an image pixelColor() gives an invalid colour,
    // whose alpha is 255.
    EXPECT_EQ(image.pixelColor(8, 8).alpha(), 0);
}

// The icon draws its symbol late, but must answer every question as an icon made from
// the drawn pixmap does: sizes asked smaller, equal and larger, and the generated
// disabled and selected looks.
TEST(StudioIcons, IconAnswersAsTheDrawnPixmap)
{
    const QColor tint(30, 120, 220);
    const QIcon late = StudioIcons::icon("terminal", tint, 16);
    const QIcon made(StudioIcons::pixmap("terminal", tint, 16));
    EXPECT_FALSE(late.isNull());
    EXPECT_EQ(late.availableSizes(), made.availableSizes());
    // The last size is wider than it is high, so fitting a symbol into another shape is compared
    // too.
    for (const QSize asked : {QSize(12, 12), QSize(16, 16), QSize(32, 32), QSize(24, 10)}) {
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
            SCOPED_TRACE(testing::Message() << asked.width() << "x" << asked.height() << " mode " << mode);
            EXPECT_EQ(late.actualSize(asked, mode), made.actualSize(asked, mode));
            EXPECT_EQ(late.pixmap(asked, mode).toImage(), made.pixmap(asked, mode).toImage());
            // Asks for twice the pixel density, where a late drawing could differ in size or
            // sharpness.
            EXPECT_EQ(late.pixmap(asked, 2.0, mode).toImage(), made.pixmap(asked, 2.0, mode).toImage());
        }
    }
    // A copy made before the first draw draws the same.
    const QIcon copy = StudioIcons::icon("doc.on.doc", tint, 16);
    QIcon detached = copy;
    // detach() clones the engine only while the icon is shared, so the first copy has to stay
    // alive here.
    detached.detach();
    EXPECT_EQ(detached.pixmap(16).toImage(), StudioIcons::pixmap("doc.on.doc", tint, 16).toImage());
}

} // namespace
