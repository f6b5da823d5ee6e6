#include "views/agent/PlansThoughtsList.h"

#include "views/agent/PlansThoughtCard.h"
#include "views/agent/PlansThoughtsModel.h"
#include "views/common/LazyRowColumn.h"

#include <QMultiHash>
#include <QScrollBar>

namespace {

constexpr int kCardSpacing = 10;

// About a line of 12-point text per 60 characters under the card's top line and
// padding; only the order of magnitude matters until the card is built and measured.
int estimatedCardHeight(const AgentThoughtEntry& entry)
{
    const qsizetype lines = std::min<qsizetype>(40, 1 + entry.text.size() / 60);
    return int(36 + 16 * lines);
}

} // namespace

PlansThoughtsList::PlansThoughtsList(QWidget* parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    viewport()->setAutoFillBackground(false);

    LazyRowColumn::Rows rows;
    rows.make = [this](qsizetype index) { return new PlansThoughtCard(m_entries.at(index)); };
    rows.estimate = [this](qsizetype index) { return estimatedCardHeight(m_entries.at(index)); };
    m_column = new LazyRowColumn(*this, kCardSpacing, std::move(rows));
    setWidget(m_column);
    // The list's height follows its cards: a card measured anew (a wider or narrower
    // column rewraps every text) asks for a new height.
    connect(m_column, &LazyRowColumn::heightChanged, this, [this] {
        fitColumn();
        updateGeometry();
    });
}

void PlansThoughtsList::setEntries(const QList<AgentThoughtEntry>& entries)
{
    // Cards of entries that are still there, unchanged, are kept; one id may stand
    // twice, so each old row is taken once.
    QMultiHash<QUuid, qsizetype> previous;
    previous.reserve(m_entries.size());
    for (qsizetype i = m_entries.size() - 1; i >= 0; --i)
        previous.insert(m_entries[i].id, i);
    QList<qsizetype> taken(entries.size(), -1);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        for (auto it = previous.find(entries[i].id); it != previous.end() && it.key() == entries[i].id; ++it) {
            if (m_entries[*it] == entries[i]) {
                taken[i] = *it;
                previous.erase(it);
                break;
            }
        }
    }
    m_entries = entries;
    // A new height reaches the list through the column's signal.
    m_column->setRows(entries.size(), [&taken](qsizetype i) { return taken[i]; });
}

QList<PlansThoughtCard*> PlansThoughtsList::cards() const
{
    QList<PlansThoughtCard*> built;
    for (qsizetype i = 0; i < m_column->rowCount(); ++i) {
        if (auto* card = qobject_cast<PlansThoughtCard*>(m_column->rowWidget(i)))
            built.append(card);
    }
    return built;
}

bool PlansThoughtsList::hasHeightForWidth() const
{
    return true;
}

int PlansThoughtsList::heightForWidth(int) const
{
    // The cards as measured at the width the column has (the viewport's, beside the
    // scroll bar once the list scrolls); a new width measures them again and the column
    // asks for the list's height anew.
    const QMargins margins = contentsMargins();
    return qMin(m_column->heightForWidth(m_column->width()) + margins.top() + margins.bottom(),
                PlansThoughtsModel::kMaxListHeight);
}

QSize PlansThoughtsList::sizeHint() const
{
    return QSize(QScrollArea::sizeHint().width(), heightForWidth(qMax(width(), 1)));
}

QSize PlansThoughtsList::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

void PlansThoughtsList::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    fitColumn();
    updateGeometry();
}

void PlansThoughtsList::fitColumn()
{
    const int width = viewport()->width();
    const QSize wanted(width, m_column->heightForWidth(width));
    if (m_column->size() != wanted)
        m_column->resize(wanted);
}
