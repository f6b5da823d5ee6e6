// The engine's side of the user's to-do queue: to-dos start one at a time through the
// request entry whenever the engine is idle, and the chat's to-do commands list, add,
// cancel, delete and re-prioritise them by name.

#include "services/engine/runs/TodoQueueDriver.h"

#include "services/engine/runs/RunParts.h"
#include "services/engine/runs/ForegroundRunner.h"
#include "services/engine/runs/QueuedPrompt.h"
#include "services/engine/runs/RunFlows.h"
#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/live/RunStatusLine.h"
#include "services/engine/sessions/ChatSessionController.h"

#include "platform/Text.h"
#include "services/jobs/AgentTaskManager.h"
#include "services/jobs/UserTaskQueue.h"
#include "services/routing/ModelRegistry.h"
#include "services/tools/XcodeProjectNames.h"

#include <functional>
#include <algorithm>
#include <utility>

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

TodoQueueDriver::TodoQueueDriver(const RunParts& parts, Siblings siblings) : m_parts(parts), m_siblings(siblings) {}

void TodoQueueDriver::finishActiveTask(bool failed)
{
    const std::optional<QUuid> todo = std::exchange(m_activeTaskID, std::nullopt);
    if (!todo)
        return;
    if (failed)
        queue().markFailed(*todo);
    else
        queue().markCompleted(*todo);
}

void TodoQueueDriver::cancelActiveTask()
{
    if (m_activeTaskID) {
        queue().cancel(*m_activeTaskID);
        m_activeTaskID.reset();
    }
}

void TodoQueueDriver::rememberLastSend(const QString& context, const std::optional<QString>& projectRoot,
                                       AgentMode mode, const std::optional<ModelProfile>& profile)
{
    m_lastSend = LastSend{context, projectRoot, mode, profile};
}

UserTaskItem TodoQueueDriver::addUserTask(const QString& title, UserTaskPriority priority)
{
    const UserTaskItem item = queue().add(title, priority);
    m_parts.activity.logActivity(QStringLiteral("list.bullet.rectangle"), QStringLiteral("Task queued"),
                            Text::prefix(item.title, kUserTaskActivityTitleLength));
    m_parts.runStatusLine.post(StatusSource::todos, QStringLiteral("Queued: ")
                                                        + Text::prefix(item.title, kUserTaskStatusTitleLength)
                                                        + QStringLiteral(" (") + label(item.priority) + QStringLiteral(")"), StatusKind::waiting);
    m_parts.sessions.appendAppMessage(QStringLiteral("📋 **To-do added** — ") + label(item.priority)
                                                      + QStringLiteral(" priority: ") + item.title);
    maybeStartNextUserTask();
    return item;
}

void TodoQueueDriver::maybeStartNextUserTask()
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

void TodoQueueDriver::startNextUserTaskOnce()
{
    // One to-do at a time: a request still being prepared (files read on the pool)
    // has not made the engine busy yet.
    if (m_activeTaskID || m_siblings.foreground.busy() || m_parts.live.isRunning() || m_parts.taskManager.runningCount() != 0
        || userTaskJobActive(m_parts.live.jobs()))
        return;
    UserTaskQueue& queue = this->queue();
    const std::optional<UserTaskItem> next = queue.nextPending();
    if (!next)
        return;

    if (!m_parts.registry()) {
        queue.markFailed(next->id);
        m_parts.sessions.appendAppFailure(
            QStringLiteral("⚠️ **To-do could not start** — model registry not ready. Restart DUZIVE, "
                           "then tap **Retry** on the task."));
        return;
    }

    std::optional<QString> root = m_lastSend.projectRoot;
    if (!root)
        root = m_parts.sessions.projectLock().chatProjectRoot(std::nullopt);
    if (!root)
        root = ToolExecutor::defaultProjectsRoot();
    const QString context =
        m_lastSend.context.isEmpty() ? m_parts.sessions.projectLock().chatProjectContextBlock() : m_lastSend.context;
    const ModelProfile profile =
        m_lastSend.profile ? *m_lastSend.profile : m_parts.registry()->activeProfile();
    const AgentMode mode = m_lastSend.mode;

    queue.markRunning(next->id);
    m_activeTaskID = next->id;
    m_parts.runStatusLine.post(StatusSource::todos, QStringLiteral("Running task: ") + Text::prefix(next->title, kUserTaskStatusTitleLength), StatusKind::progress);
    m_parts.activity.appendThought(QStringLiteral("Task queue — starting ") + label(next->priority) + QStringLiteral(" priority: ")
                      + next->title,
                              AgentThoughtPhase::route);
    // The user queued the to-do here earlier: local work that starts on its own.
    m_parts.send(next->title, context, root, mode, profile, RequestOrigin::backgroundJob);
}

void TodoQueueDriver::cancelUserTask(const QUuid& id)
{
    const bool wasActive = m_activeTaskID == id;
    queue().cancel(id);
    if (wasActive)
        m_siblings.flows.stop();
    m_parts.runStatusLine.post(StatusSource::todos, QStringLiteral("Task cancelled"), StatusKind::stopped);
    maybeStartNextUserTask();
}

void TodoQueueDriver::setUserTaskPriority(const QUuid& id, UserTaskPriority priority)
{
    queue().setPriority(id, priority);
}

void TodoQueueDriver::retryUserTask(const QUuid& id)
{
    queue().requeue(id);
    maybeStartNextUserTask();
}

void TodoQueueDriver::deleteUserTask(const QUuid& id)
{
    const bool wasActive = m_activeTaskID == id;
    queue().remove(id);
    if (wasActive) {
        m_activeTaskID.reset();
        m_siblings.flows.stop();
    }
    maybeStartNextUserTask();
}

bool TodoQueueDriver::handleTaskQueueVoiceIntent(const TaskQueueIntent& intent)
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
            m_parts.sessions.appendAppMessage(QStringLiteral("⏹ Cancelled task."));
            cancelUserTask(*id);
        } else {
            m_parts.sessions.appendAppMessage(QStringLiteral("No matching task to cancel."));
        }
        return true;
    case Kind::deleteTask:
        if (const std::optional<QUuid> id = resolveTaskReference(intent.reference)) {
            m_parts.sessions.appendAppMessage(QStringLiteral("🗑 Task deleted."));
            deleteUserTask(*id);
        } else {
            m_parts.sessions.appendAppMessage(QStringLiteral("No matching task to delete."));
        }
        return true;
    case Kind::setPriority:
        if (const std::optional<QUuid> id = resolveTaskReference(intent.reference)) {
            queue().setPriority(*id, intent.priority);
            m_parts.sessions.appendAppMessage(
                QStringLiteral("Priority set to **") + label(intent.priority) + QStringLiteral("**."));
        } else {
            m_parts.sessions.appendAppMessage(QStringLiteral("No matching task for priority change."));
        }
        return true;
    case Kind::list:
        m_parts.sessions.appendAppMessage(
            QStringLiteral("📋 **To-dos**\n") + userTaskListing(queue().displayItems()));
        return true;
    case Kind::submit:
    case Kind::none:
        break;
    }
    return false;
}

std::optional<QUuid> TodoQueueDriver::resolveTaskReference(const std::optional<QString>& reference) const
{
    const UserTaskQueue& queue = this->queue();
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

void TodoQueueDriver::finishUserTaskQueueIfSendReturnedSync()
{
    if (!m_activeTaskID || m_siblings.foreground.busy() || m_parts.live.isRunning() || userTaskJobActive(m_parts.live.jobs())
        || m_parts.taskManager.runningCount() > 0)
        return;

    const QString context = m_lastSend.context;
    const std::optional<QString> root =
        m_lastSend.projectRoot ? m_lastSend.projectRoot : ToolExecutor::defaultProjectsRoot();
    const AgentMode mode = m_lastSend.mode;
    const ModelProfile profile = m_lastSend.profile ? *m_lastSend.profile
        : m_parts.registry()                              ? m_parts.registry()->activeProfile()
                                                        : ModelProfile::composerFast();

    const QUuid id = *m_activeTaskID;
    m_activeTaskID.reset();
    queue().markCompleted(id);
    m_siblings.queued.flushQueuedIfNeeded(context, root, mode, profile);
    maybeStartNextUserTask();
}

void TodoQueueDriver::failActiveUserTaskSubmission(const QString& reason)
{
    if (!m_activeTaskID)
        return;
    const QUuid id = *m_activeTaskID;
    m_activeTaskID.reset();
    queue().markFailed(id);
    m_parts.sessions.appendAppFailure(QStringLiteral("⚠️ **To-do failed** — ") + reason);
    m_parts.runStatusLine.post(StatusSource::todos, QStringLiteral("To-do failed — retry or delete"), StatusKind::failed);
}
