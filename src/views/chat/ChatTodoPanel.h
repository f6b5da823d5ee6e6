#pragma once

#include <QUuid>

class RunCommands;
class QWidget;
class TaskQueuePanelView;
class UserTaskQueue;

// The user's to-do list as the chat panel shows it twice, in the status column's
// "To-dos" card (embedded) and in the footer deck (standalone): both over the same queue
// and wired to the same actions, so a change made in one shows at once in the other.
namespace ChatTodoPanel {

// Cancel and delete through the engine, priority through the queue, add through the
// engine, and retry as below.
TaskQueuePanelView* make(RunCommands& runs, UserTaskQueue& queue, bool embedded, QWidget* parent = nullptr);

// "Retry": a failed or cancelled to-do goes back to pending and the engine starts the
// next one if it is idle.
void retry(RunCommands& runs, UserTaskQueue& queue, const QUuid& id);

} // namespace ChatTodoPanel
