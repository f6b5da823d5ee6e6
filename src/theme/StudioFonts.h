#pragma once

#include <QFont>

// Fonts of the views, sized in design points: one point is one logical pixel, so a
// block reads the same on every screen density.
namespace StudioFonts {

QFont system(qreal points, QFont::Weight weight = QFont::Normal);
QFont monospaced(qreal points, QFont::Weight weight = QFont::Normal);

// The small text styles of the design.
QFont caption(QFont::Weight weight = QFont::Normal);  // 10 points
QFont caption2(QFont::Weight weight = QFont::Normal); // 10 points
QFont subheadline(QFont::Weight weight = QFont::Normal); // 11 points

// Centre column and error banner.
QFont title2(QFont::Weight weight = QFont::Normal); // 17 points
QFont body(QFont::Weight weight = QFont::Normal);   // 13 points

} // namespace StudioFonts
