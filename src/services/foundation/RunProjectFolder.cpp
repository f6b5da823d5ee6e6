#include "services/foundation/RunProjectFolder.h"

#include "platform/PathText.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QDir>
#include <QFileInfo>

namespace RunProjectFolder {

namespace {

QString cleaned(const QString& path)
{
    return QDir::cleanPath(WorkspaceBoundaryGuard::normalizeWorkspacePath(path));
}

} // namespace

bool isContainer(const QString& path)
{
    const QString folder = cleaned(path);
    for (const QString& container :
         {DuziveInstallLayout::projectsRoot(), DuziveInstallLayout::dataRoot(), DuziveInstallLayout::cloudTempRoot()}) {
        if (folder == cleaned(container))
            return true;
    }
    return false;
}

bool isOwnProject(const std::optional<QString>& root)
{
    return root && QDir::isAbsolutePath(*root) && !isContainer(*root);
}

std::optional<QString> writeRefusal(const QString& path, const std::optional<QString>& runRoot)
{
    if (!runRoot)
        return std::nullopt;
    const QString projects = cleaned(DuziveInstallLayout::projectsRoot());
    const QString target = cleaned(path);
    if (!PathText::liesUnder(target, projects) || target == projects)
        return std::nullopt;
    // The first folder below Projects: a project the user or a scaffold made, or, when it
    // does not exist yet, a folder this write would start.
    const QString rest = target.mid(projects.size() + 1);
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    const QString top = PathText::join(projects, slash < 0 ? rest : rest.left(slash));
    const bool startsSomething = slash < 0 ? !QFileInfo(target).isDir() : !QFileInfo(top).isDir();
    if (!startsSomething)
        return std::nullopt;
    // The run's own project, not made yet: its first file makes it.
    if (slash >= 0 && isOwnProject(runRoot) && PathText::liesUnder(cleaned(*runRoot), top))
        return std::nullopt;
    return QStringLiteral("❌ Not inside a project — ") + target + QStringLiteral(" would start a folder under ")
        + projects
        + QStringLiteral(" that is no project.\nWrite inside the chat's project; when there is none, create the "
                         "project first with scaffold_project (a short name) or ask the user which project to use.");
}

} // namespace RunProjectFolder
