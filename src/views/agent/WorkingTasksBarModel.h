#pragma once

#include "models/DerozuActiveTask.h"
#include "services/jobs/JobProgressSnapshot.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

// What the working tasks strip shows, from the engine's working tasks and job progress.
namespace WorkingTasksBarModel {

// The running and queued tasks, in the engine's order.
QList<DerozuActiveTask> agentTasks(const QList<DerozuActiveTask>& workingTasks);

// How much work is going on: the tasks, or in hyper mode at least the army's active
// plus queued workers.
int workingCount(const QList<DerozuActiveTask>& agentTasks, const JobProgressSnapshot& progress);

// The tasks, then in hyper mode one row per unfinished coordinator bar whose label no
// earlier row carries. Those rows stand for worker groups: they get a fresh id each
// time and nothing to stop.
QList<DerozuActiveTask> displayRows(const QList<DerozuActiveTask>& agentTasks, const JobProgressSnapshot& progress);

// The sub-status of a coordinator row: the bar's detail, else the army's live label.
QString coordinatorSubStatus(const CoordinatorBar& bar, const JobProgressSnapshot& progress);

// "3 Working".
QString countText(int workingCount);

// The task that a row's Stop stops: the row's id when it is one of `agentTasks`, else
// none (a finished task or a worker-group row).
std::optional<QUuid> stopTarget(const QUuid& rowID, const QList<DerozuActiveTask>& agentTasks);

} // namespace WorkingTasksBarModel
