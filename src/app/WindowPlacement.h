#pragma once

#include <QRect>
#include <QSize>
#include <optional>

// Where a window goes when the program starts or comes back: a window too small to work
// in, lying (almost) off the visible screen area, is enlarged and centred. Pure: frames in
// Qt's screen coordinates (y grows downwards), edges at x + width and y + height.
namespace WindowPlacement {

// A window narrower than this, or lower than kMinimumHeight, is enlarged when it moves.
constexpr int kMinimumWidth = 640;
constexpr int kMinimumHeight = 480;
// The part of the screen that must stay within reach on every side.
constexpr int kMargin = 48;

// The size a window gets on a screen whose free area is `available`: 0.92 of its width,
// at most 1800, by 0.88 of its height, at most 1000, so a margin of the screen stays free.
QSize workingSize(const QRect& available);

// Where the main window first opens: at the working size, never below `minimum` (what its
// content needs) nor beyond the free area, centred in it.
QRect firstFrame(const QRect& available, const QSize& minimum);

// The new frame of a window with `frame` on a screen whose free area is `available`;
// none when the window stays where it is (size included).
std::optional<QRect> placed(const QRect& frame, const QRect& available);

} // namespace WindowPlacement
