#pragma once

#include "services/workspace/SyntaxLanguage.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

class CodeGutterView;
class CodeSyntaxHighlighter;
class CopyFeedback;
class QKeyEvent;
class QLabel;
class QPlainTextEdit;
class QToolButton;
class TabAutocompleteService;

// The one view of source code in the workbench: line numbers beside either a read-only,
// coloured, selectable listing that never wraps, or a plain-text editor that asks for an
// inline completion once typing pauses for 600 ms and shows it as ghost text; a floating
// Copy button over the top-right corner in both modes.
//
// The shown text is the view's own copy of the caller's value: the caller pushes changes
// in with setText() and hears the user's edits through textEdited().
class CodeCanvasView : public QWidget {
    Q_OBJECT

public:
    struct Options {
        QString text;
        SyntaxLanguage language = SyntaxLanguage::plain;
        bool readOnly = true;
        // 1-based lines whose rows are tinted (the gutter always, the listing when read-only).
        QSet<int> highlightLines;
        // The file shown, told to the completion service.
        std::optional<QString> filePath;
        // Read-only: what the notice says when a key would have changed the text (or
        // saved it), so that nothing typed vanishes without a word.
        QString readOnlyNotice = QStringLiteral("Read-only: typing here changes nothing.");
    };

    explicit CodeCanvasView(Options options, QWidget* parent = nullptr);
    ~CodeCanvasView() override;

    // The completion service the editor asks (the shared one unless a test sets another).
    void setCompletionService(TabAutocompleteService* service);

    QString text() const { return m_text; }
    // Replaces the shown text (no completion is asked for a text set from outside).
    void setText(const QString& text);
    SyntaxLanguage language() const { return m_options.language; }
    void setLanguage(SyntaxLanguage language);
    void setFilePath(const std::optional<QString>& filePath) { m_options.filePath = filePath; }
    bool isReadOnly() const { return m_options.readOnly; }
    void setReadOnlyNotice(const QString& notice) { m_options.readOnlyNotice = notice; }
    // Whether `event` would change the text or save it: typed characters, deleting, a new
    // line, paste, cut, undo, redo and Save. Moving, selecting and copying would not.
    static bool isEditKey(const QKeyEvent& event);

    // The last line of the whole text (not the caret's line): what the completion extends.
    static QString currentLinePrefix(const QString& text);
    // Whether the copy button has something to copy: text beyond white space.
    static bool hasCopyableText(const QString& text);

    QPlainTextEdit* listing() const { return m_listing; }
    QPlainTextEdit* editor() const { return m_editor; }
    CodeGutterView* gutter() const { return m_gutter; }
    QToolButton* copyButton() const { return m_copy; }
    // The ghost text over the editor; hidden while there is no suggestion.
    QLabel* ghostLabel() const { return m_ghost; }
    // Read-only: the notice shown for a few seconds after a refused key; null until then.
    QLabel* refusalNotice() const { return m_refusal; }
    bool showsCopied() const;

    // Clears the clipboard and puts the whole text on it, untrimmed.
    void copyText();

Q_SIGNALS:
    // The user changed the text in the editor.
    void textEdited(const QString& text);
    // The editor took or lost the keyboard focus.
    void editorFocusChanged(bool focused);
    // Read-only: a key that would have changed the text was refused (and the notice shown).
    void inputRefused();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QPlainTextEdit* makeListing();
    QPlainTextEdit* makeEditor();
    void userEdited();
    void requestCompletion();
    void watchCompletion();
    void refreshGhost();
    void refreshCopyButton();
    void refreshLineBackgrounds();
    void placeCopyButton();
    // Rows of the gutter as tall as the code's, the ghost over the line it completes.
    void alignToText();
    void placeGhost();
    void refuseInput();
    void placeRefusal();

    Options m_options;
    QString m_text;
    QPointer<TabAutocompleteService> m_completion;
    CodeGutterView* m_gutter = nullptr;
    QPlainTextEdit* m_listing = nullptr;
    QPlainTextEdit* m_editor = nullptr;
    CodeSyntaxHighlighter* m_highlighter = nullptr;
    QLabel* m_ghost = nullptr;
    QLabel* m_refusal = nullptr;
    std::shared_ptr<void> m_refusalHide;
    QToolButton* m_copy = nullptr;
    CopyFeedback* m_copyFeedback = nullptr;
    // The pending completion request; dropping it cancels the wait.
    std::shared_ptr<void> m_debounce;
    bool m_settingText = false;
};
