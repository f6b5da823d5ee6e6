#include "views/chat/ChatStatusWorkerRows.h"

#include "services/engine/live/LiveState.h"
#include "services/engine/runs/RunCommands.h"
#include "views/agent/DerozuTaskRowView.h"
#include "views/chat/ChatStatusRules.h"

#include <QVBoxLayout>

ChatStatusWorkerRows::ChatStatusWorkerRows(const LiveState& live, RunCommands& runs, QWidget* parent)
    : QWidget(parent)
    , m_live(live)
    , m_runs(runs)
{
    m_stack = new QVBoxLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(8);
    connect(&m_live, &LiveState::workerTabTasksChanged, this, [this] { m_rebuildLater.request(); });
    rebuild();
}

void ChatStatusWorkerRows::stopWorker(const DerozuActiveTask& task)
{
    if (ChatStatusRules::workerStoppable(task.status))
        m_runs.stopTask(task.id);
}

void ChatStatusWorkerRows::rebuild()
{
    // The engine republishes its tasks many times a step, mostly unchanged.
    if (m_shownTasks == m_live.workerTabTasks())
        return;
    m_shownTasks = m_live.workerTabTasks();
    // A task already shown takes its new texts in its row; the others are built.
    QList<DerozuTaskRowView*> previous = std::move(m_rows);
    m_rows.clear();
    for (const DerozuActiveTask& task : *m_shownTasks) {
        DerozuTaskRowView* row = nullptr;
        for (qsizetype i = 0; i < previous.size(); ++i) {
            if (previous[i]->task().id == task.id && previous[i]->setTask(task)) {
                row = previous.takeAt(i);
                break;
            }
        }
        if (!row) {
            const QUuid id = task.id;
            // Stop acts on the task as the row draws it now, which may have changed in place.
            row = new DerozuTaskRowView(task, true, [this, id] {
                for (const DerozuTaskRowView* shown : std::as_const(m_rows)) {
                    if (shown->task().id == id)
                        return stopWorker(shown->task());
                }
            }, this);
        }
        m_rows.append(row);
    }
    for (DerozuTaskRowView* row : std::as_const(previous))
        delete row;
    for (DerozuTaskRowView* row : std::as_const(m_rows))
        m_stack->removeWidget(row);
    for (DerozuTaskRowView* row : std::as_const(m_rows))
        m_stack->addWidget(row);
}
