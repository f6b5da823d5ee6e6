#pragma once

#include "views/chat/CollapsibleBlock.h"

class QLabel;
class SelectableTextView;

// A fenced code block of a message. Folded: the header and a one-line preview;
// unfolded: the code, scrolling both ways up to 520 points high, with its end in view.
// The code's view is made when it is first unfolded.
class CollapsibleCodeBlock : public CollapsibleBlock {
    Q_OBJECT

public:
    CollapsibleCodeBlock(const QString& language, const QString& content, bool defaultExpanded,
                         QWidget* parent = nullptr);

    QString language() const { return m_language; }
    // New code; while unfolded the view scrolls along to its end.
    void setContent(const QString& content);

    // The language, else the first non-empty line cut to 42 characters (+ "…"), else "Code".
    static QString headerTitle(const QString& language, const QString& content);
    // The first non-empty line (the whole content when none) cut to 72 characters (+ "…").
    static QString previewLine(const QString& content);
    // The number of non-empty lines.
    static qsizetype lineCount(const QString& content);

    QLabel* titleLabel() const { return m_title; }
    QLabel* countLabel() const { return m_count; }
    QLabel* previewLabel() const { return m_preview; }
    // Made when the block first unfolds (or is asked for it).
    SelectableTextView* codeView();

protected:
    void unfoldedAreaShown() override;

private:
    void showTexts();
    SelectableTextView* makeCodeView();

    QString m_language;
    QLabel* m_title = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_preview = nullptr;
    SelectableTextView* m_code = nullptr;
};
