/*
 * Paints an on/off switch on a checkable button, so Qt flips the state on a click and the painting
 * only reads isChecked. The size is fixed, and the geometry is derived from it at paint time.
 * There is no animation: the knob jumps between two positions.
 */
#include "views/chat/ModelPickerToggle.h"

#include "theme/StudioTheme.h"

#include <QPainter>

namespace {

constexpr int kPickerToggleWidth = 30;
constexpr int kPickerToggleHeight = 17;
constexpr qreal kPickerKnobInset = 2.0;

} // namespace

ModelPickerToggle::ModelPickerToggle(const QColor& accent, QWidget* parent)
    : QAbstractButton(parent)
    , m_accent(accent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // Inside the constructor the call resolves to this class's own sizeHint, not to one of a
    // subclass.
    setFixedSize(sizeHint());
}

QSize ModelPickerToggle::sizeHint() const
{
    return {kPickerToggleWidth, kPickerToggleHeight};
}

void ModelPickerToggle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);

    // The half-pixel inset lets the 1-wide focus outline cover whole pixels and stay inside the
    // widget. From 30 by 17 it leaves a track of 29 by 16, with a radius of 8.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = track.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? m_accent : QColor::fromRgbF(1, 1, 1, 0.18));
    painter.drawRoundedRect(track, radius, radius);

    // The knob is 16 - 2 * 2 = 12 across. Off puts it at x = 0.5 + 2 = 2.5, on at 29.5 - 2 - 12 =
    // 15.5.
    const qreal knob = track.height() - 2 * kPickerKnobInset;
    const qreal x = isChecked() ? track.right() - kPickerKnobInset - knob : track.left() + kPickerKnobInset;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + kPickerKnobInset, knob, knob));

    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(StudioTheme::accent(), 1));
        painter.drawRoundedRect(track, radius, radius);
    }
}
