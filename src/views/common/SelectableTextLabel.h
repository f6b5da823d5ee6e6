#pragma once

#include "views/common/WrappedHeightCache.h"
#include "views/common/WrappedTextWidget.h"

#include <QColor>

#include <memory>

class QTextLayout;

// Plain text wrapped to the widget's width (at word boundaries, inside a word where one
// does not fit), as tall as its lines, that the mouse can select and the keyboard copy.
// For short texts built in numbers while a run goes on (a card per thought): a text
// edit brings a document, a viewport and two scroll bars to every one of them.
class SelectableTextLabel : public WrappedTextWidget {
    Q_OBJECT

public:
    explicit SelectableTextLabel(const QString& text = {}, QWidget* parent = nullptr);
    ~SelectableTextLabel() override;

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    void setTextColor(const QColor& color);

    // The selected text; empty without a selection.
    QString selectedText() const;
    void selectAll();

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The text laid out at `width`, lines one under the other from the top; the last one
    // laid out is kept until the text or font change.
    const QTextLayout& layoutAt(int width) const;
    // The layout at the widget's width.
    const QTextLayout& shownLayout() const;
    // The text position under `point`.
    int positionAt(const QPoint& point) const;
    void select(int anchor, int position);
    void copyTo(bool primarySelection) const;
    void forgetMeasures() override;

    QString m_text;
    QColor m_color;
    int m_anchor = 0;
    int m_position = 0;
    bool m_dragging = false;
    mutable std::unique_ptr<QTextLayout> m_laidOut;
    mutable int m_laidOutWidth = 0;
    mutable WrappedHeightCache m_heights;
};
