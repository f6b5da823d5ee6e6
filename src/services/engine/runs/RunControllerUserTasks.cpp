// The engine's side of the user's to-do queue: to-dos start one at a time through the
// request entry whenever the engine is idle, and the chat's to-do commands list, add,
// cancel, delete and re-prioritise them by name.

#include "services/engine/runs/RunController.h"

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

UserTaskQueue& RunController::userTaskQueue() const
{
    return m_userTaskQueue ? *m_userTaskQueue : UserTaskQueue::shared();
}

UserTaskItem RunController::addUserTask(const QString& title, UserTaskPriority priority)
{
    const UserTaskItem item = userTaskQueue().add(title, priority);
    m_engine.activity().logActivity(QStringLiteral("list.bullet.rectangle"), QStringLiteral("Task queued"),
                            Text::prefix(item.title, kUserTaskActivityTitleLength));
    m_engine.live().setStatusLine(QStringLiteral("Queued: ") + Text::prefix(item.title, kUserTaskStatusTitleLength)
                          + QStringLiteral(" (") + label(item.priority) + QStringLiteral(")"));
    m_engine.sessions().appendAppMessage(QStringLiteral("📋 **To-do added** — ") + label(item.priority)
                                                      + QStringLiteral(" priority: ") + item.title);
    maybeStartNextUserTask();
    return item;
}

void RunController::maybeStartNextUserTask()
{
    // A to-do answered without a run completes inside its own send and asks for the
    // next one from there; that request is served by this loop, so a long queue of
    // quick to-dos never deepens the stack.
    if (m_startingUserTask) {
        m_userTaskStartAgain = true;
        return;
    }
    m_startingUserTask = true;
    do {
        m_userTaskStartAgain = false;
        startNextUserTaskOnce();
    } while (m_userTaskStartAgain);
    m_startingUserTask = false;
}

void RunController::startNextUserTaskOnce()
{
    // One to-do at a time: a request still being prepared (files read on the pool)
    // has not made the engine busy yet.
    if (m_activeUserTaskID || m_foregroundBusy || m_engine.live().isRunning() || m_engine.taskManager().runningCount() != 0
        || userTaskJobActive(m_engine.live().jobs()))
        return;
    UserTaskQueue& queue = userTaskQueue();
    const std::optional<UserTaskItem> next = queue.nextPending();
    if (!next)
        return;

    if (!m_engine.registry()) {
        queue.markFailed(next->id);
        m_engine.sessions().appendAppMessage(
            QStringLiteral("⚠️ **To-do could not start** — model registry not ready. Restart DUZIVE, "
                           "then tap **Retry** on the task."));
        return;
    }

    std::optional<QString> root = m_lastSendProjectRoot;
    if (!root)
        root = m_engine.sessions().projectLock().chatProjectRoot(std::nullopt);
    if (!root)
        root = ToolExecutor::defaultProjectsRoot();
    const QString context =
        m_lastSendContext.isEmpty() ? m_engine.sessions().projectLock().chatProjectContextBlock() : m_lastSendContext;
    const ModelProfile profile =
        m_lastSendProfile ? *m_lastSendProfile : m_engine.registry()->activeProfile();
    const AgentMode mode = m_lastSendMode;

    queue.markRunning(next->id);
    m_activeUserTaskID = next->id;
    m_engine.live().setStatusLine(QStringLiteral("Running task: ") + Text::prefix(next->title, kUserTaskStatusTitleLength));
    m_engine.activity().appendThought(QStringLiteral("Task queue — starting ") + label(next->priority) + QStringLiteral(" priority: ")
                      + next->title,
                              AgentThoughtPhase::route);
    // The user queued the to-do here earlier: local work that starts on its own.
    m_engine.send(next->title, context, root, mode, profile, false, RequestOrigin::backgroundJob);
}

void RunController::cancelUserTask(const QUuid& id)
{
    const bool wasActive = m_activeUserTaskID == id;
    userTaskQueue().cancel(id);
    if (wasActive)
        stop();
    m_engine.live().setStatusLine(QStringLiteral("Task cancelled"));
    maybeStartNextUserTask();
}

void RunController::deleteUserTask(const QUuid& id)
{
    const bool wasActive = m_activeUserTaskID == id;
    userTaskQueue().remove(id);
    if (wasActive) {
        m_activeUserTaskID.reset();
        stop();
    }
    maybeStartNextUserTask();
}

bool RunController::handleTaskQueueVoiceIntent(const TaskQueueIntent& intent)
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
            m_engine.sessions().appendAppMessage(QStringLiteral("⏹ Cancelled task."));
            cancelUserTask(*id);
        } else {
            m_engine.sessions().appendAppMessage(QStringLiteral("No matching task to cancel."));
        }
        return true;
    case Kind::deleteTask:
        if (const std::optional<QUuid> id = resolveTaskReference(intent.reference)) {
            m_engine.sessions().appendAppMessage(QStringLiteral("🗑 Task deleted."));
            deleteUserTask(*id);
        } else {
            m_engine.sessions().appendAppMessage(QStringLiteral("No matching task to delete."));
        }
        return true;
    case Kind::setPriority:
        if (const std::optional<QUuid> id = resolveTaskReference(intent.reference)) {
            userTaskQueue().setPriority(*id, intent.priority);
            m_engine.sessions().appendAppMessage(
                QStringLiteral("Priority set to **") + label(intent.priority) + QStringLiteral("**."));
        } else {
            m_engine.sessions().appendAppMessage(QStringLiteral("No matching task for priority change."));
        }
        return true;
    case Kind::list:
        m_engine.sessions().appendAppMessage(
            QStringLiteral("📋 **To-dos**\n") + userTaskListing(userTaskQueue().displayItems()));
        return true;
    case Kind::submit:
    case Kind::none:
        break;
    }
    return false;
}

std::optional<QUuid> RunController::resolveTaskReference(const std::optional<QString>& reference) const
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

void RunController::finishUserTaskQueueIfSendReturnedSync()
{
    if (!m_activeUserTaskID || m_foregroundBusy || m_engine.live().isRunning() || userTaskJobActive(m_engine.live().jobs())
        || m_engine.taskManager().runningCount() > 0)
        return;

    const QString context = m_lastSendContext;
    const std::optional<QString> root =
        m_lastSendProjectRoot ? m_lastSendProjectRoot : ToolExecutor::defaultProjectsRoot();
    const AgentMode mode = m_lastSendMode;
    const ModelProfile profile = m_lastSendProfile ? *m_lastSendProfile
        : m_engine.registry()                              ? m_engine.registry()->activeProfile()
                                                        : ModelProfile::composerFast();

    const QUuid id = *m_activeUserTaskID;
    m_activeUserTaskID.reset();
    userTaskQueue().markCompleted(id);
    flushQueuedIfNeeded(context, root, mode, profile);
    maybeStartNextUserTask();
}

void RunController::failActiveUserTaskSubmission(const QString& reason)
{
    if (!m_activeUserTaskID)
        return;
    const QUuid id = *m_activeUserTaskID;
    m_activeUserTaskID.reset();
    userTaskQueue().markFailed(id);
    m_engine.sessions().appendAppMessage(QStringLiteral("⚠️ **To-do failed** — ") + reason);
    m_engine.live().setStatusLine(QStringLiteral("To-do failed — retry or delete"));
}
