/*
 * Answers the status column's display questions purely from the values passed in, keeping no
 * state, so equal arguments give equal answers.
 */
#include "views/chat/ChatStatusRules.h"

#include "services/jobs/HyperMission.h"
#include "services/jobs/JobProgressSnapshot.h"

namespace ChatStatusRules {

bool workerStoppable(DerozuTaskRunStatus status)
{
    return status == DerozuTaskRunStatus::running || status == DerozuTaskRunStatus::queued;
}

bool showsProgress(bool isRunning, const JobProgressSnapshot& progress)
{
    return isRunning || progress.fraction > 0;
}

bool showsArmy(const JobProgressSnapshot& progress, const std::optional<HyperMission>& mission)
{
    return progress.hyperModeActive || mission.has_value();
}

QList<AgentActivity> visibleActivities(const QList<AgentActivity>& activities)
{
    // mid() stops at the end of the list: 5 activities give all 5, and 30 give the first 12. These
    // are the newest only because the list starts with the newest.
    return activities.mid(0, kMaxActivityRows);
}

QString toolLogText(const QString& terminalLog)
{
    return terminalLog.isEmpty() ? QStringLiteral("Tool output appears here when agent runs commands\u2026")
                                 : terminalLog;
}

} // namespace ChatStatusRules
