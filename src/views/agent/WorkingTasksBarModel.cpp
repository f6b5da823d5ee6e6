#include "views/agent/WorkingTasksBarModel.h"

#include "services/resources/WorkerPlatformLimits.h"

#include <QSet>

namespace WorkingTasksBarModel {

QList<DerozuActiveTask> agentTasks(const QList<DerozuActiveTask>& workingTasks)
{
    QList<DerozuActiveTask> tasks;
    for (const DerozuActiveTask& task : workingTasks) {
        if (task.status == DerozuTaskRunStatus::running || task.status == DerozuTaskRunStatus::queued)
            tasks.append(task);
    }
    return tasks;
}

int workingCount(const QList<DerozuActiveTask>& agentTasks, const JobProgressSnapshot& progress)
{
    const qint64 tasks = agentTasks.size();
    if (!progress.hyperModeActive)
        return int(tasks);
    // Counts come from the engine; a sum past int would wrap into a negative count.
    const qint64 workers = qint64(progress.activeWorkers) + qint64(progress.queuedWorkers);
    return int(qMin<qint64>(std::numeric_limits<int>::max(), qMax(tasks, workers)));
}

QString coordinatorSubStatus(const CoordinatorBar& bar, const JobProgressSnapshot& progress)
{
    if (!bar.detail.isEmpty())
        return bar.detail;
    const int doneMicro = progress.logicalSlicesDone.value_or(progress.completedWorkers);
    const bool arming = progress.hyperModeActive && progress.activeWorkers == 0 && progress.completedWorkers == 0;
    return WorkerPlatformLimits::liveArmyLabel(progress.activeWorkers, doneMicro, progress.maxWorkers,
                                               progress.queuedWorkers, arming);
}

QList<DerozuActiveTask> displayRows(const QList<DerozuActiveTask>& agentTasks, const JobProgressSnapshot& progress)
{
    QList<DerozuActiveTask> rows = agentTasks;
    if (!progress.hyperModeActive)
        return rows;
    // A set of the titles listed so far keeps the pass linear in rows and bars.
    QSet<QString> listed;
    for (const DerozuActiveTask& row : rows)
        listed.insert(row.title);
    for (const CoordinatorBar& bar : progress.coordinatorBars) {
        // NaN is not below 1 either: a bar whose progress is unknown is not shown as live.
        if (!(bar.fraction < 1.0) || listed.contains(bar.label))
            continue;
        listed.insert(bar.label);
        rows.append({QUuid::createUuid(), bar.label, progress.modelName, coordinatorSubStatus(bar, progress),
                     DerozuTaskRunStatus::running, false});
    }
    return rows;
}

QString countText(int workingCount)
{
    return QString::number(workingCount) + QStringLiteral(" Working");
}

std::optional<QUuid> stopTarget(const QUuid& rowID, const QList<DerozuActiveTask>& agentTasks)
{
    for (const DerozuActiveTask& task : agentTasks) {
        if (task.id == rowID)
            return rowID;
    }
    return std::nullopt;
}

} // namespace WorkingTasksBarModel
