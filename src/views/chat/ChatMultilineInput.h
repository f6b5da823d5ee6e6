#pragma once

#include <QList>
#include <QPlainTextEdit>
#include <QUrl>
#include <optional>

class QMimeData;

// The multi-line text field of the chat composer. Return sends and Shift-Return breaks
// the line (the keypad's Enter breaks it too); files pasted or dropped onto the field
// become attachments and insert no text; lines that are paths of existing files or
// folders leave the text and become attachments when text is pasted or dropped and when
// the user sends, never while typing (a lone "/" must not attach the whole disk).
// Plain text only, without frame, background or scroll bars: the host frames it, sets
// its height limits and the placeholder, and owns what happens on send.
class ChatMultilineInput : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit ChatMultilineInput(QWidget* parent = nullptr);

    QString text() const { return toPlainText(); }
    // The host's text, taken as it is (no path is looked for). An equal text is left
    // alone, so the caret and the selection stay.
    void setText(const QString& text);
    // Shown while the field is empty.
    void setPlaceholder(const QString& placeholder) { setPlaceholderText(placeholder); }

    // Takes the lines that are paths of existing files or folders out of the text and
    // announces them through pathsExtracted(); false when there were none.
    bool absorbPaths();

Q_SIGNALS:
    // Return without Shift, after the paths of the text were absorbed. Delivered on a
    // later turn of the event loop, never inside the key event; even for an empty field
    // (the host decides whether there is anything to send).
    void submitRequested();
    // Existing files pasted or dropped onto the field, in their order; on a later turn.
    void filesDropped(const QList<QUrl>& urls);
    // The text without its path lines, and the paths' URLs; at once.
    void pathsExtracted(const QString& cleanText, const QList<QUrl>& urls);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The existing files among the data's file URLs (possibly none of them); none when
    // the data carries no file URL.
    static std::optional<QList<QUrl>> existingFiles(const QMimeData* source);
    void deliverFiles(const QList<QUrl>& urls);
};
