#include "services/projects/ProjectRegistry.h"

#include "platform/Clock.h"
#include "platform/PathText.h"
#include "services/foundation/SafetyGate.h"
#include "services/foundation/StudioHomePath.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/ProjectDiscovery.h"
#include "services/tools/DeletePath.h"

#include <QFileInfo>

// Recording a project that appeared on disk and deleting one from disk: the two
// operations of the registry that touch the folders themselves.

namespace {

constexpr qsizetype kRegistryRecordCap = 80;

// A folder the user removed from the lists is listed again once it is recorded or gone.
void registryUnexclude(const QString& normalizedPath)
{
    QStringList excluded = ProjectRegistry::excludedPaths.value();
    if (excluded.removeAll(normalizedPath.toLower()) > 0)
        ProjectRegistry::excludedPaths.set(excluded);
}

// A writable root, or a folder holding one, is never one project: deleting it would take
// every project with it.
bool registryHoldsWritableRoot(const QString& normalizedPath)
{
    for (const QString& root : WorkspaceBoundaryGuard::writableRoots()) {
        if (PathText::liesUnder(root, normalizedPath))
            return true;
    }
    return false;
}

} // namespace

void ProjectRegistry::record(const QString& name, const QString& path, const QString& type, bool force)
{
    if (!force && ProjectDiscovery::isPaused())
        return;
    const QString p = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    if (p.isEmpty() || StudioHomePath::looksLikePersonalFolderPath(p) || WorkspaceBoundaryGuard::isOutsideWorkspace(p)
        || !QFileInfo::exists(p))
        return;
    registryUnexclude(p);

    QList<ScaffoldedProject> projects = m_projects;
    projects.removeIf([&p](const ScaffoldedProject& project) { return project.path == p; });
    projects.prepend(ScaffoldedProject{name, p, type, Clock::shared().now()});
    if (projects.size() > kRegistryRecordCap)
        projects.resize(kRegistryRecordCap);
    setProjects(projects);
    save();
}

QString ProjectRegistry::deleteFromDisk(const QString& path, bool userConfirmed)
{
    const QString p = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    if (p.isEmpty() || registryHoldsWritableRoot(p))
        return QStringLiteral("❌ Safety gate: Protected path");
    if (const std::optional<QString> refusal = SafetyGate::gateDelete(p, userConfirmed))
        return *refusal;

    const QString deleted = ToolExecutor::deletePath(p);
    if (deleted.startsWith(QLatin1String("Error:")))
        return QStringLiteral("❌ ") + deleted;

    const QString key = p.toLower();
    QList<ScaffoldedProject> projects = m_projects;
    projects.removeIf([&key](const ScaffoldedProject& project) {
        return WorkspaceBoundaryGuard::normalizeWorkspacePath(project.path).toLower() == key;
    });
    setProjects(projects);
    registryUnexclude(p);
    save();
    return deleted;
}
