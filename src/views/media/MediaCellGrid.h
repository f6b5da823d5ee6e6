#pragma once

#include <QList>
#include <QWidget>

// Fixed-size cells in adaptive columns: as many columns of 72 to 88 points as the width
// allows, 8 points apart, cells centred in their columns, 8 points between rows and 4
// points above and below.
class MediaCellGrid : public QWidget {
    Q_OBJECT
public:
    explicit MediaCellGrid(QWidget* parent = nullptr);

    // The grid takes the cells (and deletes the ones it held).
    void setCells(const QList<QWidget*>& cells);
    const QList<QWidget*>& cells() const { return m_cells; }

    static int columnCount(int width);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();

    QList<QWidget*> m_cells;
};
