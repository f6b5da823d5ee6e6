#include "views/media/MediaCellGrid.h"

namespace {

constexpr int kMinColumn = 72;
constexpr int kMaxColumn = 88;
constexpr int kCellGap = 8;
constexpr int kGridInset = 4;

} // namespace

MediaCellGrid::MediaCellGrid(QWidget* parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void MediaCellGrid::setCells(const QList<QWidget*>& cells)
{
    qDeleteAll(m_cells);
    m_cells = cells;
    for (QWidget* cell : m_cells) {
        cell->setParent(this);
        cell->show();
    }
    arrange();
    updateGeometry();
}

int MediaCellGrid::columnCount(int width)
{
    return qMax(1, (width + kCellGap) / (kMinColumn + kCellGap));
}

int MediaCellGrid::heightForWidth(int width) const
{
    if (m_cells.isEmpty())
        return 2 * kGridInset;
    const int columns = columnCount(width);
    const int rows = int((m_cells.size() + columns - 1) / columns);
    const int cell = m_cells.first()->height();
    return 2 * kGridInset + rows * cell + (rows - 1) * kCellGap;
}

QSize MediaCellGrid::sizeHint() const
{
    return {kMaxColumn * 2 + kCellGap, heightForWidth(kMaxColumn * 2 + kCellGap)};
}

void MediaCellGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void MediaCellGrid::arrange()
{
    const int columns = columnCount(width());
    const int columnWidth = qMin(kMaxColumn, qMax(kMinColumn, (width() - (columns - 1) * kCellGap) / columns));
    for (qsizetype i = 0; i < m_cells.size(); ++i) {
        QWidget* cell = m_cells.at(i);
        const int column = int(i % columns);
        const int row = int(i / columns);
        const int x = column * (columnWidth + kCellGap) + (columnWidth - cell->width()) / 2;
        const int y = kGridInset + row * (cell->height() + kCellGap);
        cell->move(x, y);
    }
}
