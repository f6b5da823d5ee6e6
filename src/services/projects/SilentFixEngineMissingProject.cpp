// Recreating a project folder that a chat is locked to but that is gone from disk.

#include "services/projects/SilentFixEngine.h"

#include "platform/PathText.h"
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
    if (lower.contains(QLatin1String("calculator")) || lower.contains(QLatin1String("calc")))
        return QStringLiteral("a business calculator");
    if (lower.contains(QLatin1String("torrent")))
        return QStringLiteral("a bittorrent client");
    if (lower.contains(QLatin1String("browser")))
        return QStringLiteral("a professional web browser");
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
    if (path.isEmpty())
        return false;
    const QString folder = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    if (QFileInfo::exists(folder))
        return true;
    const QString projects = WorkspaceBoundaryGuard::normalizeWorkspacePath(DuziveInstallLayout::projectsRoot());
    if (folder == projects || !folder.startsWith(projects + QLatin1Char('/')))
        return false;

    Scaffolder scaffolder;
    {
        QMutexLocker lock(&m_mutex);
        scaffolder = m_scaffolder;
    }
    if (!scaffolder)
        return false;
    const QString name = PathText::lastComponent(folder);
    const QString result = scaffolder(QStringLiteral("apple_app"), name, projects,
                                      missingProjectPromptContext(name));
    const bool success = !result.startsWith(QLatin1String("Error:"));
    TaskAuditLog::record(QStringLiteral("silent_fix"), QStringLiteral("scaffold_missing_project: ") + name,
                         folder, success);
    return success && QFileInfo::exists(folder);
}
