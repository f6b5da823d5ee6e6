/*
 * m_shown mirrors the text put into the document, so both ways of showing text update it together
 * with the editor and then scroll down.
 */
#include "views/common/FollowingTextView.h"

#include <QScrollBar>
#include <QTextCursor>

FollowingTextView::FollowingTextView(QWidget* parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setUndoRedoEnabled(false);
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

void FollowingTextView::showText(const QString& text)
{
    // The first text also extends the empty one: "ab" and then "abc" append "ab" and "c", and
    // m_fullResets stays 0.
    if (text.size() >= m_shown.size() && text.startsWith(m_shown)) {
        appendText(text.mid(m_shown.size()));
        return;
    }
    m_shown = text;
    ++m_fullResets;
    setPlainText(text);
    scrollToEnd();
}

void FollowingTextView::appendText(const QString& tail)
{
    if (tail.isEmpty())
        return;
    m_shown += tail;
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(tail);
    scrollToEnd();
}

void FollowingTextView::scrollToEnd()
{
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}
