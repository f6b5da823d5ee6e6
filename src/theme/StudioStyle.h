#pragma once

#include <QColor>
#include <QPalette>
#include <functional>

class QFont;
class QLabel;
class QPainter;
class QRect;
class QString;
class QWidget;

// Small helpers that apply the studio's colours to standard widgets through their
// palette, so that every style draws them alike.
namespace StudioStyle {

// The text (and icon-less button text) colour of `widget` and its children.
void setForeground(QWidget* widget, const QColor& color);
// A label that shows `text` literally (texts from models and tools are never read as
// markup) in one font and colour.
QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent);

// `widget` filled with `color` behind its children.
void setBackground(QWidget* widget, const QColor& color);

// A whole-window page (a gate shown instead of the workspace): the window background
// filled in and the primary text colour.
void setPage(QWidget* widget);

// The studio's dark look for the standard widgets of a window (toolbars, menus, fields,
// dialogs); the views draw their own surfaces from the fixed palette.
QPalette darkPalette();

// A one-point horizontal line in the border colour, as the views divide their parts.
QWidget* dividerLine(QWidget* parent);

// The card shape of the views: `rect` as a rounded rectangle of `radius` filled with
// `fill` and outlined by a 1-point line of `outline`.
void paintCard(QPainter& painter, const QRect& rect, qreal radius, const QColor& fill, const QColor& outline);
// The same card as one antialiased path: what paintCard falls back to where its copied
// corners would not fit (a scaled painter, a fractional pixel density, a tiny card).
void paintCardPath(QPainter& painter, const QRect& rect, qreal radius, const QColor& fill, const QColor& outline);

// Runs `paint` once for each band of `area` no taller than Qt's raster engine fills on
// the painting thread, the painter clipped to that band: the same pixels as one pass,
// provided `paint` draws inside `area` and never replaces the clip. The engine hands a
// translucent or gradient fill of 96 device rows or more to its thread pool and waits
// for it; for the narrow or light fills of a frame (card edges, tinted backgrounds,
// cached surfaces) waking those threads costs the main thread more than the fill.
void paintInBands(QPainter& painter, const QRect& area, const std::function<void()>& paint);
// The same for a drawing that sets its own clip, as a style's controls do: `paint` draws
// `area` into a transparent image one band tall at a time, each then drawn in its place.
// The same pixels as one pass where the drawing first covers what it blends onto (a
// scroll bar paints its groove, then the handle over it).
void paintThroughBandImages(QPainter& painter, const QRect& area, const std::function<void(QPainter&)>& paint);

} // namespace StudioStyle
