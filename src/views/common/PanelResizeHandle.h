#pragma once

#include <QPointF>
#include <QWidget>
#include <functional>
#include <optional>

// The one draggable divider between two panels: an 8-point bar whose drag edits a size
// through a binding and keeps it between a minimum and a maximum. The handle knows
// nothing of what it sizes; the caller decides where the size lives and whether it
// persists. Main thread only.
class PanelResizeHandle : public QWidget {
    Q_OBJECT
public:
    // The side of the handle on which the sized panel lies. The bar follows the pointer:
    // a drag right or down grows a `leading` or `top` panel and shrinks a `trailing` or
    // `bottom` one.
    enum class Edge { leading, trailing, top, bottom };

    // The size the handle edits (a height for `top` and `bottom`).
    struct Binding {
        std::function<double()> get;
        std::function<void(double)> set;
    };

    static constexpr int thickness = 8;

    PanelResizeHandle(Edge edge, Binding width, double minWidth, double maxWidth, QWidget* parent = nullptr);
    ~PanelResizeHandle() override;

    Edge edge() const { return m_edge; }
    double minWidth() const { return m_minWidth; }
    double maxWidth() const { return m_maxWidthSource ? m_maxWidthSource() : m_maxWidth; }
    // New bounds apply from the next write on; a bound size outside them is left as it
    // is until a drag.
    void setBounds(double minWidth, double maxWidth);
    // A maximum that follows the layout (the window's or the column's size), read at
    // every step of a drag.
    void setMaxWidthSource(std::function<double()> source) { m_maxWidthSource = std::move(source); }

    // The bound size as it was when the current drag began; none between drags.
    std::optional<double> dragStart() const { return m_dragStart; }

    // The size written for a drag that began at `start` and has moved by `translation`
    // (right and down positive), clamped first up to the minimum, then down to the
    // maximum, so a minimum above the maximum always gives the maximum.
    static double proposedSize(Edge edge, double start, QPointF translation, double minWidth, double maxWidth);

    bool pushedCursor() const { return m_cursorPushed; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool isVertical() const; // a vertical bar between two columns
    void pushCursor();
    void popCursor();
    void endDrag();

    Edge m_edge;
    Binding m_width;
    double m_minWidth;
    double m_maxWidth;
    std::function<double()> m_maxWidthSource;
    std::optional<double> m_dragStart;
    // The press point in global coordinates: the bar moves with the size it sets, so
    // its own coordinates would fold the move back into the translation.
    std::optional<QPointF> m_pressGlobal;
    bool m_dragging = false;
    bool m_cursorPushed = false;
};
