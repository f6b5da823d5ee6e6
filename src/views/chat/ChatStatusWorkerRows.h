#pragma once

#include "models/DerozuActiveTask.h"
#include "views/common/CoalescedCall.h"

#include <QList>
#include <QWidget>
#include <optional>

class LiveState;
class DerozuTaskRowView;
class QVBoxLayout;
class RunCommands;

// The worker rows of a "Workers" card: one compact task row per worker tab task, each
// with a Stop that ends that task while it still runs or waits. Rebuilt whenever the
// engine publishes its worker tasks.
class ChatStatusWorkerRows : public QWidget {
    Q_OBJECT
public:
    ChatStatusWorkerRows(const LiveState& live, RunCommands& runs, QWidget* parent = nullptr);

    QList<DerozuTaskRowView*> rows() const { return m_rows; }
    // A row's Stop.
    void stopWorker(const DerozuActiveTask& task);

private:
    void rebuild();

    const LiveState& m_live;
    RunCommands& m_runs;
    QVBoxLayout* m_stack = nullptr;
    QList<DerozuTaskRowView*> m_rows;
    std::optional<QList<DerozuActiveTask>> m_shownTasks;
    CoalescedCall m_rebuildLater{*this, [this] { rebuild(); }, CoalescedCall::Pace::frame};
};
