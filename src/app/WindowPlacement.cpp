#include "app/WindowPlacement.h"

#include <algorithm>

std::optional<QRect> WindowPlacement::placed(const QRect& frame, const QRect& available)
{
    int width = frame.width();
    int height = frame.height();
    if (width < kMinimumWidth)
        width = std::min(qRound(0.92 * available.width()), 1800);
    if (height < kMinimumHeight)
        height = std::min(qRound(0.88 * available.height()), 1000);

    // Off-screen with the size it would get: its far edge short of the near margin on
    // any side. The tests are strict, so a window exactly at a margin stays.
    const int left = frame.x();
    const int top = frame.y();
    const bool offScreen = left + width < available.x() + kMargin
                           || left > available.x() + available.width() - kMargin
                           || top > available.y() + available.height() - kMargin
                           || top + height < available.y() + kMargin;
    if (!offScreen)
        return std::nullopt;
    // Centred; a window larger than the screen starts at its near edge.
    const int x = available.x() + std::max(0, (available.width() - width) / 2);
    const int y = available.y() + std::max(0, (available.height() - height) / 2);
    return QRect(x, y, width, height);
}
