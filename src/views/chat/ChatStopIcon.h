#pragma once

#include <QPixmap>

// The stop mark of the chat panel's stop buttons: a white "stop.fill" symbol centred on
// the platform red (at 0.88) in a rounded square. The header and the chat input draw it
// at their own sizes.
namespace ChatStopIcon {

struct Size {
    int side;           // the square's side, in points
    qreal symbolSize;   // the symbol's size, in points
    qreal cornerRadius; // in points
};

inline constexpr Size header{20, 10, 4};
inline constexpr Size chatInput{26, 12, 5};

// The pixmap's logical size is `size.side` square, sharp at `devicePixelRatio` (0: the
// application's).
QPixmap pixmap(Size size, qreal devicePixelRatio = 0);

} // namespace ChatStopIcon
