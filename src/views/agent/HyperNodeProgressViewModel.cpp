/*
 * Turns the progress snapshot and the job list into what the progress view draws: it splits the
 * bars into army and coordinators, filters and caps the jobs and words their texts. The functions
 * keep no state.
 */
#include "views/agent/HyperNodeProgressViewModel.h"

#include <algorithm>
#include <cmath>

namespace HyperNodeProgressViewModel {

namespace {
const QString kHyperRootBarId = QStringLiteral("root");
}

bool isShown(const JobProgressSnapshot& progress, bool hasMission)
{
    return progress.hyperModeActive || !progress.coordinatorBars.isEmpty() || hasMission;
}

// The first bar with the root id wins. coordinatorBars() drops every bar with that id, so a second
// one would appear nowhere.
std::optional<CoordinatorBar> armyBar(const QList<CoordinatorBar>& bars)
{
    for (const CoordinatorBar& bar : bars) {
        if (bar.id == kHyperRootBarId)
            return bar;
    }
    return std::nullopt;
}

QList<CoordinatorBar> coordinatorBars(const QList<CoordinatorBar>& bars)
{
    QList<CoordinatorBar> rows;
    for (const CoordinatorBar& bar : bars) {
        if (bar.id != kHyperRootBarId)
            rows.append(bar);
    }
    return rows;
}

double barValue(double fraction)
{
    // NaN is tested by name because it fails every comparison and would otherwise be returned as
    // it is. Small positive fractions are raised to the floor, so started work never looks like
    // none.
    if (std::isnan(fraction) || fraction <= 0)
        return 0;
    return fraction <= kStartedFloor ? kStartedFloor : fraction;
}

QList<AgentJob> runningBackgroundJobs(const QList<AgentJob>& jobs)
{
    QList<AgentJob> running;
    for (const AgentJob& job : jobs) {
        if (job.isBackground && job.status == JobStatus::running)
            running.append(job);
    }
    return running;
}

QList<AgentJob> shownJobs(const QList<AgentJob>& runningJobs)
{
    // first() must not be asked for more items than the list holds, hence the minimum.
    return runningJobs.first(std::min(runningJobs.size(), kShownJobs));
}

// With the cap at eight, 8 jobs give no line and 11 give "+3 more workers queued…".
std::optional<QString> overflowLine(qsizetype runningJobCount)
{
    if (runningJobCount <= kShownJobs)
        return std::nullopt;
    return QStringLiteral("+") + QString::number(runningJobCount - kShownJobs) + QStringLiteral(" more workers queued…");
}

QString stepText(const AgentJob& job)
{
    return QStringLiteral("step ") + QString::number(job.step) + QLatin1Char('/') + QString::number(job.maxSteps);
}

} // namespace HyperNodeProgressViewModel
