#pragma once

#include "views/chat/CollapsibleBlock.h"

class QLabel;
class SelectableTextView;

// Command output or a tool log under a title, a symbol and a tint. Folded, the header
// alone; unfolded, the text wrapped and scrolling vertically up to 280 points high. The
// text view is made when the block first unfolds.
class CollapsibleLogBlock : public CollapsibleBlock {
    Q_OBJECT

public:
    CollapsibleLogBlock(const QString& title, const QString& content, const QString& icon,
                        const QColor& tint, bool expanded, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    QString icon() const { return m_icon; }
    QColor tint() const { return m_tint; }
    QLabel* titleLabel() const { return m_titleLabel; }
    // The text view, made now if the block has not unfolded yet.
    SelectableTextView* logView();

private:
    SelectableTextView* makeLogView();

    QString m_title;
    QString m_icon;
    QColor m_tint;
    QLabel* m_titleLabel = nullptr;
    SelectableTextView* m_log = nullptr;
};
