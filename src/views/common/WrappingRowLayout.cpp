/*
 * Wraps layout items into rows, with one routine for both measuring and placing. heightForWidth()
 * runs arrange() without applying, and setGeometry() runs it again with the real rectangle, so the
 * height promised and the rows placed follow the same breaks. Items that report themselves empty,
 * such as hidden widgets, take neither room nor spacing.
 */
#include "views/common/WrappingRowLayout.h"

#include <QWidget>
#include <algorithm>

WrappingRowLayout::WrappingRowLayout(QWidget* parent, int spacing)
    : QLayout(parent)
{
    setSpacing(spacing);
}

WrappingRowLayout::~WrappingRowLayout()
{
    // The layout owns its items; takeAt() returns null once the list is empty, which ends the
    // loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void WrappingRowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

QLayoutItem* WrappingRowLayout::itemAt(int index) const
{
    // An index out of range gives null, which is how Qt's walks over a layout find the end.
    return m_items.value(index);
}

QLayoutItem* WrappingRowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

int WrappingRowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize WrappingRowLayout::sizeHint() const
{
    // One row of everything.
    const QMargins margins = contentsMargins();
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize size = item->sizeHint();
        width += size.width();
        height = std::max(height, size.height());
        ++shown;
    }
    width += std::max(0, shown - 1) * spacing();
    return QSize(width + margins.left() + margins.right(), height + margins.top() + margins.bottom());
}

QSize WrappingRowLayout::minimumSize() const
{
    // One item a row: as narrow as the widest item.
    const QMargins margins = contentsMargins();
    QSize size;
    for (const QLayoutItem* item : m_items) {
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    }
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void WrappingRowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int WrappingRowLayout::arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int gap = spacing();
    // Items per row first, so each row can be centred on its tallest item.
    QList<QList<QLayoutItem*>> rows(1);
    int x = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const int width = item->sizeHint().width();
        // The gap counts only between items. In a width of 100 with gap 10, items of 40, 40 and 30
        // break before the third: 90 + 10 + 30 is 130. An item wider than the area still gets a
        // row, since an empty row never breaks.
        if (!rows.last().isEmpty() && x + gap + width > area.width()) {
            rows.append(QList<QLayoutItem*>());
            x = 0;
        }
        x += (rows.last().isEmpty() ? 0 : gap) + width;
        rows.last().append(item);
    }
    int y = area.y();
    for (const QList<QLayoutItem*>& row : rows) {
        if (row.isEmpty())
            continue;
        int rowHeight = 0;
        for (const QLayoutItem* item : row)
            rowHeight = std::max(rowHeight, item->sizeHint().height());
        int left = area.x();
        for (QLayoutItem* item : row) {
            // Narrows an item wider than the whole area to fit it.
            const QSize size = item->sizeHint().boundedTo(QSize(area.width(), rowHeight));
            if (apply)
                item->setGeometry(QRect(QPoint(left, y + (rowHeight - size.height()) / 2), size));
            left += size.width() + gap;
        }
        y += rowHeight + gap;
    }
    // Each row adds a gap after itself, so the last one is taken off; with nothing shown, only the
    // margins remain.
    const int used = y == area.y() ? 0 : y - gap - area.y();
    const QMargins margins = contentsMargins();
    return used + margins.top() + margins.bottom();
}
