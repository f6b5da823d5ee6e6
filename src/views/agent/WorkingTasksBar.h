#pragma once

#include "models/DerozuActiveTask.h"
#include "views/common/CoalescedCall.h"

#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>

class DerozuTaskRowView;
class LiveState;
class QAbstractButton;
class QLabel;
class QVBoxLayout;
class RunCommands;

// The floating strip over the agent column's bottom-trailing corner that tells how much
// agent work is going on and stops it: a pill with the count, or a card with Stop All
// and one compact row (each with its own Stop) per task. It draws nothing and takes no
// space while nothing works. The strip places itself over its host (its parent) and
// follows the host's size.
//
// Rows are rebuilt only when the engine publishes its working tasks or job progress.
// Whether the card or the pill shows is the user's choice and lasts as long as the
// strip, across times when nothing works.
class WorkingTasksBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTrailingInset = 14;
    static constexpr int kBottomInset = 12;

    WorkingTasksBar(const LiveState& live, RunCommands& runs, QWidget* host);
    ~WorkingTasksBar() override;

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);

    // As of the engine's last change.
    int workingCount() const { return m_workingCount; }
    const QList<DerozuActiveTask>& displayRows() const { return m_rows; }
    QList<DerozuTaskRowView*> rowViews() const;

    QAbstractButton* pillButton() const { return m_pill; }
    QAbstractButton* stopAllButton() const { return m_stopAll; }
    QAbstractButton* collapseButton() const { return m_collapse; }
    QWidget* card() const { return m_card; }
    QLabel* headerCountLabel() const { return m_headerCount; }

    // The strip stands above this sibling (the chat's composer deck) instead of over it,
    // and follows its moves; null lets it reach down to the host's bottom.
    void keepClearOf(QWidget* below);

    // A row's Stop: stops the task when it is still running or queued, ignores a
    // worker-group row or a task that has ended.
    void stopRow(const QUuid& rowID);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    // Gives each row its task's new texts; false when the rows must be built anew.
    bool takeRowsInPlace();
    void applyForm();
    void reposition();

    const LiveState& m_live;
    RunCommands& m_runs;
    QPointer<QWidget> m_host;
    QPointer<QWidget> m_keepClear;
    bool m_expanded = true;
    int m_workingCount = 0;
    QList<DerozuActiveTask> m_rows;

    QPointer<QWidget> m_shadow; // a sibling over the host, below the strip
    QAbstractButton* m_pill = nullptr;
    QLabel* m_pillCount = nullptr;
    QWidget* m_card = nullptr;
    QLabel* m_headerCount = nullptr;
    QAbstractButton* m_stopAll = nullptr;
    QAbstractButton* m_collapse = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    // The engine republishes its tasks many times a step; the rows follow once per batch.
    CoalescedCall m_rebuildLater{*this, [this] { rebuild(); }};
    QList<QPointer<DerozuTaskRowView>> m_rowViews;
};
