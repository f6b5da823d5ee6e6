/*
 * Extends the plain text editor so that file paths and file drops leave as signals instead of
 * staying as text. Pasted or dropped data is first checked for files by existingFiles(); other
 * data goes to the base class, and inserted text then passes through absorbPaths(). Return runs
 * absorbPaths() too, before it asks for the send. pathsExtracted() is emitted directly, while the
 * other two signals are queued.
 */
#include "views/chat/ChatMultilineInput.h"

#include "services/chat/ChatAttachmentContext.h"
#include "theme/StudioFonts.h"
#include "theme/StudioTheme.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

namespace {

// The system text size (13) plus one point.
constexpr qreal kInputFontPoints = 14;

} // namespace

ChatMultilineInput::ChatMultilineInput(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setViewportMargins(0, 0, 0, 0);
    document()->setDocumentMargin(0);
    setFont(StudioFonts::system(kInputFontPoints));
    setAcceptDrops(true);

    // The viewport paints the text area separately from the widget around it, so both must stop
    // filling for the host's background to show through.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    QPalette colors = palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    colors.setColor(QPalette::Text, StudioTheme::primaryText());
    colors.setColor(QPalette::PlaceholderText, StudioTheme::muted());
    setPalette(colors);
}

void ChatMultilineInput::setText(const QString& text)
{
    // setPlainText() also clears the undo history, so a host that echoes each change back would
    // otherwise wipe it at every key.
    if (text == toPlainText())
        return;
    setPlainText(text);
    moveCursor(QTextCursor::End);
}

bool ChatMultilineInput::absorbPaths()
{
    const auto extracted = ChatAttachmentContext::extractPaths(toPlainText());
    if (extracted.urls.isEmpty())
        return false;
    // Through a cursor rather than setPlainText(), so that undo brings the lines back.
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    cursor.insertText(extracted.cleanText);
    setTextCursor(cursor);
    // Emitted once the field already holds the clean text, so a receiver that calls text() sees
    // the same string.
    Q_EMIT pathsExtracted(extracted.cleanText, extracted.urls);
    return true;
}

void ChatMultilineInput::keyPressEvent(QKeyEvent* event)
{
    // Only the main Return key sends; the keypad's Enter (Qt::Key_Enter) edits.
    if (event->key() == Qt::Key_Return) {
        // Shift is the only modifier looked at; Return with Ctrl, for example, still sends.
        if (event->modifiers() & Qt::ShiftModifier) {
            // A plain line feed, not the line separator the text control would insert.
            insertPlainText(QStringLiteral("\n"));
            ensureCursorVisible();
        } else {
            // Must run before the submit is queued: pathsExtracted() then reaches the host first,
            // and the attachments are known when submitRequested() arrives.
            absorbPaths();
            QMetaObject::invokeMethod(this, [this] { Q_EMIT submitRequested(); }, Qt::QueuedConnection);
        }
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

std::optional<QList<QUrl>> ChatMultilineInput::existingFiles(const QMimeData* source)
{
    if (!source)
        return std::nullopt;
    const auto urls = ChatAttachmentContext::urls(*source);
    if (!urls)
        return std::nullopt;
    QList<QUrl> existing;
    for (const QUrl& url : *urls) {
        // A URL that is not local gives an empty path, which does not exist, so it is filtered out
        // as well.
        if (QFileInfo::exists(url.toLocalFile()))
            existing.append(url);
    }
    return existing;
}

void ChatMultilineInput::deliverFiles(const QList<QUrl>& urls)
{
    // The list is captured by value because the mime data belongs to an event that is over by
    // then. A field destroyed in between delivers nothing.
    QMetaObject::invokeMethod(this, [this, urls] { Q_EMIT filesDropped(urls); }, Qt::QueuedConnection);
}

bool ChatMultilineInput::canInsertFromMimeData(const QMimeData* source) const
{
    return QPlainTextEdit::canInsertFromMimeData(source) || (source && ChatAttachmentContext::urls(*source));
}

// Paste, and the drop of anything that is not a file, arrive here.
void ChatMultilineInput::insertFromMimeData(const QMimeData* source)
{
    // When every file is gone, a paste falls through to the base class and inserts whatever text
    // the data carries; dropEvent() refuses that case.
    if (const auto files = existingFiles(source); files && !files->isEmpty()) {
        deliverFiles(*files);
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
    // Looks at the whole text, so path lines typed earlier are taken out along with the pasted
    // ones.
    absorbPaths();
}

void ChatMultilineInput::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData() && ChatAttachmentContext::urls(*event->mimeData())) {
        // Copy, so that the drag's source does not treat the files as moved away. Existence is
        // checked only at the drop.
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    QPlainTextEdit::dragEnterEvent(event);
}

void ChatMultilineInput::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData() && ChatAttachmentContext::urls(*event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    QPlainTextEdit::dragMoveEvent(event);
}

void ChatMultilineInput::dropEvent(QDropEvent* event)
{
    // A result without a value means no file URLs, and the drop goes on as text; an empty list
    // means URLs whose files are all gone.
    if (const auto files = existingFiles(event->mimeData())) {
        // Files that are gone are not dropped, and their names are not typed either.
        if (files->isEmpty()) {
            event->ignore();
            return;
        }
        deliverFiles(*files);
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    QPlainTextEdit::dropEvent(event);
}
