#include "services/jobs/AgentTaskManager.h"

#include <algorithm>

AgentTaskManager::AgentTaskManager(QObject* parent) : QObject(parent) {}

void AgentTaskManager::setTasks(QList<ManagedTask> tasks)
{
    m_tasks = std::move(tasks);
    Q_EMIT tasksChanged();
}

std::optional<AgentTaskManager::ManagedTask> AgentTaskManager::task(const QUuid& id) const
{
    for (const ManagedTask& task : m_tasks) {
        if (task.id == id)
            return task;
    }
    return std::nullopt;
}

int AgentTaskManager::runningCount() const
{
    return int(std::count_if(m_tasks.cbegin(), m_tasks.cend(), [](const ManagedTask& task) {
        return task.status == DerozuTaskRunStatus::running;
    }));
}
