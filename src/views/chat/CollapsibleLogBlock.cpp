/*
 * Builds a foldable log: the constructor fills the header with a tinted symbol and title and hands
 * the base class a factory for the text area. The factory makes the text view on demand, and
 * logView() forces that step. m_log stays null until then.
 */
#include "views/chat/CollapsibleLogBlock.h"

#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/common/SelectableTextView.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>

CollapsibleLogBlock::CollapsibleLogBlock(const QString& title, const QString& content, const QString& icon,
                                         const QColor& tint, bool expanded, QWidget* parent)
    : CollapsibleBlock(content, expanded, parent)
    , m_title(title)
    , m_icon(icon)
    , m_tint(tint)
{
    auto* symbol = new QLabel(foldButton());
    symbol->setPixmap(StudioIcons::pixmap(icon, tint, 12));
    m_titleLabel = new QLabel(title, foldButton());
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setFont(StudioFonts::system(12.5, QFont::Medium));
    StudioStyle::setForeground(m_titleLabel, tint);
    // The labels lie on the fold button, so mouse events must pass through them, or a click on the
    // title would not fold or unfold the block.
    for (QLabel* label : {symbol, m_titleLabel}) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        foldLabelLayout()->addWidget(label, 0, Qt::AlignVCenter);
    }

    setFrameColors(StudioTheme::chatToolBg(), StudioTheme::withOpacity(tint, 0.25),
                   StudioTheme::withOpacity(tint, 0.2));
    setChevronColor(tint);
    // A folded block keeps its text unlaid until it is first unfolded: a reply may carry
    // many logs, each hundreds of thousands of characters long.
    setAreas([this] { return makeLogView(); }, nullptr);
}

SelectableTextView* CollapsibleLogBlock::makeLogView()
{
    m_log = new SelectableTextView(SelectableTextView::Wrap::widgetWidth, 280);
    m_log->setFont(StudioFonts::monospaced(13));
    m_log->setTextColor(StudioTheme::withOpacity(m_tint, 0.95));
    m_log->setContent(content());
    return m_log;
}

SelectableTextView* CollapsibleLogBlock::logView()
{
    // m_log is read after this call because the factory sets it; read before, it would be null on
    // a block that has not unfolded yet.
    makeTextArea();
    return m_log;
}
