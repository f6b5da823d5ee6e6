/*
 * Fills the foldable block with code: a title and a line count in the header, the full code when
 * unfolded and one preview line when folded. The three header and preview texts are derived from
 * the content by static helpers, and showTexts() refreshes them together with the code view if
 * that exists. The code view is made on the first unfolding or when codeView() asks for it.
 */
#include "views/chat/CollapsibleCodeBlock.h"

#include "platform/Text.h"
#include "services/chat/MessageFormatting.h"
#include "theme/StudioFonts.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/common/SelectableTextView.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {

QString cut(const QString& text, qsizetype limit)
{
    // The ellipsis comes on top of the limit: with 42, a text of 50 becomes its first 42
    // characters and the mark, while one of exactly 42 is returned unchanged.
    return Text::length(text) > limit ? Text::prefix(text, limit) + QStringLiteral("…") : text;
}

} // namespace

CollapsibleCodeBlock::CollapsibleCodeBlock(const QString& language, const QString& content,
                                           bool defaultExpanded, QWidget* parent)
    : CollapsibleBlock(content, defaultExpanded, parent)
    , m_language(language)
{
    m_title = new QLabel(foldButton());
    m_title->setFont(StudioFonts::system(12.5, QFont::DemiBold));
    StudioStyle::setForeground(m_title, StudioTheme::withOpacity(Qt::white, 0.9));
    m_count = new QLabel(foldButton());
    m_count->setFont(StudioFonts::caption2());
    StudioStyle::setForeground(m_count, StudioTheme::muted());
    for (QLabel* label : {m_title, m_count}) {
        // The labels lie on the fold button, so they let clicks through to it.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        foldLabelLayout()->addWidget(label, 0, Qt::AlignVCenter);
    }
    copyButton()->setToolTip(tr("Copy code to clipboard"));

    auto* folded = new QWidget(this);
    auto* foldedLayout = new QHBoxLayout(folded);
    foldedLayout->setContentsMargins(12, 0, 12, 10);
    m_preview = new QLabel(folded);
    m_preview->setFont(StudioFonts::monospaced(13));
    m_preview->setTextFormat(Qt::PlainText);
    // An ignored width keeps a long preview line from widening the whole block; it is clipped
    // instead.
    m_preview->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    StudioStyle::setForeground(m_preview, StudioTheme::muted());
    foldedLayout->addWidget(m_preview);

    setFrameColors(StudioTheme::withOpacity(Qt::black, 0.45), StudioTheme::border(), StudioTheme::border());
    setChevronColor(StudioTheme::muted());
    showTexts();
    // Comes last because an expanded block makes its code view inside this call, and the labels
    // and texts should be ready by then.
    setAreas([this] { return makeCodeView(); }, folded);
}

SelectableTextView* CollapsibleCodeBlock::makeCodeView()
{
    // Created without a parent; it gets one when the base class adds it to the margin's layout.
    m_code = new SelectableTextView(SelectableTextView::Wrap::none, 520);
    m_code->setObjectName(QStringLiteral("code-block-bottom"));
    m_code->setFont(StudioFonts::monospaced(13));
    m_code->setTextColor(StudioTheme::primaryText());
    // The content is read when the view is made, so text set while the block was still folded is
    // included.
    m_code->setContent(content());
    return m_code;
}

SelectableTextView* CollapsibleCodeBlock::codeView()
{
    // Forces the view into being even in a folded block, so the result is not null.
    makeTextArea();
    return m_code;
}

void CollapsibleCodeBlock::setContent(const QString& content)
{
    // Stored first, because the texts and the code view are filled from content().
    setContentText(content);
    showTexts();
    // New text keeps the end in view only while the block is unfolded; a folded one scrolls when
    // it is next opened.
    if (isExpanded() && m_code)
        m_code->scrollToBottom(true);
}

void CollapsibleCodeBlock::showTexts()
{
    m_title->setText(headerTitle(m_language, content()));
    m_count->setText(QString::number(lineCount(content())) + QStringLiteral(" lines"));
    m_preview->setText(previewLine(content()));
    if (m_code)
        m_code->setContent(content());
}

void CollapsibleCodeBlock::unfoldedAreaShown()
{
    // The base class can call this from the constructor, when the chevron colour is set and no
    // code view exists yet.
    if (m_code)
        m_code->scrollToBottom(false);
}

QString CollapsibleCodeBlock::headerTitle(const QString& language, const QString& content)
{
    // A given language wins and is not shortened; the first line of code stands in only when there
    // is none.
    if (!language.isEmpty())
        return language;
    const QStringList lines = MessageFormatting::nonEmptyLines(content);
    return lines.isEmpty() ? QStringLiteral("Code") : cut(lines.first(), 42);
}

QString CollapsibleCodeBlock::previewLine(const QString& content)
{
    const QStringList lines = MessageFormatting::nonEmptyLines(content);
    // With no usable line the content itself is cut and shown, so empty content gives an empty
    // preview and not a placeholder.
    return cut(lines.isEmpty() ? content : lines.first(), 72);
}

qsizetype CollapsibleCodeBlock::lineCount(const QString& content)
{
    // Empty lines do not count: two lines of code with an empty one between them give 2.
    return MessageFormatting::nonEmptyLines(content).size();
}
