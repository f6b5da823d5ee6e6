#pragma once

#include "models/AgentMode.h"
#include "models/ModelProfile.h"
#include "services/jobs/TaskQueueIntent.h"
#include "services/jobs/UserTaskItem.h"
#include "services/jobs/UserTaskQueue.h"

#include <QPointer>
#include <QString>
#include <QUuid>
#include <optional>

struct RunParts;
class ForegroundRunner;
class QueuedPrompt;
class RunFlows;

// What the latest send ran with: the context as given; the project root given, else the
// chat's, else the default projects folder; the mode and profile given, else the
// registry's. Kept to start the next to-do item.
struct LastSend {
    QString context;
    std::optional<QString> projectRoot;
    AgentMode mode = AgentMode::fast;
    std::optional<ModelProfile> profile;
};

// The engine's side of the user's to-do queue: to-dos start one at a time through the
// request entry whenever the engine is idle, and the chat's to-do commands list, add,
// cancel, delete and re-prioritise them by name. Owns the queue, the to-do in progress and
// what the latest send ran with. The queue changes only through the driver (and the run
// that ends a to-do); everyone else reads it const and subscribes to its itemsChanged.
// Main thread only.
class TodoQueueDriver {
public:
    // The run parts the queue works with: the foreground run it waits for, the queued
    // prompt it flushes after a to-do, and Stop for a cancelled to-do.
    struct Siblings {
        const ForegroundRunner& foreground;
        QueuedPrompt& queued;
        RunFlows& flows;
    };

    TodoQueueDriver(const RunParts& parts, Siblings siblings);
    TodoQueueDriver(const TodoQueueDriver&) = delete;
    TodoQueueDriver& operator=(const TodoQueueDriver&) = delete;

    // The queue the runs drive: the engine's own, or the one a test handed over.
    const UserTaskQueue& queue() const { return m_queue ? *m_queue : m_ownQueue; }
    // The tests' seed only: the engine changes the queue through the operations below.
    UserTaskQueue& queue() { return m_queue ? *m_queue : m_ownQueue; }
    // Tests drive a queue of their own (null: the engine's own again).
    void useQueue(UserTaskQueue* queue) { m_queue = queue; }
    // The to-do being worked on.
    const std::optional<QUuid>& activeTaskID() const { return m_activeTaskID; }
    // Marks `id` as the to-do being worked on, as the start of a to-do does.
    void setActiveTaskID(const std::optional<QUuid>& id) { m_activeTaskID = id; }
    // The run that worked on the active to-do ended: it is marked failed or completed and
    // let go; nothing when no to-do is active (Stop has already let it go).
    void finishActiveTask(bool failed);
    // Stop: the active to-do is cancelled and let go.
    void cancelActiveTask();

    // What the latest send ran with, kept to start the next to-do item.
    void rememberLastSend(const QString& context, const std::optional<QString>& projectRoot, AgentMode mode,
                          const std::optional<ModelProfile>& profile);
    const LastSend& lastSend() const { return m_lastSend; }

    // Adds a to-do, says so, and starts it when the engine is idle.
    UserTaskItem addUserTask(const QString& title, UserTaskPriority priority);
    // Starts the next pending to-do through send when no to-do is active and no run,
    // concurrent task or background job is; otherwise does nothing.
    void maybeStartNextUserTask();
    // Cancelling or deleting the active to-do stops all agent work.
    void cancelUserTask(const QUuid& id);
    void deleteUserTask(const QUuid& id);
    void setUserTaskPriority(const QUuid& id, UserTaskPriority priority);
    // A failed or cancelled to-do goes back to pending, and the next one starts if the
    // engine is idle.
    void retryUserTask(const QUuid& id);
    // Carries out a to-do command typed or dictated in the chat; true when it was one
    // and the text must not be sent.
    bool handleTaskQueueVoiceIntent(const TaskQueueIntent& intent);
    // Completes the active to-do when send returned with no work left running.
    void finishUserTaskQueueIfSendReturnedSync();
    // The active to-do's request was refused: it fails with `reason` in the chat.
    void failActiveUserTaskSubmission(const QString& reason);

private:
    // The to-do a command means: for a non-blank reference the first open or failed
    // to-do whose title contains it (none when no title does); without one the running,
    // else the next pending, else the first such to-do.
    std::optional<QUuid> resolveTaskReference(const std::optional<QString>& reference) const;
    // One attempt of maybeStartNextUserTask.
    void startNextUserTaskOnce();

    const RunParts& m_parts;
    const Siblings m_siblings;
    // The to-do in progress, the queue (a test's, else null) and the flags that keep a
    // to-do answered at once from nesting the next start.
    UserTaskQueue m_ownQueue;
    std::optional<QUuid> m_activeTaskID;
    QPointer<UserTaskQueue> m_queue;
    bool m_startingUserTask = false;
    bool m_userTaskStartAgain = false;
    LastSend m_lastSend;
};
