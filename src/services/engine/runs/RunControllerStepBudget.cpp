#include "services/engine/runs/RunController.h"

#include "services/engine/live/LiveState.h"
#include "services/engine/missions/MissionCoordinator.h"
#include "services/engine/live/ProgressReporter.h"
#include "services/engine/live/RunStatusLine.h"


#include "services/ai/AgentStepTimeout.h"
#include "services/engine/loop/RunLimits.h"
#include "services/foundation/PlatformWords.h"
#include "services/foundation/StudioPreferences.h"
#include "services/jobs/MissionManifest.h"

#include <algorithm>

// The step budget of a run: how many model steps it may take, how long each may wait,
// and how the bar moves as steps and tool calls go by.

namespace {

constexpr double kExploreStepSeconds = 90;
constexpr double kImplementFastStepSeconds = 240;
constexpr double kImplementMaxStepSeconds = 420;
constexpr double kStepHeadStart = 0.05;

} // namespace

int RunController::maxStepsForJob(const std::optional<QUuid>& jobID, AgentMode mode) const
{
    if (jobID) {
        for (const AgentJob& job : m_parts.live.jobs()) {
            if (job.id == *jobID)
                return std::max(job.maxSteps, 1);
        }
    }
    return RunLimits::backgroundJobStepCap(mode);
}

double RunController::stepTimeoutForJob(const std::optional<QUuid>& jobID, AgentMode mode) const
{
    const double modeTimeout = stepTimeoutSeconds(mode);
    const MissionJob* job = jobID ? m_parts.missions.manifestJobFor(*jobID) : nullptr;
    if (!job)
        return modeTimeout;
    switch (job->ownerRole) {
    case MissionRole::explore:
    case MissionRole::architect:
        return kExploreStepSeconds;
    case MissionRole::implement:
    case MissionRole::deploy:
        return mode == AgentMode::max ? kImplementMaxStepSeconds : kImplementFastStepSeconds;
    case MissionRole::test:
    case MissionRole::review:
        return modeTimeout;
    }
    return modeTimeout;
}

void RunController::reportStepProgress(const std::optional<QUuid>& jobID, int step, int maxS,
                                     const QString& model, bool isBackground)
{
    if (jobID && m_parts.missions.isMissionJob(*jobID)) {
        syncWorkerProgress();
        if (isBackground) {
            const JobProgressSnapshot& progress = m_parts.live.jobProgress();
            const QString crew = progress.hyperModeActive ? QStringLiteral(" Ruvev Odiz · ")
                                                          : QStringLiteral(" Worker army · ");
            m_parts.runStatusLine.post(StatusSource::progress, progress.percentText() + crew + progress.detail, StatusKind::progress);
        }
        return;
    }
    const double fraction = maxS > 0 ? double(step - 1) / double(maxS) + kStepHeadStart : kStepHeadStart;
    const QString counter = QStringLiteral("%1/%2").arg(step).arg(maxS);
    m_parts.progress.apply(fraction, QStringLiteral("AI step ") + counter,
                              QStringLiteral("Running tools ") + PlatformWords::onThisMachine() + QStringLiteral("…"),
                              model);
    const QString percent = m_parts.live.jobProgress().percentText();
    m_parts.runStatusLine.post(StatusSource::progress,
                               isBackground ? percent + QStringLiteral(" Background step ") + counter + QStringLiteral("…")
                                            : percent + QStringLiteral(" Step ") + counter + QStringLiteral(" — running tools…"), StatusKind::progress);
}
