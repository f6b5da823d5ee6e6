#include "views/chat/ChatTodoPanel.h"

#include "services/engine/runs/RunCommands.h"
#include "services/jobs/UserTaskQueue.h"
#include "views/agent/TaskQueuePanelView.h"

namespace ChatTodoPanel {

TaskQueuePanelView* make(RunCommands& runs, UserTaskQueue& queue, bool embedded, QWidget* parent)
{
    RunCommands* agent = &runs;
    UserTaskQueue* todoQueue = &queue;
    return new TaskQueuePanelView(
        queue, embedded, [agent](const QUuid& id) { agent->cancelUserTask(id); },
        [agent](const QUuid& id) { agent->deleteUserTask(id); },
        [todoQueue](const QUuid& id, UserTaskPriority priority) { todoQueue->setPriority(id, priority); },
        [agent](const QString& title, UserTaskPriority priority) { agent->addUserTask(title, priority); },
        [agent, todoQueue](const QUuid& id) { retry(*agent, *todoQueue, id); }, parent);
}

void retry(RunCommands& runs, UserTaskQueue& queue, const QUuid& id)
{
    queue.requeue(id);
    runs.startNextUserTask();
}

} // namespace ChatTodoPanel
