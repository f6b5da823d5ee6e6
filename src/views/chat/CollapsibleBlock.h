#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QToolButton;
class QVariantAnimation;
class QVBoxLayout;

// What the collapsible code and log blocks share: a header row with a fold button
// (chevron first, then the block's own label items), a flexible space and a "Copy"
// button; below it either the unfolded area (a divider, then the block's text with a
// margin of 12) or the folded body. The block is drawn on a rounded rectangle of radius
// 8 with a 1-point outline. Subclasses set the colours, the label items and the areas.
class CollapsibleBlock : public QWidget {
    Q_OBJECT

public:
    bool isExpanded() const { return m_expanded; }
    // The fold action: toggles `expanded` with a short ease-in-out animation.
    void toggle();

    QString content() const { return m_content; }
    // The copy action: clears the clipboard, then puts the whole content on it.
    void copyToClipboard() const;

    QAbstractButton* foldButton() const;
    QToolButton* copyButton() const { return m_copyButton; }

Q_SIGNALS:
    void expandedChanged(bool expanded);

protected:
    CollapsibleBlock(const QString& content, bool expanded, QWidget* parent);

    void setContentText(const QString& content) { m_content = content; }
    // The fold label after the chevron.
    QHBoxLayout* foldLabelLayout() const { return m_foldLabel; }
    void setChevronColor(const QColor& color);
    void setFrameColors(const QColor& background, const QColor& outline, const QColor& divider);
    // `textArea` is shown unfolded; `foldedBody` (may be null) folded.
    void setAreas(QWidget* textArea, QWidget* foldedBody);
    // The same with the text area made by `makeTextArea` when the block first unfolds: a
    // reply of hundreds of folded blocks makes none of their text views.
    void setAreas(std::function<QWidget*()> makeTextArea, QWidget* foldedBody);

    // Called after the unfolded area has been shown.
    virtual void unfoldedAreaShown() {}
    // Makes the text area now if it waits for the first unfolding.
    void makeTextArea();

    void paintEvent(QPaintEvent* event) override;

private:
    void applyExpanded();
    void animateHeight(int from);

    QString m_content;
    bool m_expanded;
    QColor m_background;
    QColor m_outline;
    QAbstractButton* m_foldButton = nullptr;
    QLabel* m_chevron = nullptr;
    QColor m_chevronColor;
    QHBoxLayout* m_foldLabel = nullptr;
    QToolButton* m_copyButton = nullptr;
    QWidget* m_divider = nullptr;
    QWidget* m_unfoldedArea = nullptr;
    QWidget* m_textMargin = nullptr;
    std::function<QWidget*()> m_makeTextArea;
    QWidget* m_foldedBody = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QVariantAnimation* m_fold = nullptr;
};
