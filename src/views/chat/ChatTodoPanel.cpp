/*
 * Builds the to-do panel over the caller's queue and turns the actions made in it into calls on
 * the run commands.
 */
#include "views/chat/ChatTodoPanel.h"

#include "services/engine/runs/RunCommands.h"
#include "views/agent/TaskQueuePanelView.h"

namespace ChatTodoPanel {

TaskQueuePanelView* make(RunCommands& runs, const UserTaskQueue& queue, bool embedded, QWidget* parent)
{
    // The callbacks copy this pointer, not the object, so `runs` must live as long as the panel
    // can call them.
    RunCommands* agent = &runs;
    return new TaskQueuePanelView(
        queue, embedded, [agent](const QUuid& id) { agent->cancelUserTask(id); },
        [agent](const QUuid& id) { agent->deleteUserTask(id); },
        [agent](const QUuid& id, UserTaskPriority priority) { agent->setUserTaskPriority(id, priority); },
        [agent](const QString& title, UserTaskPriority priority) { agent->addUserTask(title, priority); },
        [agent](const QUuid& id) { agent->retryUserTask(id); }, parent);
}

} // namespace ChatTodoPanel
