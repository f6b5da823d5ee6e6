#pragma once

class RunCommands;
class QWidget;
class TaskQueuePanelView;
class UserTaskQueue;

// The user's to-do list as the chat panel shows it twice, in the status column's
// "To-dos" card (embedded) and in the footer deck (standalone): both over the same queue
// and wired to the same actions, so a change made in one shows at once in the other.
namespace ChatTodoPanel {

// The panel reads the queue; its cancel, delete, priority, add and retry are the
// engine's commands.
TaskQueuePanelView* make(RunCommands& runs, const UserTaskQueue& queue, bool embedded, QWidget* parent = nullptr);

} // namespace ChatTodoPanel
