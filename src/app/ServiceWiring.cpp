#include "app/ServiceWiring.h"

#include "platform/SecretCache.h"
#include "services/ai/AIEndpoints.h"
#include "services/ai/FrontierModelStore.h"
#include "services/ai/GPUIdleCoordinator.h"
#include "services/chat/GeminiVisionService.h"
#include "services/devtools/DevtoolsToolHandlers.h"
#include "services/engine/AgentEngine.h"
#include "services/tools/ToolRegistry.h"
#include "services/tools/ToolsAreaHandlers.h"
#include "views/browser/BrowserToolHandlers.h"

#include <QPointer>

namespace ServiceWiring {

void install()
{
    AIClient::installPresetEndpoints();
    // The keys the first views ask about are read from the keyring on the pool now, so
    // that the window never waits for it.
    SecretCache::shared().preload({FrontierModelStore::apiKeySecret(), GeminiVisionService::apiKeySecret()});
    // Each area hands its tool handlers to the dispatcher before any agent can call one.
    ToolExecutor::registerToolsAreaHandlers(ToolRegistry::shared());
    ToolExecutor::registerDevtoolsToolHandlers(ToolRegistry::shared(), [] { return AIClient::lanHostAddress(); });
    ToolExecutor::registerBrowserToolHandlers(ToolRegistry::shared());
}

void installWorkspaceHooks(WorkspaceStore& workspace)
{
    BrowserWiring::installShowBrowser(workspace);
}

void startGPUIdleCoordinator(AgentEngine& engine)
{
    QPointer<AgentEngine> agent(&engine);
    GPUIdleCoordinator::shared().start([agent] { return agent && agent->hasRunningWork(); });
}

} // namespace ServiceWiring
