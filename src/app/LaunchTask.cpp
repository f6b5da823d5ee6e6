#include "app/LaunchTask.h"

#include "app/ServiceLifecycle.h"

namespace LaunchTask {

void run(AgentEngine& agent, ModelRegistry& registry, AppHostServices& host)
{
    ServiceLifecycle::Context context;
    context.agent = &agent;
    context.registry = &registry;
    context.hostServices = &host;
    ServiceLifecycle::start(ServiceLifecycle::Stage::rootShown, context);
}

} // namespace LaunchTask
