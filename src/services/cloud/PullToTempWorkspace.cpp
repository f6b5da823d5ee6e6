#include "services/cloud/PullToTempWorkspace.h"

#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

namespace PullToTempWorkspace {

QString scratchRoot()
{
    return WorkspaceBoundaryGuard::normalizeWorkspacePath(DuziveInstallLayout::cloudTempRoot());
}

std::optional<QString> projectId(const QString& tempPath)
{
    const QString path = WorkspaceBoundaryGuard::normalizeWorkspacePath(tempPath);
    const QString prefix = scratchRoot() + QLatin1Char('/');
    if (path.isEmpty() || !path.startsWith(prefix))
        return std::nullopt;
    const QString below = path.mid(prefix.size());
    const QString id = below.section(QLatin1Char('/'), 0, 0);
    if (id.isEmpty())
        return std::nullopt;
    return id;
}

} // namespace PullToTempWorkspace
