/*
 * Builds the tasks and their ids side by side, so the id at an index belongs to the status at that
 * index.
 */
#include "support/AgentTaskRows.h"

#include "services/engine/AgentEngine.h"
#include "services/jobs/AgentTaskManager.h"

QList<QUuid> registerAgentTasks(AgentEngine& engine, const QList<DerozuTaskRunStatus>& states)
{
    QList<AgentTaskManager::ManagedTask> tasks;
    QList<QUuid> ids;
    for (const DerozuTaskRunStatus status : states) {
        AgentTaskManager::ManagedTask task;
        task.id = QUuid::createUuid();
        // The id is appended later in the pass, so the third status gives "Task 3".
        task.title = QStringLiteral("Task %1").arg(ids.size() + 1);
        task.status = status;
        tasks.append(task);
        ids.append(task.id);
    }
    engine.taskManager().setTasks(tasks);
    engine.activity().syncWorkingTasks();
    return ids;
}
