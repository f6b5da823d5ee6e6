#include "views/chat/ChatTodoPanel.h"

#include "services/engine/runs/RunController.h"
#include "services/jobs/UserTaskQueue.h"
#include "views/agent/TaskQueuePanelView.h"

namespace ChatTodoPanel {

TaskQueuePanelView* make(RunController& runs, UserTaskQueue& queue, bool embedded, QWidget* parent)
{
    RunController* agent = &runs;
    UserTaskQueue* todoQueue = &queue;
    return new TaskQueuePanelView(
        queue, embedded, [agent](const QUuid& id) { agent->todos().cancelUserTask(id); },
        [agent](const QUuid& id) { agent->todos().deleteUserTask(id); },
        [todoQueue](const QUuid& id, UserTaskPriority priority) { todoQueue->setPriority(id, priority); },
        [agent](const QString& title, UserTaskPriority priority) { agent->todos().addUserTask(title, priority); },
        [agent, todoQueue](const QUuid& id) { retry(*agent, *todoQueue, id); }, parent);
}

void retry(RunController& runs, UserTaskQueue& queue, const QUuid& id)
{
    queue.requeue(id);
    runs.todos().maybeStartNextUserTask();
}

} // namespace ChatTodoPanel
