#include "app/WindowPlacement.h"

#include <algorithm>

namespace {

QPoint placementCentred(const QRect& available, const QSize& size)
{
    // A window larger than the screen starts at its near edge.
    return available.topLeft()
           + QPoint(std::max(0, (available.width() - size.width()) / 2),
                    std::max(0, (available.height() - size.height()) / 2));
}

} // namespace

QSize WindowPlacement::workingSize(const QRect& available)
{
    return QSize(std::min(qRound(0.92 * available.width()), 1800), std::min(qRound(0.88 * available.height()), 1000));
}

QRect WindowPlacement::firstFrame(const QRect& available, const QSize& minimum)
{
    const QSize size = workingSize(available).expandedTo(minimum).boundedTo(available.size());
    return QRect(placementCentred(available, size), size);
}

std::optional<QRect> WindowPlacement::placed(const QRect& frame, const QRect& available)
{
    const QSize working = workingSize(available);
    const int width = frame.width() < kMinimumWidth ? working.width() : frame.width();
    const int height = frame.height() < kMinimumHeight ? working.height() : frame.height();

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
    return QRect(placementCentred(available, QSize(width, height)), QSize(width, height));
}
