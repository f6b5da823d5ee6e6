/*
 * Builds one selectable sidebar row and keeps its look in step with two inputs, the selection and
 * the line totals. A change of selection goes through refreshLabel(), which recolours the symbol,
 * title and fill together. The totals go through countsFor(), which decides what text they get,
 * and an empty text hides its label.
 */
#include "views/workspace/SidebarPanelRow.h"

#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioTheme.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

// Starts hidden, so a row that is never given totals shows none.
QLabel* countLabel(const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFont(StudioFonts::monospaced(10));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->hide();
    return label;
}

} // namespace

SidebarPanelRow::SidebarPanelRow(SidebarPanel panel, QWidget* parent) : SidebarListRow(parent), m_panel(panel)
{
    setAccessibleName(title(panel));
    // The rows keep their height; the chosen panel's detail below takes what is left.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(10);
    m_symbol = new QLabel(this);
    m_symbol->setFixedWidth(18);
    m_symbol->setAlignment(Qt::AlignCenter);
    m_title = new QLabel(title(panel), this);
    row->addWidget(m_symbol);
    row->addWidget(m_title);
    // The stretch pushes the totals, added after it, to the trailing edge.
    row->addStretch(1);
    // The totals keep their colours whatever the selection.
    m_additions = countLabel(StudioTheme::systemGreen(), this);
    m_deletions = countLabel(StudioTheme::systemRed(), this);
    auto* counts = new QHBoxLayout;
    counts->setSpacing(6);
    counts->addWidget(m_additions);
    counts->addWidget(m_deletions);
    row->addLayout(counts);
    // Called directly, because setSelected(false) would return early on a new row and leave it
    // without a symbol.
    refreshLabel();
}

SidebarPanelRow::Counts SidebarPanelRow::countsFor(SidebarPanel panel, int additions, int deletions)
{
    if (panel != SidebarPanel::changes)
        return {};
    // Totals of 12 and 0 give "+12" and an empty text; a total below zero gives an empty text too.
    return {additions >= 1 ? QStringLiteral("+%1").arg(additions) : QString(),
            deletions >= 1 ? QStringLiteral("-%1").arg(deletions) : QString()};
}

void SidebarPanelRow::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    refreshLabel();
}

void SidebarPanelRow::setCounts(int additions, int deletions)
{
    // The panel check lies in countsFor(), so a caller may pass the totals to any row: the others
    // stay without them.
    const Counts counts = countsFor(m_panel, additions, deletions);
    m_additions->setText(counts.additions);
    m_additions->setVisible(!counts.additions.isEmpty());
    m_deletions->setText(counts.deletions);
    m_deletions->setVisible(!counts.deletions.isEmpty());
}

void SidebarPanelRow::refreshLabel()
{
    const QColor foreground = m_selected ? QColor(Qt::white) : StudioTheme::muted();
    // The leading `::` looks the function up at global scope, past any member called icon in the
    // base classes.
    m_symbol->setPixmap(StudioIcons::pixmap(::icon(m_panel), foreground, 14));
    m_title->setFont(StudioFonts::system(13, m_selected ? QFont::DemiBold : QFont::Normal));
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, foreground);
    m_title->setPalette(palette);
    // The transparent fill makes SidebarListRow::paintEvent() return before it paints.
    setFill(m_selected ? StudioTheme::panel() : QColor(Qt::transparent));
}
