#pragma once

#include "views/common/WidthMeasureCache.h"
#include "views/common/WrappedTextWidget.h"

#include <QColor>
#include <QString>
#include <QStringList>

// Text that wraps at word boundaries up to a number of lines; what does not fit is cut
// with an ellipsis at the end of the last line. QLabel can neither limit its lines nor
// elide wrapped text. Only the lines shown are laid out, so a long text costs no more
// than what fits.
class LineClampedLabel : public WrappedTextWidget {
public:
    LineClampedLabel(const QString& text, int maxLines, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    int maxLines() const { return m_maxLines; }
    void setColor(const QColor& color);
    const QColor& color() const { return m_color; }
    // Horizontal placement of each line; leading by default.
    void setLineAlignment(Qt::Alignment alignment);

    // The lines as drawn at `width`: at most maxLines(), the last one elided when the
    // text goes on.
    QStringList displayedLines(int width) const;

    // While held, the label keeps the most lines it has shown since the hold began: a
    // text that changes often between one and two lines (a run's status) then neither
    // moves what is below it nor makes the window lay itself out again at each change.
    // Letting go returns to the text's own height.
    void setHeightHeld(bool held);
    bool isHeightHeld() const { return m_heldLines >= 0; }
    // For a label whose width its layout gives it (a line of a column): the width it
    // asks for stays the same whatever the text, so a new text that wraps into as many
    // lines as the old one changes nothing the layout reads and lays nothing out again.
    void setWidthFromLayout(bool fromLayout);

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList layoutLines(int width) const;
    int shownLineCount(int width) const;
    // The text's width on one line.
    qreal naturalWidth() const;
    void forgetMeasures() override;
    // Asks the layout again only when the label's size hints can have changed, given
    // the lines the text had before at the current width.
    void geometryMayChange(int linesBefore);
    bool hasFixedWidthHint() const { return m_widthFromLayout || isHeightHeld(); }
    bool isPlaced() const { return !isHidden() && width() > 0; }

    QString m_text;
    int m_maxLines;
    QColor m_color;
    Qt::Alignment m_lineAlignment = Qt::AlignLeft;
    // The most lines shown while held; -1 when not held.
    mutable int m_heldLines = -1;
    bool m_widthFromLayout = false;
    // The lines laid out by width, for the text and font as they are.
    mutable WidthMeasureCache<QStringList> m_lines;
    mutable qreal m_naturalWidth = -1; // not measured yet
    mutable int m_hintWidth = -1;      // the width asked for; not measured yet
};
