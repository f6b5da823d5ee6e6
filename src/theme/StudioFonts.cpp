/*
 * Builds fonts from the platform's general and fixed fonts, converting design points by the
 * primary screen's logical DPI; the named text styles all go through system().
 */
#include "theme/StudioFonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

namespace {

// Qt sizes fonts in typographic points (1/72 inch); a design point is one logical pixel.
qreal toTypographicPoints(qreal designPoints)
{
    // Used when there is no primary screen: 13 design points then become 13 * 72 / 96 = 9.75
    // typographic points.
    qreal dpi = 96.0;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        dpi = screen->logicalDotsPerInchY();
    // The DPI is read at each call, so a font already made keeps its size if the screen changes.
    return designPoints * 72.0 / dpi;
}

QFont sized(QFont font, qreal points, QFont::Weight weight)
{
    font.setPointSizeF(toTypographicPoints(points));
    font.setWeight(weight);
    return font;
}

} // namespace

namespace StudioFonts {

QFont system(qreal points, QFont::Weight weight)
{
    return sized(QFontDatabase::systemFont(QFontDatabase::GeneralFont), points, weight);
}

QFont monospaced(qreal points, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Steers Qt to another fixed-width family if this one cannot be matched.
    font.setStyleHint(QFont::Monospace);
    return sized(font, points, weight);
}

QFont caption(QFont::Weight weight)
{
    return system(10, weight);
}

QFont caption2(QFont::Weight weight)
{
    return system(10, weight);
}

QFont subheadline(QFont::Weight weight)
{
    return system(11, weight);
}

QFont title2(QFont::Weight weight)
{
    return system(17, weight);
}

QFont body(QFont::Weight weight)
{
    return system(13, weight);
}

} // namespace StudioFonts
