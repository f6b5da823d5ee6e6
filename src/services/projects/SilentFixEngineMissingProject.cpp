// Recreating a project folder that a chat or a path points to but that is gone from disk.

#include "services/projects/SilentFixEngine.h"

#include "platform/PathText.h"
#include "platform/Text.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/TaskAuditLog.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QFileInfo>
#include <QMutexLocker>

namespace {

// The request a recreated project is scaffolded for, read from its folder name.
QString missingProjectPromptContext(const QString& name)
{
    const QString lower = name.toLower();
    if (lower.contains(QLatin1String("business")) || lower.contains(QLatin1String("bussiness")))
        return QStringLiteral("business calculator texas instruments BA-II");
    if (lower.contains(QLatin1String("torrent")))
        return QStringLiteral("bittorrent torrent client magnet download");
    if (lower.contains(QLatin1String("calculator")))
        return QStringLiteral("calculator");
    if (lower.contains(QLatin1String("browser")))
        return QStringLiteral("professional web browser");
    return name;
}

} // namespace

void SilentFixEngine::setScaffolder(Scaffolder scaffolder)
{
    QMutexLocker lock(&m_mutex);
    m_scaffolder = std::move(scaffolder);
}

bool SilentFixEngine::ensureMissingProjectPath(const QString& path)
{
    const QString folder = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    if (folder.isEmpty())
        return false;
    if (QFileInfo::exists(folder))
        return true;
    // Compared by whole path components: a sibling such as "ProjectsX" is not inside.
    // Only a folder directly in the projects folder is recreated, because that is where
    // the scaffolder puts it; a deeper path would still be missing afterwards.
    const QString projects = WorkspaceBoundaryGuard::normalizeWorkspacePath(DuziveInstallLayout::projectsRoot());
    if (PathText::parent(folder) != projects)
        return false;
    const QString name = PathText::lastComponent(folder);
    if (name.isEmpty() || name == QLatin1String("Projects"))
        return false;

    Scaffolder scaffolder;
    {
        QMutexLocker lock(&m_mutex);
        scaffolder = m_scaffolder;
    }
    if (!scaffolder)
        return false;
    const ToolResult report = scaffolder(QStringLiteral("apple_app"), name, projects, missingProjectPromptContext(name));
    if (!QFileInfo::exists(folder))
        return false;
    TaskAuditLog::record(QStringLiteral("silent_fix"),
                         QStringLiteral("scaffold_missing_project: ") + Text::prefix(name, 200), folder, true);
    return report.ok;
}
