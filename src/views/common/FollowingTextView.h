#pragma once

#include <QPlainTextEdit>

// Read-only, selectable plain text that scrolls itself and keeps its end in view as it
// grows: a text that extends the one shown only gets its new tail appended, and the
// editor lays out only what is on screen, so a long, growing log costs what was added.
class FollowingTextView : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit FollowingTextView(QWidget* parent = nullptr);

    // Appends the new tail when `text` extends the text shown, else shows it anew; then
    // scrolls to the end.
    void showText(const QString& text);
    void appendText(const QString& tail);
    const QString& shownText() const { return m_shown; }
    // Times the whole text was put in anew (an append is not one).
    int fullResets() const { return m_fullResets; }

private:
    void scrollToEnd();

    QString m_shown;
    int m_fullResets = 0;
};
