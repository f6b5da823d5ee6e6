#include "services/engine/DedeDaZezuzavStandDown.h"

#include "services/engine/AgentEngine.h"

namespace DedeDaZezuzavCoordinator {

void standDownUserStop(AgentEngine& engine)
{
    AgentEngineState& state = engine.runState();
    engine.missions().endArmyMission();
    // The unload talks to the model servers: it runs after the caller has returned,
    // and never while the engine is gone.
    if (!state.enterGpuQuiet)
        return;
    QMetaObject::invokeMethod(
        &engine, [quiet = state.enterGpuQuiet] { quiet(); }, Qt::QueuedConnection);
}

} // namespace DedeDaZezuzavCoordinator
