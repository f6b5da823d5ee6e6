#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class QScrollArea;

// A column of rows inside a scroll area that has widgets only for the rows within about
// one viewport of the visible area; the others keep their last measured height (or an
// estimate) so that the column's height and the scroll geometry hold. It places its rows
// itself, top down with `spacing` between them: a layout would measure every row of a
// long list on each change, and a list that grows during a run must not cost more per
// row the longer it gets. The column may be the scroll area's widget or sit anywhere in
// it; its height is the rows' total.
class LazyRowColumn : public QWidget {
    Q_OBJECT

public:
    struct Rows {
        // Builds the widget of row `index`; the column parents, places and shows it.
        std::function<QWidget*(qsizetype index)> make;
        // A first guess at row `index`'s height before it has been built.
        std::function<int(qsizetype index)> estimate;
        // Row `index`'s widget is going away (scrolled far out of view or no longer in
        // the list); it is deleted later. Optional.
        std::function<void(qsizetype index, QWidget* widget)> dropped;
    };

    LazyRowColumn(QScrollArea& scroll, int spacing, Rows rows, QWidget* parent = nullptr);

    // The list is now `count` rows long; new row i takes over old row `previous(i)` (its
    // widget and height) unless that is -1, when it is new or changed. Old rows that no
    // new row takes over are dropped. Linear in the number of rows.
    void setRows(qsizetype count, const std::function<qsizetype(qsizetype)>& previous);
    qsizetype rowCount() const { return m_slots.size(); }
    // Row `index`'s widget while it is built, else null.
    QWidget* rowWidget(qsizetype index) const;
    qsizetype builtRowCount() const;

    // Measures the built rows again, places them and builds or drops rows for the
    // current scroll position, until that settles.
    void refresh();

    // The height a row takes at `width`: its height for that width, else its size hint,
    // within its minimum and maximum; nothing while it is hidden.
    static int rowHeight(const QWidget* row, int width);

    // The column's height at any width is its rows' total as last measured at its own
    // width; a new width measures them again and signals a new total.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The rows' total height changed.
    void heightChanged();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Slot {
        QPointer<QWidget> widget;
        int height = 0;
        int y = 0;
    };

    // Places the rows at the current width; true when the total height changed.
    bool relayout();
    // Builds the rows near the visible area and drops those far from it; true when any
    // row was built or dropped.
    bool updateWindow();
    void drop(qsizetype index);
    // What rowHeight() answers for a row that is shown, whether it is shown yet or not.
    static int measuredHeight(const QWidget* row, int width);

    QScrollArea& m_scroll;
    QPointer<QWidget> m_viewport;
    int m_spacing;
    Rows m_rows;
    QList<Slot> m_slots;
    int m_total = 0;
    bool m_busy = false;
    bool m_refreshAgain = false;
};
