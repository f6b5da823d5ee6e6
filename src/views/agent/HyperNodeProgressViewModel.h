#pragma once

#include "models/AgentJob.h"
#include "services/jobs/JobProgressSnapshot.h"

#include <QList>
#include <QString>
#include <optional>

// The rules of the worker army's progress, recomputed from the inputs on every change.
namespace HyperNodeProgressViewModel {

inline constexpr qsizetype kShownJobs = 8;
// A bar that has started never looks empty.
inline constexpr double kStartedFloor = 0.03;

// Something to show: hyper mode, a bar, or a planned mission.
bool isShown(const JobProgressSnapshot& progress, bool hasMission);

// The first bar named "root"; every "root" bar is left out of the coordinator rows.
std::optional<CoordinatorBar> armyBar(const QList<CoordinatorBar>& bars);
QList<CoordinatorBar> coordinatorBars(const QList<CoordinatorBar>& bars);

// 0 at or below 0 (and for NaN), at least kStartedFloor above 0.
double barValue(double fraction);

// The jobs working now: background jobs in the running state, in queue order.
QList<AgentJob> runningBackgroundJobs(const QList<AgentJob>& jobs);
QList<AgentJob> shownJobs(const QList<AgentJob>& runningJobs);
// "+N more workers queued…" for the jobs beyond the first eight; absent otherwise.
std::optional<QString> overflowLine(qsizetype runningJobCount);
// "step 3/12"
QString stepText(const AgentJob& job);

} // namespace HyperNodeProgressViewModel
