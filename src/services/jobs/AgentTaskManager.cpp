#include "services/jobs/AgentTaskManager.h"

#include "platform/Clock.h"
#include "platform/Text.h"

#include <algorithm>

AgentTaskManager::AgentTaskManager(QObject* parent) : QObject(parent) {}

void AgentTaskManager::setTasks(QList<ManagedTask> tasks)
{
    m_tasks = std::move(tasks);
    Q_EMIT tasksChanged();
}

namespace {

template<typename Matches>
std::optional<AgentTaskManager::ManagedTask> firstTaskWhere(const QList<AgentTaskManager::ManagedTask>& tasks,
                                                            Matches matches)
{
    for (const AgentTaskManager::ManagedTask& task : tasks) {
        if (matches(task))
            return task;
    }
    return std::nullopt;
}

} // namespace

std::optional<AgentTaskManager::ManagedTask> AgentTaskManager::task(const QUuid& id) const
{
    return firstTaskWhere(m_tasks, [&id](const ManagedTask& task) { return task.id == id; });
}

std::optional<AgentTaskManager::ManagedTask> AgentTaskManager::taskForMessageID(const QUuid& messageID) const
{
    return firstTaskWhere(m_tasks, [&messageID](const ManagedTask& task) { return task.messageID == messageID; });
}

std::optional<AgentTaskManager::ManagedTask> AgentTaskManager::taskForJobID(const QUuid& jobID) const
{
    return firstTaskWhere(m_tasks, [&jobID](const ManagedTask& task) { return task.jobID == jobID; });
}

int AgentTaskManager::runningCount() const
{
    return int(std::count_if(m_tasks.cbegin(), m_tasks.cend(), [](const ManagedTask& task) {
        return task.status == DerozuTaskRunStatus::running;
    }));
}

AgentTaskManager::ManagedTask* AgentTaskManager::findRow(const QUuid& id)
{
    for (ManagedTask& task : m_tasks) {
        if (task.id == id)
            return &task;
    }
    return nullptr;
}

std::set<ParsedUserJob::OnCompleteAction> AgentTaskManager::fulfilledActions(const QUuid& taskID) const
{
    if (const auto row = task(taskID))
        return row->fulfilledOnComplete;
    return {};
}

void AgentTaskManager::markFulfilled(const QUuid& taskID, ParsedUserJob::OnCompleteAction action)
{
    if (ManagedTask* row = findRow(taskID))
        row->fulfilledOnComplete.insert(action);
}

void AgentTaskManager::appendThinkingLine(const QUuid& taskID, const QString& text,
                                          AgentThinkingLineKind kind)
{
    ManagedTask* row = findRow(taskID);
    if (!row)
        return;
    // A row shows the same short window of lines as the engine's own block.
    constexpr qsizetype kRowThinkingLines = 24;
    row->thinkingLines.append({QUuid::createUuid(), kind, text, Clock::shared().now()});
    if (row->thinkingLines.size() > kRowThinkingLines)
        row->thinkingLines.remove(0, row->thinkingLines.size() - kRowThinkingLines);
    const QString trimmed = Text::trimmed(text);
    if ((kind == AgentThinkingLineKind::action || kind == AgentThinkingLineKind::planning)
        && !trimmed.isEmpty())
        row->subStatus = trimmed;
    Q_EMIT tasksChanged();
}

void AgentTaskManager::updateSubStatus(const QUuid& taskID, const QString& text,
                                       const std::optional<QString>& title,
                                       const std::optional<QString>& modelName)
{
    ManagedTask* row = findRow(taskID);
    if (!row)
        return;
    const QString trimmed = Text::trimmed(text);
    if (!trimmed.isEmpty())
        row->subStatus = trimmed;
    if (title && !title->isEmpty())
        row->title = *title;
    if (modelName && !modelName->isEmpty())
        row->modelName = *modelName;
    Q_EMIT tasksChanged();
}

QList<DerozuActiveTask> AgentTaskManager::workerTabTasks() const
{
    QList<DerozuActiveTask> rows;
    for (const ManagedTask& task : m_tasks) {
        if (task.status != DerozuTaskRunStatus::running && task.status != DerozuTaskRunStatus::queued)
            continue;
        rows.append({task.id, task.title, task.modelName, task.subStatus, task.status, task.isForeground});
    }
    return rows;
}
