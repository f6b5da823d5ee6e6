#include "views/chat/ChatTodoPanel.h"

#include "services/engine/AgentEngine.h"
#include "services/jobs/UserTaskQueue.h"
#include "views/agent/TaskQueuePanelView.h"

namespace ChatTodoPanel {

TaskQueuePanelView* make(AgentEngine& engine, UserTaskQueue& queue, bool embedded, QWidget* parent)
{
    AgentEngine* agent = &engine;
    UserTaskQueue* todoQueue = &queue;
    return new TaskQueuePanelView(
        queue, embedded, [agent](const QUuid& id) { agent->runs().cancelUserTask(id); },
        [agent](const QUuid& id) { agent->runs().deleteUserTask(id); },
        [todoQueue](const QUuid& id, UserTaskPriority priority) { todoQueue->setPriority(id, priority); },
        [agent](const QString& title, UserTaskPriority priority) { agent->runs().addUserTask(title, priority); },
        [agent, todoQueue](const QUuid& id) { retry(*agent, *todoQueue, id); }, parent);
}

void retry(AgentEngine& engine, UserTaskQueue& queue, const QUuid& id)
{
    queue.requeue(id);
    engine.runs().maybeStartNextUserTask();
}

} // namespace ChatTodoPanel
