#include "services/engine/DedeDaZezuzavStandDown.h"

#include "platform/Clock.h"
#include "services/ai/GPUIdleCoordinator.h"
#include "services/engine/AgentEngine.h"
#include "services/jobs/AgentTaskManager.h"

#include <algorithm>
#include <chrono>

namespace {

// How long the engine must stay idle after a stand-down before the models are unloaded.
constexpr std::chrono::milliseconds kStandDownQuietDelay{1500};

bool standDownEngineBusy(AgentEngine& engine)
{
    const QList<AgentJob>& jobs = engine.live().jobs();
    return engine.live().isRunning() || engine.taskManager().runningCount() > 0
        || std::any_of(jobs.cbegin(), jobs.cend(), [](const AgentJob& job) { return job.isActive(); });
}

} // namespace

namespace DedeDaZezuzavCoordinator {

void standDown(AgentEngine& engine, const QString& reason)
{
    if (!engine.missions().armyMission())
        return;
    engine.missions().endArmyMission();
    engine.runs().background().clearDoneJobs();
    engine.activity().appendHyperLog(QStringLiteral("🛡 Army stood down — ") + reason, false);
    GPUIdleCoordinator::shared().recordActivity(QStringLiteral("army stand-down"));
    AgentEngine* const owner = &engine;
    engine.missions().holdArmyQuietCheck(Clock::shared().singleShot(kStandDownQuietDelay, owner, [owner] {
        // Work that started meanwhile keeps its models.
        if (standDownEngineBusy(*owner))
            return;
        if (EngineHostServices* host = owner->hostServices())
            host->enterGpuQuiet();
    }));
}

void standDownUserStop(AgentEngine& engine)
{
    engine.missions().endArmyMission();
    // The unload talks to the model servers: it runs after the caller has returned,
    // and never while the engine is gone.
    EngineHostServices* host = engine.hostServices();
    if (!host)
        return;
    QMetaObject::invokeMethod(
        &engine, [host] { host->enterGpuQuiet(); }, Qt::QueuedConnection);
}

} // namespace DedeDaZezuzavCoordinator
