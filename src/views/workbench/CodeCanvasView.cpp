/*
 * Shows one piece of source text beside a numbered gutter, in either a read-only listing or an
 * editor, and keeps its own copy of that text in m_text. Text enters through setText() or through
 * userEdited(), and both then bring the gutter, the ghost and the Copy button into line with
 * m_text. An edit also starts a wait, after which requestCompletion() asks the service, whose
 * change signal leads back to refreshGhost(). In the listing, the event filter catches keys that
 * would edit or save and shows a notice instead. Row height and ghost position are measured from
 * the laid-out text, so they are taken again on resize and show.
 */
#include "views/workbench/CodeCanvasView.h"

#include "platform/Clipboard.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "services/codetools/TabAutocompleteService.h"
#include "theme/StudioFonts.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "theme/SyntaxPalette.h"
#include "views/common/CopyFeedback.h"
#include "views/workbench/CodeGutterView.h"
#include "views/workbench/CodeSyntaxHighlighter.h"

#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>
#include <algorithm>
#include <chrono>

namespace {

constexpr std::chrono::milliseconds kCompletionPause{600};
constexpr std::chrono::milliseconds kRefusalShown{4000};
constexpr int kCopyInset = 10;
// Kept free on both sides of the notice and below it.
constexpr int kRefusalInset = 16;
constexpr int kRefusalWidest = 520;

// A plain-text view whose text sits inset from its edges, on the editor colour.
class CodeTextEdit : public QPlainTextEdit {
public:
    // Setting viewport margins is protected in Qt's scroll area, hence the subclass. The
    // document's own margin is set to zero so that the insets alone decide where the text starts.
    // The margins lie outside the viewport, so the widget must fill its own background there.
    CodeTextEdit(QMargins insets, QWidget* parent)
        : QPlainTextEdit(parent)
    {
        document()->setDocumentMargin(0);
        setViewportMargins(insets);
        setAutoFillBackground(true);
    }
};

QColor codeText()
{
    return QColor::fromRgbF(1, 1, 1, 0.92f);
}

// Base colours the viewport and Window the margins around it. Both need the same colour, or the
// insets would show as a frame.
void paintCodeSurface(QPlainTextEdit* edit)
{
    edit->setFrameShape(QFrame::NoFrame);
    edit->setFont(StudioFonts::monospaced(13));
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, StudioTheme::editor());
    palette.setColor(QPalette::Window, StudioTheme::editor());
    palette.setColor(QPalette::Text, codeText());
    edit->setPalette(palette);
    edit->setBackgroundVisible(false);
}

} // namespace

// m_text is initialised from m_options, not from the moved-from parameter, which relies on
// m_options being declared first in the class.
CodeCanvasView::CodeCanvasView(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_text(m_options.text)
    , m_completion(&TabAutocompleteService::shared())
{
    StudioStyle::setBackground(this, StudioTheme::editor());

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The font's line spacing is only a starting row height; alignToText() replaces it with the
    // height measured from the laid-out text.
    m_gutter = new CodeGutterView(QFontMetrics(StudioFonts::monospaced(13)).lineSpacing(), this);
    m_gutter->setHighlightLines(m_options.highlightLines);
    row->addWidget(m_gutter);
    // The mode is fixed here for the life of the view. Just one of m_listing and m_editor is
    // created and the other stays null, which is how the other methods tell the modes apart.
    if (m_options.readOnly) {
        m_listing = makeListing();
        row->addWidget(m_listing, 1);
        refreshLineBackgrounds();
    } else {
        m_editor = makeEditor();
        row->addWidget(m_editor, 1);
    }
    // Rows are newlines plus one, matching the document's blocks: empty text has one row, and
    // "a\nb\n" has three, the last one empty.
    m_gutter->setLineCount(m_text.count(u'\n') + 1);
    watchCompletion();

    m_copyFeedback = new CopyFeedback(this);
    m_copy = new QToolButton(this);
    m_copy->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_copy->setFont(StudioFonts::caption(QFont::DemiBold));
    m_copy->setIconSize(QSize(13, 13));
    m_copy->setToolTip(QStringLiteral("Copy all code to clipboard"));
    m_copy->setCursor(Qt::PointingHandCursor);
    // refreshCopyButton() casts the button's effect to this type without a check, so it must be
    // set before the first refresh below and not be replaced by another kind.
    m_copy->setGraphicsEffect(new QGraphicsOpacityEffect(m_copy));
    connect(m_copy, &QToolButton::clicked, this, &CodeCanvasView::copyText);
    connect(m_copyFeedback, &CopyFeedback::activeChanged, this, &CodeCanvasView::refreshCopyButton);
    refreshCopyButton();
    // The button is in no layout. It floats over the text view, so it has to be above it in the
    // stacking order and is placed by hand.
    m_copy->raise();
}

CodeCanvasView::~CodeCanvasView()
{
    // The text views go after this view's own part: their last focus change must not
    // reach a filter that is half gone.
    for (QPlainTextEdit* code : {m_listing, m_editor}) {
        if (code)
            code->removeEventFilter(this);
    }
}

QPlainTextEdit* CodeCanvasView::makeListing()
{
    // 12 points beside the text and 8 above and below it.
    auto* listing = new CodeTextEdit(QMargins(12, 8, 12, 8), this);
    paintCodeSurface(listing);
    listing->setReadOnly(true);
    // Must follow setReadOnly(), which resets the interaction flags and would drop selection by
    // keyboard.
    listing->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Without wrapping, one line of text takes one row, the same way the gutter counts them.
    listing->setLineWrapMode(QPlainTextEdit::NoWrap);
    listing->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    listing->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_highlighter = new CodeSyntaxHighlighter(listing->document(), m_options.language);
    listing->setPlainText(m_text);
    // Keys that would change the text are refused out loud, not dropped.
    listing->installEventFilter(this);
    return listing;
}

QPlainTextEdit* CodeCanvasView::makeEditor()
{
    // The text starts 5 points in and 8 down, where the ghost text is drawn.
    auto* editor = new CodeTextEdit(QMargins(5, 8, 5, 0), this);
    paintCodeSurface(editor);
    editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    editor->setPlainText(m_text);
    // Only edits count, not the text the view starts with.
    connect(editor, &QPlainTextEdit::textChanged, this, &CodeCanvasView::userEdited);
    // Who holds the centre depends on whether the user is in this editor.
    editor->installEventFilter(this);

    // A child of the editor itself, not of its viewport, so placeGhost() has to convert from
    // viewport coordinates.
    m_ghost = new QLabel(editor);
    // Plain text keeps code such as "<b>" from being read as markup.
    m_ghost->setTextFormat(Qt::PlainText);
    m_ghost->setFont(StudioFonts::monospaced(13));
    m_ghost->setContentsMargins(5, 8, 5, 8);
    // Clicks on the ghost go through to the editor, so the caret can be set beneath it.
    m_ghost->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette palette = m_ghost->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgbF(1, 1, 1, 0.35f));
    m_ghost->setPalette(palette);
    m_ghost->move(0, 0);
    // The ghost stays on the line it completes while the editor scrolls or lays its text
    // out again (as it does once shown after a panel switch).
    connect(editor, &QPlainTextEdit::updateRequest, this, [this] { placeGhost(); });
    return editor;
}

// The tests run from specific to general. Ctrl+V matches Paste and counts; Ctrl+C matches nothing,
// reaches the modifier test and does not. A plain "a" counts by its printable text, while an arrow
// key has no text and Escape has only a control character.
bool CodeCanvasView::isEditKey(const QKeyEvent& event)
{
    for (const QKeySequence::StandardKey edit :
         {QKeySequence::Paste, QKeySequence::Cut, QKeySequence::Undo, QKeySequence::Redo, QKeySequence::Save,
          QKeySequence::Delete, QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord,
          QKeySequence::DeleteEndOfLine, QKeySequence::InsertParagraphSeparator, QKeySequence::InsertLineSeparator}) {
        if (event.matches(edit))
            return true;
    }
    // Tested ahead of the modifiers, so these keys count with Ctrl or Shift held too.
    switch (event.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        break;
    }
    // A command key with a letter is a shortcut (Copy, Select All), not typing.
    if (event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return false;
    const QString text = event.text();
    return !text.isEmpty() && text.at(0).isPrint();
}

bool CodeCanvasView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor && m_editor) {
        if (event->type() == QEvent::FocusIn)
            Q_EMIT editorFocusChanged(true);
        else if (event->type() == QEvent::FocusOut)
            Q_EMIT editorFocusChanged(false);
        // The editor is only watched: its events go on to it unchanged.
        return false;
    }
    if (watched != m_listing || !m_listing)
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // Save is this view's to refuse while it has the focus: the window's Save would
        // write a tab that is not on screen, or nothing, without a word.
        if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Save)) {
            // Accepting the override makes Qt deliver the key as an ordinary KeyPress instead of
            // firing the window's shortcut. That KeyPress comes back through this filter, where
            // isEditKey() knows Save and the notice is shown.
            event->accept();
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::KeyPress && isEditKey(*static_cast<QKeyEvent*>(event))) {
        refuseInput();
        return true;
    }
    return false;
}

void CodeCanvasView::refuseInput()
{
    // The label is built at the first refused key and reused after that.
    if (!m_refusal) {
        m_refusal = new QLabel(this);
        m_refusal->setObjectName(QStringLiteral("readOnlyRefusal"));
        m_refusal->setTextFormat(Qt::PlainText);
        m_refusal->setWordWrap(true);
        m_refusal->setAlignment(Qt::AlignCenter);
        m_refusal->setFont(StudioFonts::caption(QFont::DemiBold));
        m_refusal->setAttribute(Qt::WA_TransparentForMouseEvents);
        const QColor orange = StudioTheme::systemOrange();
        // HexArgb keeps the alpha of the colours, which the default name format drops; the 0.97
        // background needs it.
        m_refusal->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3;"
                                                " border-radius: 8px; padding: 8px 12px; }")
                                     .arg(StudioTheme::primaryText().name(QColor::HexArgb),
                                          StudioTheme::withOpacity(StudioTheme::panel(), 0.97).name(QColor::HexArgb),
                                          orange.name(QColor::HexArgb)));
    }
    // Set on each refusal because the notice can be changed between two of them. It has to come
    // before placing, as the height follows from the wrapped text.
    m_refusal->setText(m_options.readOnlyNotice);
    placeRefusal();
    m_refusal->show();
    m_refusal->raise();
    // Storing the new handle drops the old one and with it the earlier countdown. A second key 3
    // seconds after the first therefore keeps the notice up until second 7, not second 4.
    m_refusalHide = Clock::shared().singleShot(kRefusalShown, this, [this] {
        if (m_refusal)
            m_refusal->hide();
    });
    Q_EMIT inputRefused();
}

void CodeCanvasView::placeRefusal()
{
    if (!m_refusal)
        return;
    // A view 400 wide gives 400 - 32 = 368; one 1000 wide is capped at 520. Below 152 the minimum
    // of 120 takes over.
    const int width = std::max(120, std::min(kRefusalWidest, this->width() - 2 * kRefusalInset));
    const int height = m_refusal->heightForWidth(width);
    m_refusal->setFixedSize(width, height > 0 ? height : m_refusal->sizeHint().height());
    // Centred near the bottom edge. In a view too low for the notice, its top stays at 0 so the
    // start of the text is what remains visible.
    m_refusal->move((this->width() - width) / 2, std::max(0, this->height() - m_refusal->height() - kRefusalInset));
}

void CodeCanvasView::setCompletionService(TabAutocompleteService* service)
{
    // Otherwise the former service would go on refreshing this view's ghost. Both the former and
    // the new service may be null.
    if (m_completion)
        disconnect(m_completion, nullptr, this, nullptr);
    m_completion = service;
    watchCompletion();
}

void CodeCanvasView::watchCompletion()
{
    // A new suggestion shows at once, in every editor (the service holds one for all).
    if (m_editor && m_completion)
        connect(m_completion, &TabAutocompleteService::ghostSuggestionChanged, this, &CodeCanvasView::refreshGhost);
    // Also run without a service or connection, so a ghost left from the former service
    // disappears.
    refreshGhost();
}

void CodeCanvasView::setText(const QString& text)
{
    // Setting the text again would lose the caret, selection and scroll position. This also ends
    // the round trip when a caller answers textEdited() by passing the same text back, since
    // m_text already holds it.
    if (text == m_text)
        return;
    m_text = text;
    // The editor emits textChanged from within setPlainText(). The flag makes userEdited() ignore
    // it, so a text from outside is not reported as the user's edit and starts no wait for a
    // completion.
    m_settingText = true;
    if (m_listing)
        m_listing->setPlainText(text);
    if (m_editor)
        m_editor->setPlainText(text);
    m_settingText = false;
    m_gutter->setLineCount(m_text.count(u'\n') + 1);
    alignToText();
    // The tints are tied to cursors in the replaced text, so they are built again on the new
    // blocks.
    refreshLineBackgrounds();
    refreshGhost();
    refreshCopyButton();
}

void CodeCanvasView::setLanguage(SyntaxLanguage language)
{
    m_options.language = language;
    // Only the listing has a highlighter; in the editor the language is just remembered.
    if (m_highlighter)
        m_highlighter->setLanguage(language);
}

QString CodeCanvasView::currentLinePrefix(const QString& text)
{
    // Without a newline lastIndexOf() gives -1, so the whole text is taken from 0. In "let a\nlet
    // b" the newline is at 5 and the result starts at 6, "let b". A text ending in a newline gives
    // an empty prefix.
    return text.mid(text.lastIndexOf(u'\n') + 1);
}

bool CodeCanvasView::hasCopyableText(const QString& text)
{
    return !Text::trimmed(text).isEmpty();
}

bool CodeCanvasView::showsCopied() const
{
    return m_copyFeedback->active();
}

void CodeCanvasView::copyText()
{
    Clipboard::copyPlainText(m_text);
    m_copyFeedback->trigger();
}

void CodeCanvasView::userEdited()
{
    if (m_settingText)
        return;
    // Comes first, because the gutter, the ghost, the button and the signal below all read m_text.
    m_text = m_editor->toPlainText();
    m_gutter->setLineCount(m_text.count(u'\n') + 1);
    refreshGhost();
    refreshCopyButton();
    // Each edit restarts the wait; a request goes out once typing has paused.
    m_debounce = Clock::shared().singleShot(kCompletionPause, this, [this] { requestCompletion(); });
    // Emitted last, when the view is already consistent, so a receiver may call back into it.
    Q_EMIT textEdited(m_text);
}

void CodeCanvasView::requestCompletion()
{
    m_debounce.reset();
    // The pointer is guarded and turns null if the service is destroyed during the pause.
    if (!m_completion)
        return;
    // The service owns the suggestion and tells every editor when it changes.
    (void)m_completion->suggest(currentLinePrefix(m_text), m_options.filePath, m_text);
}

void CodeCanvasView::refreshGhost()
{
    if (!m_ghost)
        return;
    const QString suggestion = m_completion ? m_completion->ghostSuggestion() : QString();
    m_ghost->setVisible(!suggestion.isEmpty());
    if (suggestion.isEmpty())
        return;
    // Repeating the typed part puts the suggestion in the right column without measuring: "foo"
    // with the suggestion "(x)" becomes "foo(x)", laid over the "foo" in the editor.
    m_ghost->setText(currentLinePrefix(m_text) + suggestion);
    m_ghost->adjustSize();
    m_ghost->raise();
    // Ends in placeGhost(), which may hide the label again if its line is scrolled out of view.
    alignToText();
}

void CodeCanvasView::refreshCopyButton()
{
    const QColor tint = m_copyFeedback->showOn(m_copy, 13);
    const QColor fill = StudioTheme::withOpacity(StudioTheme::panel(), 0.95);
    const QString sheet = QStringLiteral("QToolButton { color: %1; background: %2; border: 1px solid %3;"
                                         " border-radius: 8px; padding: 6px 10px; spacing: 5px; }")
                              .arg(tint.name(QColor::HexArgb), fill.name(QColor::HexArgb),
                                   StudioTheme::border().name(QColor::HexArgb));
    // A new style sheet polishes the button anew, and every new text of the view comes
    // here: only the copy feedback changes it.
    if (m_copy->styleSheet() != sheet)
        m_copy->setStyleSheet(sheet);
    const bool enabled = hasCopyableText(m_text);
    m_copy->setEnabled(enabled);
    static_cast<QGraphicsOpacityEffect*>(m_copy->graphicsEffect())->setOpacity(enabled ? 1.0 : 0.35);
    // The size comes before the placing, since the position is reckoned from the button's width
    // back from the right edge.
    m_copy->adjustSize();
    placeCopyButton();
}

void CodeCanvasView::refreshLineBackgrounds()
{
    // The highlighted lines are fixed at construction, so an empty set means there are no earlier
    // tints to clear.
    if (!m_listing || m_options.highlightLines.isEmpty())
        return;
    QList<QTextEdit::ExtraSelection> selections;
    for (const int line : m_options.highlightLines) {
        const QTextBlock block = m_listing->document()->findBlockByNumber(line - 1);
        if (!block.isValid())
            continue;
        QTextEdit::ExtraSelection selection;
        selection.cursor = QTextCursor(block);
        selection.format.setBackground(SyntaxPalette::lineBackground(line, m_options.highlightLines));
        // The cursor selects nothing, so without this property no tint would show; with it the
        // whole row is filled, beyond the end of the text.
        selection.format.setProperty(QTextFormat::FullWidthSelection, true);
        selections.append(selection);
    }
    m_listing->setExtraSelections(selections);
}

void CodeCanvasView::placeCopyButton()
{
    m_copy->move(width() - m_copy->width() - kCopyInset, kCopyInset);
}

void CodeCanvasView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeCopyButton();
    placeRefusal();
    alignToText();
}

void CodeCanvasView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Layout done before the view was on screen may not hold at its shown size, so the row height
    // is measured again.
    alignToText();
}

void CodeCanvasView::alignToText()
{
    QPlainTextEdit* code = m_listing ? m_listing : m_editor;
    const QTextBlock first = code->document()->firstBlock();
    // The first block may be wrapped in the editor, so its height is divided by its visual lines:
    // 51 over 3 lines gives rows of 17. A block not laid out yet reports 0 lines, and the minimum
    // of 1 prevents a division by zero.
    const int lines = first.layout() ? std::max(1, first.layout()->lineCount()) : 1;
    const qreal height = code->document()->documentLayout()->blockBoundingRect(first).height() / lines;
    // A height of 0 means nothing has been measured, and the gutter keeps its former rows.
    if (height > 0)
        m_gutter->setRowHeight(qRound(height));
    placeGhost();
}

void CodeCanvasView::placeGhost()
{
    if (!m_ghost || !m_editor || m_ghost->text().isEmpty())
        return;
    // The suggestion completes the text's last line: the ghost repeats that line from
    // its start, so it lies over it, wherever the editor has scrolled.
    const QRect line = m_editor->cursorRect(QTextCursor(m_editor->document()->lastBlock()));
    const QRect shown = m_editor->viewport()->rect();
    // A line that is partly visible still counts. The ghost is not clipped by the viewport, so it
    // has to be hidden once its line has left it.
    const bool onScreen = line.bottom() >= shown.top() && line.top() <= shown.bottom();
    // The label keeps its last text after the suggestion is gone, so the service is asked again;
    // otherwise a repaint of the editor would bring the old ghost back.
    const bool wanted = m_completion && !m_completion->ghostSuggestion().isEmpty();
    m_ghost->setVisible(wanted && onScreen);
    const QPoint origin = m_editor->viewport()->geometry().topLeft();
    const QMargins padding = m_ghost->contentsMargins();
    // Adding the viewport's origin turns the line's position into editor coordinates, and taking
    // off the label's padding puts text exactly over text. With the origin at (5, 8), a line at
    // (0, 0) and padding of 5 and 8, the label lands at (0, 0).
    m_ghost->move(origin.x() + line.left() - padding.left(), origin.y() + line.top() - padding.top());
}
