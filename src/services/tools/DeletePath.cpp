#include "services/tools/DeletePath.h"

#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/tools/LocalChangeNote.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ToolExecutor {

ToolResult deletePath(const QString& path)
{
    const QString target = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    const QFileInfo info(target);
    if (target.isEmpty())
        return ToolResult::failure(QStringLiteral("Error: no path given"));
    if (!info.exists() && !info.isSymLink())
        return ToolResult::failure(QStringLiteral("Error: no such file or folder: ") + target);

    // QDir::removeRecursively does not follow links inside the folder; a link given
    // here is removed as a file so that its target stays.
    const bool removed = info.isDir() && !info.isSymLink() ? QDir(target).removeRecursively() : QFile::remove(target);
    if (!removed)
        return ToolResult::failure(QStringLiteral("Error: could not remove ") + target);
    noteLocalChange(target, std::nullopt, true);
    return ToolResult::success(QStringLiteral("Deleted ") + target);
}

} // namespace ToolExecutor
