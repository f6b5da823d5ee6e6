#include "views/chat/ChatStatusWorkerRows.h"

#include "services/engine/AgentEngine.h"
#include "views/agent/DerozuTaskRowView.h"
#include "views/chat/ChatStatusRules.h"

#include <QVBoxLayout>

ChatStatusWorkerRows::ChatStatusWorkerRows(AgentEngine& engine, QWidget* parent)
    : QWidget(parent)
    , m_engine(engine)
{
    m_stack = new QVBoxLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(8);
    connect(&m_engine.live(), &LiveState::workerTabTasksChanged, this, &ChatStatusWorkerRows::rebuild);
    rebuild();
}

void ChatStatusWorkerRows::stopWorker(const DerozuActiveTask& task)
{
    if (ChatStatusRules::workerStoppable(task.status))
        m_engine.stopTask(task.id);
}

void ChatStatusWorkerRows::rebuild()
{
    for (DerozuTaskRowView* row : std::as_const(m_rows))
        delete row;
    m_rows.clear();
    for (const DerozuActiveTask& task : m_engine.live().workerTabTasks()) {
        auto* row = new DerozuTaskRowView(task, true, [this, task] { stopWorker(task); }, this);
        m_stack->addWidget(row);
        m_rows.append(row);
    }
}
