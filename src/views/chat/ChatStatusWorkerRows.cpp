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
    for (DerozuTaskRowView* row : std::as_const(m_rows))
        delete row;
    m_rows.clear();
    for (const DerozuActiveTask& task : m_live.workerTabTasks()) {
        auto* row = new DerozuTaskRowView(task, true, [this, task] { stopWorker(task); }, this);
        m_stack->addWidget(row);
        m_rows.append(row);
    }
}
