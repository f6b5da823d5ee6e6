#include "app/LaunchTask.h"

#include "app/ServiceLifecycle.h"

namespace LaunchTask {

namespace {

void startRootStage(ServiceLifecycle::Stage stage, AgentEngine& agent, ModelRegistry& registry, AppHostServices& host)
{
    ServiceLifecycle::Context context;
    context.agent = &agent;
    context.registry = &registry;
    context.hostServices = &host;
    ServiceLifecycle::start(stage, context);
}

} // namespace

void run(AgentEngine& agent, ModelRegistry& registry, AppHostServices& host)
{
    startRootStage(ServiceLifecycle::Stage::rootShown, agent, registry, host);
}

void runAfterFirstFrame(AgentEngine& agent, ModelRegistry& registry, AppHostServices& host)
{
    startRootStage(ServiceLifecycle::Stage::rootFirstFrame, agent, registry, host);
}

} // namespace LaunchTask
