#pragma once

#include "models/AgentTraceEvent.h"
#include "views/agent/DeepReasoningTimelineViewModel.h"
#include "views/common/WidthMeasureCache.h"

#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <memory>
#include <optional>

// The rows of the reasoning timeline's trace, painted by one widget: each row is the
// event's symbol, its label (wrapped), its line-count badges and, when it has details,
// a chevron; an unfolded row shows its details (selectable texts) below it. A step adds
// a row and the oldest leaves, which moved and re-laid out every row when each was a
// widget tree of its own; here a label is measured once per width and a step repaints
// one widget. The whole row is the click target of its unfolding.
class TimelineTraceRows : public QWidget {
    Q_OBJECT

public:
    static constexpr int rowSpacing = 6;

    explicit TimelineTraceRows(QWidget* parent = nullptr);
    ~TimelineTraceRows() override;

    // The rows in order, the focused one (if any) read in the primary style; rows of
    // unchanged events keep their measures and their unfolded details.
    void setRows(const QList<AgentTraceEvent>& events, const std::optional<QUuid>& focused);
    // Shows or hides a row's details; the details' texts are made when first shown.
    // Answers the details, or null for a row without any.
    QWidget* setUnfolded(const QUuid& id, bool unfolded);

    QList<QUuid> rowIDs() const;
    // What a row shows, for tests and the embedder; empty or null for an unknown row.
    QString rowText(const QUuid& id) const;
    QColor rowColor(const QUuid& id) const;
    QList<DeepReasoningTimelineViewModel::DiffBadge> rowBadges(const QUuid& id) const;
    bool rowHasDetails(const QUuid& id) const;
    // The clickable line of a row, in this widget's coordinates.
    QRect rowRect(const QUuid& id) const;
    // The row's details widget once it was unfolded, else null.
    QWidget* rowDetails(const QUuid& id) const;
    // The row whose clickable line holds `point`, if any.
    std::optional<QUuid> rowAt(const QPoint& point) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // A click on a row's line (press and release on the same row).
    void rowClicked(const QUuid& id);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Row;

    // The geometry of one row at a width: its clickable line, label and details.
    struct Placement {
        QRect line;
        QRect label;
        int badgesLeft = 0;
        int chevronLeft = 0;
        int height = 0;
    };
    Placement place(const Row& row, int top, int width) const;
    int labelHeight(const Row& row, int labelWidth) const;
    int labelWidth(const Row& row, int width) const;
    int badgesWidth(const Row& row) const;
    int detailsHeight(const Row& row, int width) const;
    const Row* find(const QUuid& id) const;
    // Places the rows and their details at the current width.
    void relayout();

    QList<std::shared_ptr<Row>> m_rows;
    QList<int> m_tops; // each row's top at the current width
    std::optional<QUuid> m_pressed;
};
