/*
 * Checks the window geometry as plain rectangle arithmetic, with no window involved. The tables
 * feed frames and free areas to placed(), which answers nullopt when a frame may stay, and to
 * firstFrame(), which always gives a rectangle. Many rows sit in pairs one pixel apart, on either
 * side of the 48-pixel margin that must remain reachable.
 */
#include "app/WindowPlacement.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct PlacementCase {
    const char* name;
    QRect frame;
    // Empty means that the frame is kept as it is; a value is the complete new frame, size
    // included.
    std::optional<QRect> expected;
};

// A 1440 x 860 free area below a 40-pixel top bar.
const QRect kAvailable(0, 40, 1440, 860);
// The size a too-small window gets: 0.92 x 1440 and 0.88 x 860, under the caps.
constexpr int kWide = 1325;
// Rounded to the nearest pixel: 1324.8 gives 1325 and 756.8 gives 757.
constexpr int kHigh = 757;

} // namespace

TEST(WindowPlacementTest, PlacesOnlyWindowsOffTheScreenAndEnlargesThemThen)
{
    // Edges here are x plus width and y plus height, one more than QRect::right() and bottom()
    // return. The free area ends at 1440 and 900, so a left edge may reach 1392 and a top edge
    // 852. An 800 x 600 window that moves keeps its size and is centred at (320, 170); a side
    // longer than the area starts at the area's own edge.
    const PlacementCase cases[] = {
        {"small but fully on screen keeps its frame", QRect(100, 100, 500, 400), std::nullopt},
        {"left edge 20 inside the right edge is centred at the larger size", QRect(1420, 100, 500, 400),
         QRect((1440 - kWide) / 2, 40 + (860 - kHigh) / 2, kWide, kHigh)},
        {"right edge 20 past the left edge stays: the test uses the larger width", QRect(-480, 100, 500, 400),
         std::nullopt},
        {"a window wider than the screen far to the right starts at the left edge", QRect(5000, 100, 2400, 900),
         QRect(0, 40, 2400, 900)},
        {"right edge exactly 48 inside the left edge stays (strict test)", QRect(48 - 1800, 100, 1800, 900),
         std::nullopt},
        {"right edge 47 inside the left edge moves", QRect(47 - 1800, 100, 1800, 900), QRect(0, 40, 1800, 900)},
        {"left edge exactly 48 short of the right edge stays", QRect(1440 - 48, 100, 800, 600), std::nullopt},
        {"top edge below the bottom margin moves", QRect(100, 900 - 47, 800, 600),
         QRect(320, 40 + 130, 800, 600)},
        {"top edge exactly at the bottom margin stays", QRect(100, 900 - 48, 800, 600), std::nullopt},
        {"bottom edge above the top margin moves", QRect(100, 40 + 47 - 600, 800, 600),
         QRect(320, 40 + 130, 800, 600)},
        {"bottom edge exactly at the top margin stays", QRect(100, 40 + 48 - 600, 800, 600), std::nullopt},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WindowPlacement::placed(c.frame, kAvailable), c.expected);
    }
}

TEST(WindowPlacementTest, TheEnlargedSizeIsCappedOnLargeScreens)
{
    // Without the caps the size would be 3533 x 1901, so both limits, 1800 and 1000, take effect
    // here.
    const QRect wide(0, 0, 3840, 2160);
    EXPECT_EQ(WindowPlacement::placed(QRect(-5000, 0, 300, 200), wide), QRect((3840 - 1800) / 2, (2160 - 1000) / 2, 1800, 1000));
}

TEST(WindowPlacementTest, TheFirstFrameIsTheWorkingSizeCentredInTheFreeArea)
{
    // The size is the share of the screen, raised to the minimum, then cut to the free area. In
    // the last row 0.92 x 800 is 736, raised to 976 and cut to 800, while 528 is raised to 560;
    // centring adds 20 to the area's top, giving y = 40.
    const struct {
        const char* name;
        QRect available;
        QSize minimum;
        QRect expected;
    } cases[] = {
        {"1280x720: 0.92 by 0.88 of the screen", QRect(0, 0, 1280, 720), QSize(976, 560), QRect(51, 43, 1178, 634)},
        {"a free area below a top bar", QRect(0, 32, 1920, 1048), QSize(976, 560), QRect(77, 95, 1766, 922)},
        {"a large screen caps the size", QRect(0, 0, 3840, 2160), QSize(976, 560), QRect(1020, 580, 1800, 1000)},
        {"the content's minimum wins over the working size", QRect(0, 0, 1280, 720), QSize(1200, 700),
         QRect(40, 10, 1200, 700)},
        {"never beyond a screen smaller than the minimum", QRect(10, 20, 800, 600), QSize(976, 560),
         QRect(10, 40, 800, 560)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WindowPlacement::firstFrame(c.available, c.minimum), c.expected);
    }
}
