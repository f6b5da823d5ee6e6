/*
 * Runs the start-up steps in order: load the install layout, stop unless it is usable, then write
 * the readme, prune the registry and log the projects folder.
 */
#include "services/projects/KnownProjectsRegistry.h"

#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/StudioLog.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/ProjectRegistry.h"

namespace KnownProjectsRegistry {

void bootstrap()
{
    DuziveInstallLayout::loadIfNeeded();
    const auto layout = DuziveInstallLayout::cached();
    // Returning before the prune keeps the registry's records untouched while no usable install is
    // known.
    if (!layout || !DuziveInstallLayout::isUsable())
        return;
    WorkspaceBoundaryGuard::ensureStudioReadme();
    ProjectRegistry::shared().pruneExternalProjectsFromRegistry();
    StudioLog::info(QStringLiteral("KnownProjectsRegistry: workspace-only writes under ") + layout->projectsPath);
}

} // namespace KnownProjectsRegistry
