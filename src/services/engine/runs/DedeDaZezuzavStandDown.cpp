#include "services/engine/runs/DedeDaZezuzavStandDown.h"

#include "platform/Clock.h"
#include "services/ai/GPUIdleCoordinator.h"
#include "services/engine/common/EngineHostServices.h"
#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/missions/MissionCoordinator.h"
#include "services/engine/runs/BackgroundJobs.h"
#include "services/engine/runs/RunParts.h"
#include "services/jobs/AgentTaskManager.h"

#include <algorithm>
#include <chrono>

namespace {

// How long the engine must stay idle after a stand-down before the models are unloaded.
constexpr std::chrono::milliseconds kStandDownQuietDelay{1500};

bool standDownEngineBusy(const RunParts& parts)
{
    const QList<AgentJob>& jobs = parts.live.jobs();
    return parts.live.isRunning() || parts.taskManager.runningCount() > 0
        || std::any_of(jobs.cbegin(), jobs.cend(), [](const AgentJob& job) { return job.isActive(); });
}

} // namespace

namespace DedeDaZezuzavCoordinator {

void standDown(const RunParts& parts, BackgroundJobs& background, const QString& reason)
{
    if (!parts.missions.armyMission())
        return;
    parts.missions.endArmyMission();
    background.clearDoneJobs();
    parts.activity.appendHyperLog(QStringLiteral("🛡 Army stood down — ") + reason, false);
    GPUIdleCoordinator::shared().recordActivity(QStringLiteral("army stand-down"));
    // The check runs only while the owner (the engine), and so every part, still exists.
    const RunParts* const checked = &parts;
    parts.missions.holdArmyQuietCheck(Clock::shared().singleShot(kStandDownQuietDelay, &parts.owner, [checked] {
        // Work that started meanwhile keeps its models.
        if (standDownEngineBusy(*checked))
            return;
        if (EngineHostServices* host = checked->hostServices)
            host->enterGpuQuiet();
    }));
}

void standDownUserStop(const RunParts& parts)
{
    parts.missions.endArmyMission();
    // The unload talks to the model servers: it runs after the caller has returned,
    // and never while the engine is gone.
    EngineHostServices* host = parts.hostServices;
    if (!host)
        return;
    QMetaObject::invokeMethod(
        &parts.owner, [host] { host->enterGpuQuiet(); }, Qt::QueuedConnection);
}

} // namespace DedeDaZezuzavCoordinator
