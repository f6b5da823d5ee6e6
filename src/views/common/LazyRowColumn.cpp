#include "views/common/LazyRowColumn.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

namespace {

// Rounds of build-measure-place before the column accepts what it has: estimates that
// are far off can need a few, and a row that keeps changing size must not spin.
constexpr int lazyColumnSettleRounds = 8;

bool isDrawn(const QWidget* row)
{
    return row && !row->isHidden();
}

} // namespace

LazyRowColumn::LazyRowColumn(QScrollArea& scroll, int spacing, Rows rows, QWidget* parent)
    : QWidget(parent)
    , m_scroll(scroll)
    , m_spacing(spacing)
    , m_rows(std::move(rows))
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAutoFillBackground(false);
    // The column paints nothing of its own and its rows stay where they are when it
    // grows: a list that gains a row at its end repaints that row only, not every row
    // in view (without this a resize repaints the whole visible column).
    setAttribute(Qt::WA_StaticContents);
    m_viewport = m_scroll.viewport();
    m_viewport->installEventFilter(this);
    connect(m_scroll.verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { refresh(); });
}

void LazyRowColumn::setRows(qsizetype count, const std::function<qsizetype(qsizetype)>& previous)
{
    QList<Slot> next;
    next.reserve(count);
    QList<bool> kept(m_slots.size(), false);
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype old = previous(i);
        if (old >= 0 && old < m_slots.size() && !kept[old]) {
            kept[old] = true;
            next.append(m_slots[old]);
            continue;
        }
        Slot slot;
        slot.height = m_rows.estimate ? m_rows.estimate(i) : 0;
        next.append(slot);
    }
    for (qsizetype i = 0; i < m_slots.size(); ++i) {
        if (!kept[i])
            drop(i);
    }
    m_slots = std::move(next);
    refresh();
}

QWidget* LazyRowColumn::rowWidget(qsizetype index) const
{
    return index >= 0 && index < m_slots.size() ? m_slots[index].widget.data() : nullptr;
}

qsizetype LazyRowColumn::builtRowCount() const
{
    return std::count_if(m_slots.cbegin(), m_slots.cend(), [](const Slot& slot) { return !slot.widget.isNull(); });
}

void LazyRowColumn::refresh()
{
    if (m_busy) {
        m_refreshAgain = true;
        return;
    }
    m_busy = true;
    bool grew = false;
    for (int round = 0; round < lazyColumnSettleRounds; ++round) {
        m_refreshAgain = false;
        grew = relayout() || grew;
        if (!updateWindow() && !m_refreshAgain)
            break;
    }
    m_busy = false;
    // The column's height is its rows' total: the layout around it asks again.
    if (grew) {
        updateGeometry();
        Q_EMIT heightChanged();
    }
}

int LazyRowColumn::heightForWidth(int) const
{
    // The rows as measured at the column's own width, whatever width is asked: the
    // layouts around try many widths, and measuring every built row at each would lay
    // out their texts a dozen times a change. Once the column gets another width its
    // rows are measured at it and a new total asks the layout again.
    return m_total;
}

QSize LazyRowColumn::sizeHint() const
{
    return {width() > 0 ? width() : 200, m_total};
}

QSize LazyRowColumn::minimumSizeHint() const
{
    return {0, m_total};
}

bool LazyRowColumn::event(QEvent* event)
{
    // A row whose size hint changed (a detail unfolded, a text grew) asks its parent to
    // lay out again.
    if (event->type() == QEvent::LayoutRequest) {
        refresh();
        return true;
    }
    if (event->type() == QEvent::Resize)
        refresh();
    return QWidget::event(event);
}

bool LazyRowColumn::eventFilter(QObject* watched, QEvent* event)
{
    // The stored viewport, not the scroll area's: events still come while the scroll
    // area is being destroyed around its viewport.
    if (watched == m_viewport && event->type() == QEvent::Resize)
        refresh();
    return QWidget::eventFilter(watched, event);
}

bool LazyRowColumn::relayout()
{
    const int width = std::max(0, this->width());
    int total = 0;
    bool first = true;
    for (Slot& slot : m_slots) {
        if (slot.widget) {
            if (!isDrawn(slot.widget)) {
                slot.y = total;
                continue;
            }
            slot.height = rowHeight(slot.widget, width);
        }
        if (!first)
            total += m_spacing;
        first = false;
        slot.y = total;
        total += slot.height;
        if (slot.widget)
            slot.widget->setGeometry(0, slot.y, width, slot.height);
    }
    const bool changed = total != m_total;
    m_total = total;
    return changed;
}

bool LazyRowColumn::updateWindow()
{
    // The visible band in the column's own coordinates, and a viewport either side.
    QWidget* content = m_scroll.widget();
    const int offset = content && content != this ? mapTo(content, QPoint(0, 0)).y() : y();
    const int viewHeight = std::max(1, m_scroll.viewport()->height());
    const int top = m_scroll.verticalScrollBar()->value() - (content == this ? 0 : offset);
    const int low = top - viewHeight;
    const int high = top + 2 * viewHeight;
    bool changed = false;
    for (qsizetype i = 0; i < m_slots.size(); ++i) {
        Slot& slot = m_slots[i];
        const bool near = slot.y < high && slot.y + std::max(slot.height, 1) > low;
        if (near && !slot.widget) {
            QWidget* row = m_rows.make(i);
            slot.widget = row;
            if (row) {
                row->setParent(this);
                // A row that hid itself on purpose stays hidden. One that shows is placed
                // at its size first: shown unplaced, it would lay itself out at a default
                // width before the column gives it its own.
                if (!(row->testAttribute(Qt::WA_WState_ExplicitShowHide) && row->isHidden())) {
                    row->ensurePolished();
                    slot.height = measuredHeight(row, width());
                    row->setGeometry(0, slot.y, width(), slot.height);
                    row->show();
                }
            }
            changed = true;
        } else if (!near && slot.widget) {
            drop(i);
            changed = true;
        }
    }
    return changed;
}

void LazyRowColumn::drop(qsizetype index)
{
    Slot& slot = m_slots[index];
    if (!slot.widget)
        return;
    QWidget* row = slot.widget;
    slot.widget = nullptr;
    if (m_rows.dropped)
        m_rows.dropped(index, row);
    // Later, not now: the row may be the sender of the change that dropped it.
    row->hide();
    row->deleteLater();
}

int LazyRowColumn::rowHeight(const QWidget* row, int width)
{
    return isDrawn(row) ? measuredHeight(row, width) : 0;
}

int LazyRowColumn::measuredHeight(const QWidget* row, int width)
{
    int height = row->hasHeightForWidth() ? row->heightForWidth(width) : -1;
    if (height < 0)
        height = row->sizeHint().height();
    return std::clamp(height, row->minimumHeight(), std::max(row->minimumHeight(), row->maximumHeight()));
}
