/*
 * Holds the fixed colours as functions that build a fresh QColor on each call, with no shared
 * state. Most surfaces are opaque, while borders and text levels are translucent white and so take
 * on the tone beneath them. Two helpers derive further colours, one by scaling alpha and one by
 * flattening a translucent colour onto an opaque one.
 */
#include "theme/StudioTheme.h"

namespace {

QColor rgb(float red, float green, float blue)
{
    return QColor::fromRgbF(red, green, blue, 1.0f);
}

QColor white(float opacity)
{
    return QColor::fromRgbF(1.0f, 1.0f, 1.0f, opacity);
}

} // namespace

namespace StudioTheme {

QColor bg() { return rgb(0.08f, 0.09f, 0.11f); }
QColor sidebar() { return rgb(0.11f, 0.12f, 0.14f); }
QColor panel() { return rgb(0.13f, 0.14f, 0.17f); }
QColor editor() { return rgb(0.09f, 0.10f, 0.12f); }
QColor border() { return white(0.08f); }
QColor accent() { return rgb(0.35f, 0.65f, 0.95f); }
QColor muted() { return white(0.55f); }
QColor chatUserBg() { return rgb(0.14f, 0.16f, 0.20f); }
QColor chatAssistantBg() { return rgb(0.12f, 0.13f, 0.16f); }
QColor chatToolBg() { return rgb(0.10f, 0.12f, 0.14f); }

// Scales the alpha that is already there: white at 0.60 dimmed by 0.5 gives 0.30, not 0.5.
QColor withOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

QColor over(const QColor& top, const QColor& base)
{
    // The alpha of `base` is ignored and the result is opaque, so a translucent base would give
    // the wrong tone.
    const float alpha = top.alphaF();
    const auto mix = [alpha](float up, float down) { return up * alpha + down * (1 - alpha); };
    return QColor::fromRgbF(mix(top.redF(), base.redF()), mix(top.greenF(), base.greenF()),
                            mix(top.blueF(), base.blueF()));
}

QColor chatTranscriptGround()
{
    // In red: 0.08 * 0.35 + 0.11 * 0.65 = 0.0995.
    return over(withOpacity(bg(), 0.35), sidebar());
}

QColor primaryText() { return white(0.85f); }
QColor systemGreen() { return QColor(48, 209, 88); }
QColor systemOrange() { return QColor(255, 159, 10); }
QColor systemPurple() { return QColor(191, 90, 242); }
QColor systemBlue() { return QColor(10, 132, 255); }
QColor systemIndigo() { return QColor(94, 92, 230); }
QColor systemCyan() { return QColor(100, 210, 255); }
QColor systemMint() { return QColor(99, 230, 226); }
QColor systemYellow() { return QColor(255, 214, 10); }

QColor systemRed() { return QColor(255, 69, 58); }

QColor secondaryText() { return white(0.60f); }
QColor tertiaryText() { return white(0.32f); }
} // namespace StudioTheme
