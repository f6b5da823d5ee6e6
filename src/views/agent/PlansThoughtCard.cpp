/*
 * Turns one thought entry into a card of child labels and paints the rounded panel behind them.
 * The constructor takes its texts, symbol and colours from PlansThoughtsModel::card, lays a top
 * line over the selectable text and keeps the outline colour for paintEvent. The card has no
 * setters, so it shows the entry it was built with and a changed entry needs a new card.
 */
#include "views/agent/PlansThoughtCard.h"

#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/agent/PlansThoughtsModel.h"
#include "views/common/SelectableTextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kThoughtCardIconSize = 10;
constexpr qreal kThoughtCardRadius = 8;

// The step position in a capsule of the accent colour.
QLabel* thoughtCardPill(const QString& text, QWidget* parent)
{
    auto* pill = StudioStyle::plainLabel(text, StudioFonts::monospaced(9, QFont::DemiBold), StudioTheme::accent(),
                                         parent);
    const QColor fill = StudioTheme::withOpacity(StudioTheme::accent(), 0.12);
    // Half the capsule's height, so that its ends are fully round: the text height plus the 2px of
    // padding above and below. A font height of 12 gives (12 + 4) / 2 = 8.
    const int radius = (pill->fontMetrics().height() + 4) / 2;
    pill->setStyleSheet(QStringLiteral("QLabel { background-color: rgba(%1, %2, %3, %4); border-radius: %5px;"
                                       " padding: 2px 5px; }")
                            .arg(fill.red())
                            .arg(fill.green())
                            .arg(fill.blue())
                            .arg(fill.alphaF())
                            .arg(radius));
    return pill;
}

} // namespace

PlansThoughtCard::PlansThoughtCard(const AgentThoughtEntry& entry, QWidget* parent)
    : QWidget(parent)
    , m_entry(entry)
{
    const PlansThoughtsModel::ThoughtCard model = PlansThoughtsModel::card(entry);
    m_outline = StudioTheme::withOpacity(model.color, 0.25);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(4);

    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    m_icon = new QLabel(this);
    m_icon->setPixmap(StudioIcons::pixmap(model.icon, model.color, kThoughtCardIconSize));
    // A pixmap does not carry the name of its symbol, so the name stays readable as a property of
    // the label.
    m_icon->setProperty("symbol", model.icon);
    top->addWidget(m_icon, 0, Qt::AlignVCenter);
    m_phase = StudioStyle::plainLabel(model.label, StudioFonts::system(9, QFont::Bold), model.color, this);
    top->addWidget(m_phase, 0, Qt::AlignVCenter);
    // Without a step position no label is made, so m_step stays null and the row keeps no gap for
    // it.
    if (model.stepPill) {
        m_step = thoughtCardPill(*model.stepPill, this);
        top->addWidget(m_step, 0, Qt::AlignVCenter);
    }
    // Takes up the spare width, which holds the time at the trailing end.
    top->addStretch(1);
    m_time = StudioStyle::plainLabel(model.time, StudioFonts::system(8),
                                     StudioTheme::withOpacity(StudioTheme::muted(), 0.7), this);
    top->addWidget(m_time, 0, Qt::AlignVCenter);
    column->addLayout(top);

    // No height cap: the whole text shows, and the log's list scrolls instead.
    m_text = new SelectableTextLabel(model.text, this);
    m_text->setFont(StudioFonts::system(12));
    m_text->setTextColor(StudioTheme::withOpacity(StudioTheme::primaryText(), 0.92));
    column->addWidget(m_text);
}

// The child labels are drawn after this, on top of the card.
void PlansThoughtCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    StudioStyle::paintCard(painter, rect(), kThoughtCardRadius, StudioTheme::withOpacity(StudioTheme::bg(), 0.35),
                           m_outline);
}
