#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The bundled symbols: resources/icons/<symbol name>.svg, drawn in one colour as the
// views ask (the files are black shapes on transparent ground).
namespace StudioIcons {

// True when a symbol of that name is bundled.
bool exists(const QString& name);

// The symbol `name` in `color`, `size` logical pixels square, sharp at the screen's
// pixel ratio. A missing symbol gives a transparent pixmap.
QPixmap pixmap(const QString& name, const QColor& color, int size);
// The icon draws the symbol when first painted or measured.
QIcon icon(const QString& name, const QColor& color, int size);

} // namespace StudioIcons
