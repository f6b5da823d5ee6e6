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
    const QStringList below = path.mid(prefix.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (below.isEmpty())
        return std::nullopt;
    return below.first();
}

} // namespace PullToTempWorkspace
