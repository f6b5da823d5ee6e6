#pragma once

#include "views/common/WidthMeasureCache.h"

#include <QTextEdit>

class QVariantAnimation;

// Read-only, selectable plain text that is as tall as its text, up to a cap past which
// it scrolls. Used for prose, code and log text inside chat messages.
class SelectableTextView : public QTextEdit {
    Q_OBJECT

public:
    enum class Wrap { none, widgetWidth };

    // `maxHeight` 0: no cap, never scrolls vertically.
    SelectableTextView(Wrap wrap, int maxHeight, QWidget* parent = nullptr);

    // Replaces the text, taken literally (no Markdown, no HTML).
    void setContent(const QString& text);
    // Replaces the text, its inline emphasis and code marks shown rendered (see
    // InlineMarks); for DUZIVE's own words only. Nothing else in it is interpreted.
    void setMarkedContent(const QString& text);
    QString content() const;

    // Extra space between lines, in points.
    void setLineSpacing(qreal spacing);
    void setTextColor(const QColor& color);

    // Scrolls so that the end of the text is in view, and keeps it there while the
    // text is laid out anew, until the user scrolls.
    void scrollToBottom(bool animated);
    bool followsEnd() const;

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // The user's own scrolling, by wheel or key, stops following the end.
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyLineSpacing();
    int contentHeightFor(int width) const;
    int measureContentHeight(int width) const;
    void forgetHeights();
    static QTextDocument& measuringDocument();
    static void spaceLines(QTextDocument& document, qreal spacing);

    Wrap m_wrap;
    int m_maxHeight;
    qreal m_lineSpacing = 0;
    bool m_followEnd = false;
    bool m_marked = false; // the document carries character formats of its own
    QVariantAnimation* m_scroll = nullptr;
    // Measured heights by width, for the text and font as they are.
    mutable WidthMeasureCache<int> m_heights;
};
