#include "app/StartupWiring.h"

#include "app/ServiceWiring.h"
#include "services/engine/AgentEngine.h"
#include "services/projects/KnownProjectsRegistry.h"
#include "services/projects/ProjectRegistry.h"
#include "services/routing/ModelRegistry.h"
#include "services/workspace/WorkspaceStore.h"

#include <QUrl>

namespace StartupWiring {

void wireMainWorkspace(WorkspaceStore& workspace, AgentEngine& agent, ModelRegistry& registry)
{
    agent.bindRegistry(&registry);
    // The project lists start from the known sample folders and what the scan finds.
    KnownProjectsRegistry::bootstrap();
    // The chat the user worked in last comes back for the folder the workspace opened.
    const std::optional<QUrl> root = workspace.rootURL();
    agent.restoreOnLaunch(root ? std::optional<QString>(root->toLocalFile()) : std::nullopt);
    ProjectRegistry::shared().refresh();
    // Service lines, verified builds and source saves reach the window through the engine.
    agent.bindDistributionNotifications();
    agent.bindRestartNotifications(&workspace);
    // The memory-stability and CPU-throttle monitors; the GPU idle check watches the
    // engine's work.
    ServiceWiring::startResourceMonitors();
    ServiceWiring::startGPUIdleCoordinator(agent);
    // The agent's browser navigation brings the browser panel forward.
    ServiceWiring::installWorkspaceHooks(workspace);
}

} // namespace StartupWiring
