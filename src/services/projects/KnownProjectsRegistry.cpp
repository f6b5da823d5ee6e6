/*
 * Compares a path with the source tree named by an environment variable, which is read afresh on
 * each call. Both sides are normalised first, so they meet in the same form.
 */
#include "services/projects/KnownProjectsRegistry.h"

#include "platform/PathText.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

namespace KnownProjectsRegistry {

bool isDuziveSourcePath(const QString& path)
{
    const QString root = qEnvironmentVariable("DUZIVE_SOURCE_ROOT").trimmed();
    if (path.isEmpty() || root.isEmpty())
        return false;
    return PathText::liesUnder(WorkspaceBoundaryGuard::normalizeWorkspacePath(path),
                               WorkspaceBoundaryGuard::normalizeWorkspacePath(root));
}

} // namespace KnownProjectsRegistry
