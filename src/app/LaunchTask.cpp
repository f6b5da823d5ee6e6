#include "app/LaunchTask.h"

#include "app/DuziveProcessManager.h"
#include "app/StartupWiring.h"
#include "platform/DeviceIdentity.h"
#include "services/cloud/LiveScreenPublisher.h"
#include "services/cloud/PairingCodeManager.h"

#include "services/engine/AgentEngine.h"
#include "services/routing/ModelAvailabilityCache.h"
#include "services/routing/ModelRegistry.h"

namespace LaunchTask {

void run(AgentEngine& agent, ModelRegistry& registry, AppHostServices& host)
{
    // The engine keeps the registry and tests the active profile's connection; a
    // failure shows only in its connection line.
    agent.bindRegistry(&registry);
    // The shutdown stops the engine's work and saves its chat.
    StartupWiring::bindChatSync(agent, host);
    DuziveProcessManager::shared().setAgent(&agent);
    // The phone pairs with a fresh code and sees the screen once the user allowed it.
    PairingCodeManager::shared().start();
    LiveScreenPublisher::shared().machineId = DeviceIdentity::machineId();
    LiveScreenPublisher::shared().startPollingAuthorization();
    // The picker's online list; its answer is not waited for here.
    (void)ModelAvailabilityCache::shared().refresh(&registry);
}

} // namespace LaunchTask
