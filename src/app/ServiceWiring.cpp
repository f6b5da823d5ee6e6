#include "app/ServiceWiring.h"

#include "services/ai/AIEndpoints.h"
#include "services/ai/GPUIdleCoordinator.h"
#include "services/engine/AgentEngine.h"

#include <QPointer>

namespace ServiceWiring {

void install()
{
    AIClient::installPresetEndpoints();
}

void startGPUIdleCoordinator(AgentEngine& engine)
{
    QPointer<AgentEngine> agent(&engine);
    GPUIdleCoordinator::shared().start([agent] { return agent && agent->hasRunningWork(); });
}

} // namespace ServiceWiring
