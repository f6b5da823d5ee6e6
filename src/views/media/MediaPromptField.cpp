/*
 * The field sets its own fixed height from the number of laid-out lines each time the text
 * changes, and turns an unshifted Return into the submitted signal.
 */
#include "views/media/MediaPromptField.h"

#include "theme/StudioTheme.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextLayout>

MediaPromptField::MediaPromptField(QWidget* parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab moves on to the next control instead of typing a tab.
    setTabChangesFocus(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid rgba(255,255,255,40); border-radius: 6px;"
                                 " padding: 2px; background: %1; color: %2; }")
                      .arg(StudioTheme::panel().name(), StudioTheme::primaryText().name()));
    connect(this, &QPlainTextEdit::textChanged, this, &MediaPromptField::fitHeight);
    fitHeight();
}

// With a line spacing of 16 and margins of 8 in total, 2 lines give 32 + 8 + 2 = 42.
int MediaPromptField::heightForLines(int lines) const
{
    const int margins = contentsMargins().top() + contentsMargins().bottom()
        + int(2 * document()->documentMargin());
    return lines * fontMetrics().lineSpacing() + margins + 2;
}

void MediaPromptField::fitHeight()
{
    int lines = 0;
    // A block is one paragraph and may wrap. One wrapped onto 3 lines plus an empty one count as
    // 4; a total of 9 is held to 5.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += block.layout() ? qMax(1, block.layout()->lineCount()) : 1;
    setFixedHeight(heightForLines(qBound(2, lines, 5)));
}

QSize MediaPromptField::sizeHint() const
{
    return {240, heightForLines(2)};
}

QSize MediaPromptField::minimumSizeHint() const
{
    return {80, heightForLines(2)};
}

void MediaPromptField::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Shift+Return falls through to the base class, which inserts the line break.
    if (enter && !(event->modifiers() & Qt::ShiftModifier)) {
        event->accept();
        Q_EMIT submitted();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}
