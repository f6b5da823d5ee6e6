#include "views/agent/PlansThoughtsList.h"

#include "views/agent/PlansThoughtCard.h"
#include "views/agent/PlansThoughtsModel.h"

#include <QEvent>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

PlansThoughtsList::PlansThoughtsList(QWidget* parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    viewport()->setAutoFillBackground(false);

    m_content = new QWidget;
    m_content->setAutoFillBackground(false);
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(10);
    m_column->addStretch(1);
    setWidget(m_content);
    // The list's height follows its cards: a card laid out anew (a wider or narrower
    // column rewraps every text) asks for a new height.
    m_content->installEventFilter(this);
}

void PlansThoughtsList::setEntries(const QList<AgentThoughtEntry>& entries)
{
    // Cards of entries that are still there, unchanged, are kept; one id may stand
    // twice, so each kept card is taken once.
    QMultiHash<QUuid, PlansThoughtCard*> previous;
    previous.reserve(m_cards.size());
    for (PlansThoughtCard* card : std::as_const(m_cards))
        previous.insert(card->entry().id, card);

    QList<PlansThoughtCard*> next;
    next.reserve(entries.size());
    QSet<PlansThoughtCard*> fresh;
    QList<PlansThoughtCard*> kept;
    for (const AgentThoughtEntry& entry : entries) {
        PlansThoughtCard* card = nullptr;
        for (auto it = previous.find(entry.id); it != previous.end() && it.key() == entry.id; ++it) {
            if ((*it)->entry() == entry) {
                card = *it;
                previous.erase(it);
                break;
            }
        }
        if (card) {
            kept.append(card);
        } else {
            card = new PlansThoughtCard(entry, m_content);
            fresh.insert(card);
        }
        next.append(card);
    }
    for (PlansThoughtCard* gone : std::as_const(previous)) {
        m_column->removeWidget(gone);
        delete gone;
    }

    // The layout now holds the kept cards in their old order, then the closing stretch.
    // When the new list keeps that order (the log grows at the end and drops its oldest
    // lines) only the new cards are slotted in; any other change lays every card out
    // again.
    bool orderKept = true;
    for (qsizetype i = 0; i < kept.size() && orderKept; ++i)
        orderKept = m_column->itemAt(int(i))->widget() == kept[i];
    if (!orderKept) {
        for (PlansThoughtCard* card : std::as_const(kept))
            m_column->removeWidget(card);
    }
    for (qsizetype i = 0; i < next.size(); ++i) {
        if (!orderKept || fresh.contains(next[i]))
            m_column->insertWidget(int(i), next[i]);
    }
    m_cards = std::move(next);
    updateGeometry();
}

int PlansThoughtsList::contentHeight(int width) const
{
    if (m_column->hasHeightForWidth() && width > 0)
        return m_column->totalHeightForWidth(width);
    return m_column->totalSizeHint().height();
}

bool PlansThoughtsList::hasHeightForWidth() const
{
    return true;
}

int PlansThoughtsList::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const int inner = width - margins.left() - margins.right();
    return qMin(contentHeight(inner) + margins.top() + margins.bottom(), PlansThoughtsModel::kMaxListHeight);
}

QSize PlansThoughtsList::sizeHint() const
{
    return QSize(QScrollArea::sizeHint().width(), heightForWidth(qMax(width(), 1)));
}

QSize PlansThoughtsList::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

bool PlansThoughtsList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_content && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

void PlansThoughtsList::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    updateGeometry();
}
