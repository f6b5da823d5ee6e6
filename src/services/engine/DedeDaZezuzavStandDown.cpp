#include "services/engine/DedeDaZezuzavStandDown.h"

#include "services/engine/AgentEngine.h"

namespace DedeDaZezuzavCoordinator {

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
