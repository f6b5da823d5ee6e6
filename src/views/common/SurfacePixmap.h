#pragma once

#include <QPixmap>
#include <functional>

class QPainter;
class QWidget;

// A widget's translucent surface (a card, a shadow) kept in a pixmap of the widget's size
// and pixel density, painted again only when those or the caller's `state` change, and
// drawn in bands (StudioStyle::paintInBands). For surfaces that lie under rows or
// spinners repainted at every frame of a run: one copy, instead of rasterizing the
// antialiased shape and its outline at each of those frames.
class SurfacePixmap {
public:
    // Draws the surface on `painter` (the widget's own, at its origin); `paint` draws the
    // surface, in widget coordinates, when it has to be painted again.
    void draw(const QWidget& widget, QPainter& painter, quint64 state, const std::function<void(QPainter&)>& paint);
    // Paints the surface again at the next draw (what it shows changed).
    void clear() { m_pixmap = QPixmap(); }

private:
    QPixmap m_pixmap;
    quint64 m_state = 0;
};
