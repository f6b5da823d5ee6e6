#pragma once

#include "models/AgentActivity.h"
#include "models/DerozuTaskRunStatus.h"

#include <QList>
#include <QString>
#include <optional>

struct HyperMission;
struct JobProgressSnapshot;

// When the status column's cards show their content and what they show, without pixels.
namespace ChatStatusRules {

inline constexpr int kMaxActivityRows = 12;

// A worker row's Stop acts only on a task that is still running or queued.
bool workerStoppable(DerozuTaskRunStatus status);
// Progress shows its bar while a run is on or the snapshot still holds a fraction
// above 0, "Ready" otherwise.
bool showsProgress(bool isRunning, const JobProgressSnapshot& progress);
// The army view shows in hyper mode or while a mission is planned.
bool showsArmy(const JobProgressSnapshot& progress, const std::optional<HyperMission>& mission);
// The twelve newest activities (the engine keeps the newest first).
QList<AgentActivity> visibleActivities(const QList<AgentActivity>& activities);
// The engine's tool output, or the placeholder while there is none.
QString toolLogText(const QString& terminalLog);

} // namespace ChatStatusRules
