/*
 * Lays out the log's header as a button whose face is made of child labels and a busy bar, with no
 * drawing of its own. It holds no fold or run state: the owner listens to clicked and passes the
 * results back through the three setters.
 */
#include "views/agent/PlansThoughtsHeader.h"

#include "theme/StudioFonts.h"
#include "theme/StudioIcons.h"
#include "theme/StudioStyle.h"
#include "theme/StudioTheme.h"
#include "views/agent/PlansThoughtsModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

namespace {

constexpr int kThoughtsChevronSize = 9;
constexpr int kThoughtsBrainSize = 11;

} // namespace

PlansThoughtsHeader::PlansThoughtsHeader(QWidget* parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // The button stretches over the whole row, so the empty stretch in the middle can be clicked
    // too, while its height stays that of sizeHint.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(8);

    m_chevron = new QLabel(this);
    m_row->addWidget(m_chevron, 0, Qt::AlignVCenter);

    auto* brain = new QLabel(this);
    brain->setPixmap(StudioIcons::pixmap(PlansThoughtsModel::headerSymbol(), StudioTheme::systemPurple(),
                                         kThoughtsBrainSize));
    m_row->addWidget(brain, 0, Qt::AlignVCenter);

    m_status = new QLabel(this);
    m_status->setTextFormat(Qt::PlainText);
    m_status->setFont(StudioFonts::caption(QFont::DemiBold));
    StudioStyle::setForeground(m_status, StudioTheme::muted());
    m_row->addWidget(m_status, 0, Qt::AlignVCenter);

    m_row->addStretch(1);

    m_spinner = new QProgressBar(this);
    // Equal minimum and maximum put a QProgressBar in its busy state, which shows movement without
    // a percentage.
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_spinner->setFixedSize(22, 8);
    m_spinner->setVisible(false);
    m_row->addWidget(m_spinner, 0, Qt::AlignVCenter);

    // Clicks anywhere on the row reach the button.
    for (QWidget* child : {static_cast<QWidget*>(m_chevron), static_cast<QWidget*>(brain),
                           static_cast<QWidget*>(m_status), static_cast<QWidget*>(m_spinner)})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Gives the chevron its first pixmap. PlansThoughtsView starts unfolded as well, so the two
    // agree before the first click.
    setExpanded(true);
}

void PlansThoughtsHeader::setExpanded(bool expanded)
{
    const QString symbol = PlansThoughtsModel::chevronSymbol(expanded);
    m_chevron->setPixmap(StudioIcons::pixmap(symbol, StudioTheme::muted(), kThoughtsChevronSize));
    m_chevron->setProperty("symbol", symbol);
}

// The same status can arrive again, since the view works it out anew on each refresh; equal text
// leaves the label alone.
void PlansThoughtsHeader::setStatus(const QString& status)
{
    if (m_status->text() != status)
        m_status->setText(status);
}

void PlansThoughtsHeader::setSpinning(bool spinning)
{
    m_spinner->setVisible(spinning);
}

QSize PlansThoughtsHeader::sizeHint() const
{
    return m_row->sizeHint();
}

QSize PlansThoughtsHeader::minimumSizeHint() const
{
    return m_row->minimumSize();
}

// QAbstractButton leaves paintEvent pure virtual, so the class needs this override even though it
// draws nothing.
void PlansThoughtsHeader::paintEvent(QPaintEvent*)
{
    // Borderless: the row's own items are the whole drawing.
}
