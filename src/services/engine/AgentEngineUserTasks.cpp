// The engine's side of the user's to-do queue: to-dos start one at a time through the
// request entry whenever the engine is idle, and the chat's to-do commands list, add,
// cancel, delete and re-prioritise them by name.

#include "services/engine/AgentEngine.h"

#include "platform/Text.h"
#include "services/jobs/AgentTaskManager.h"
#include "services/jobs/UserTaskQueue.h"
#include "services/routing/ModelRegistry.h"
#include "services/tools/XcodeProjectNames.h"

#include <functional>
#include <algorithm>

namespace {

// A title is cut only where space is short; the request and the chat get it whole.
constexpr qsizetype kUserTaskStatusTitleLength = 60;
constexpr qsizetype kUserTaskActivityTitleLength = 48;

QString userTaskListMark(UserTaskStatus status)
{
    switch (status) {
    case UserTaskStatus::running:
        return QStringLiteral("▶");
    case UserTaskStatus::failed:
        return QStringLiteral("!");
    case UserTaskStatus::completed:
        return QStringLiteral("✓");
    case UserTaskStatus::pending:
    case UserTaskStatus::cancelled:
        break;
    }
    return QStringLiteral("○");
}

QString userTaskListing(const QList<UserTaskItem>& items)
{
    if (items.isEmpty())
        return QStringLiteral("To-do list is empty.");
    QStringList lines;
    lines.reserve(items.size());
    for (const UserTaskItem& item : items)
        lines.append(userTaskListMark(item.status) + QStringLiteral(" [") + label(item.priority) + QStringLiteral("] ")
                     + item.title);
    return lines.join(QLatin1Char('\n'));
}

bool userTaskJobActive(const QList<AgentJob>& jobs)
{
    return std::any_of(jobs.cbegin(), jobs.cend(), std::mem_fn(&AgentJob::isActive));
}

} // namespace

UserTaskQueue& AgentEngine::userTaskQueue() const
{
    return m_state.userTaskQueue ? *m_state.userTaskQueue : UserTaskQueue::shared();
}

UserTaskItem AgentEngine::addUserTask(const QString& title, UserTaskPriority priority)
{
    const UserTaskItem item = userTaskQueue().add(title, priority);
    m_activity->logActivity(QStringLiteral("list.bullet.rectangle"), QStringLiteral("Task queued"),
                            Text::prefix(item.title, kUserTaskActivityTitleLength));
    m_live->setStatusLine(QStringLiteral("Queued: ") + Text::prefix(item.title, kUserTaskStatusTitleLength)
                          + QStringLiteral(" (") + label(item.priority) + QStringLiteral(")"));
    m_sessions.appendChatMessage(ChatMessageRole::assistant, QStringLiteral("📋 **To-do added** — ") + label(item.priority)
                                                      + QStringLiteral(" priority: ") + item.title);
    maybeStartNextUserTask();
    return item;
}

void AgentEngine::maybeStartNextUserTask()
{
    // A to-do answered without a run completes inside its own send and asks for the
    // next one from there; that request is served by this loop, so a long queue of
    // quick to-dos never deepens the stack.
    if (m_state.startingUserTask) {
        m_state.userTaskStartAgain = true;
        return;
    }
    m_state.startingUserTask = true;
    do {
        m_state.userTaskStartAgain = false;
        startNextUserTaskOnce();
    } while (m_state.userTaskStartAgain);
    m_state.startingUserTask = false;
}

void AgentEngine::startNextUserTaskOnce()
{
    // One to-do at a time: a request still being prepared (files read on the pool)
    // has not made the engine busy yet.
    if (m_state.activeUserTaskID || m_state.foregroundBusy || m_live->isRunning() || m_taskManager->runningCount() != 0
        || userTaskJobActive(m_live->jobs()))
        return;
    UserTaskQueue& queue = userTaskQueue();
    const std::optional<UserTaskItem> next = queue.nextPending();
    if (!next)
        return;

    if (!m_state.registry) {
        queue.markFailed(next->id);
        m_sessions.appendChatMessage(ChatMessageRole::assistant,
                          QStringLiteral("⚠️ **To-do could not start** — model registry not ready. Restart DUZIVE, "
                                         "then tap **Retry** on the task."));
        return;
    }

    std::optional<QString> root = m_state.lastSendProjectRoot;
    if (!root)
        root = m_sessions.projectLock().chatProjectRoot(std::nullopt);
    if (!root)
        root = ToolExecutor::defaultProjectsRoot();
    const QString context =
        m_state.lastSendContext.isEmpty() ? m_sessions.projectLock().chatProjectContextBlock() : m_state.lastSendContext;
    const ModelProfile profile =
        m_state.lastSendProfile ? *m_state.lastSendProfile : m_state.registry->activeProfile();
    const AgentMode mode = m_state.lastSendMode;

    queue.markRunning(next->id);
    m_state.activeUserTaskID = next->id;
    m_live->setStatusLine(QStringLiteral("Running task: ") + Text::prefix(next->title, kUserTaskStatusTitleLength));
    m_activity->appendThought(QStringLiteral("Task queue — starting ") + label(next->priority) + QStringLiteral(" priority: ")
                      + next->title,
                              AgentThoughtPhase::route);
    send(next->title, context, root, mode, profile, false);
}

void AgentEngine::cancelUserTask(const QUuid& id)
{
    const bool wasActive = m_state.activeUserTaskID == id;
    userTaskQueue().cancel(id);
    if (wasActive)
        stop();
    m_live->setStatusLine(QStringLiteral("Task cancelled"));
    maybeStartNextUserTask();
}

void AgentEngine::deleteUserTask(const QUuid& id)
{
    const bool wasActive = m_state.activeUserTaskID == id;
    userTaskQueue().remove(id);
    if (wasActive) {
        m_state.activeUserTaskID.reset();
        stop();
    }
    maybeStartNextUserTask();
}

bool AgentEngine::handleTaskQueueVoiceIntent(const TaskQueueIntent& intent)
{
    using Kind = TaskQueueIntent::Kind;
    // The reply comes before the effect, so that it stands above the next to-do's rows
    // when the change lets that one start.
    switch (intent.kind) {
    case Kind::add:
        addUserTask(intent.title, intent.priority);
        return true;
    case Kind::cancel:
        if (const std::optional<QUuid> id = resolveTaskReference(intent.reference)) {
            m_sessions.appendChatMessage(ChatMessageRole::assistant, QStringLiteral("⏹ Cancelled task."));
            cancelUserTask(*id);
        } else {
            m_sessions.appendChatMessage(ChatMessageRole::assistant, QStringLiteral("No matching task to cancel."));
        }
        return true;
    case Kind::deleteTask:
        if (const std::optional<QUuid> id = resolveTaskReference(intent.reference)) {
            m_sessions.appendChatMessage(ChatMessageRole::assistant, QStringLiteral("🗑 Task deleted."));
            deleteUserTask(*id);
        } else {
            m_sessions.appendChatMessage(ChatMessageRole::assistant, QStringLiteral("No matching task to delete."));
        }
        return true;
    case Kind::setPriority:
        if (const std::optional<QUuid> id = resolveTaskReference(intent.reference)) {
            userTaskQueue().setPriority(*id, intent.priority);
            m_sessions.appendChatMessage(ChatMessageRole::assistant,
                              QStringLiteral("Priority set to **") + label(intent.priority) + QStringLiteral("**."));
        } else {
            m_sessions.appendChatMessage(ChatMessageRole::assistant, QStringLiteral("No matching task for priority change."));
        }
        return true;
    case Kind::list:
        m_sessions.appendChatMessage(ChatMessageRole::assistant,
                          QStringLiteral("📋 **To-dos**\n") + userTaskListing(userTaskQueue().displayItems()));
        return true;
    case Kind::submit:
    case Kind::none:
        break;
    }
    return false;
}

std::optional<QUuid> AgentEngine::resolveTaskReference(const std::optional<QString>& reference) const
{
    const UserTaskQueue& queue = userTaskQueue();
    QList<UserTaskItem> candidates = queue.visibleItems();
    for (const UserTaskItem& item : queue.displayItems()) {
        if (item.status == UserTaskStatus::failed)
            candidates.append(item);
    }
    if (candidates.isEmpty())
        return std::nullopt;

    // A reference that names no to-do means none: acting on another one instead could
    // delete the wrong to-do or stop the work in progress.
    const QString wanted = reference ? Text::trimmed(*reference).toLower() : QString();
    if (!wanted.isEmpty()) {
        const auto match = std::find_if(candidates.cbegin(), candidates.cend(), [&wanted](const UserTaskItem& item) {
            return item.title.toLower().contains(wanted);
        });
        if (match == candidates.cend())
            return std::nullopt;
        return match->id;
    }
    if (const std::optional<UserTaskItem> running = queue.runningItem())
        return running->id;
    if (const std::optional<UserTaskItem> next = queue.nextPending())
        return next->id;
    return candidates.first().id;
}

void AgentEngine::finishUserTaskQueueIfSendReturnedSync()
{
    if (!m_state.activeUserTaskID || m_state.foregroundBusy || m_live->isRunning() || userTaskJobActive(m_live->jobs())
        || m_taskManager->runningCount() > 0)
        return;

    const QString context = m_state.lastSendContext;
    const std::optional<QString> root =
        m_state.lastSendProjectRoot ? m_state.lastSendProjectRoot : ToolExecutor::defaultProjectsRoot();
    const AgentMode mode = m_state.lastSendMode;
    const ModelProfile profile = m_state.lastSendProfile ? *m_state.lastSendProfile
        : m_state.registry                              ? m_state.registry->activeProfile()
                                                        : ModelProfile::composerFast();

    const QUuid id = *m_state.activeUserTaskID;
    m_state.activeUserTaskID.reset();
    userTaskQueue().markCompleted(id);
    flushQueuedIfNeeded(context, root, mode, profile);
    maybeStartNextUserTask();
}

void AgentEngine::failActiveUserTaskSubmission(const QString& reason)
{
    if (!m_state.activeUserTaskID)
        return;
    const QUuid id = *m_state.activeUserTaskID;
    m_state.activeUserTaskID.reset();
    userTaskQueue().markFailed(id);
    m_sessions.appendChatMessage(ChatMessageRole::assistant, QStringLiteral("⚠️ **To-do failed** — ") + reason);
    m_live->setStatusLine(QStringLiteral("To-do failed — retry or delete"));
}
