#include "services/projects/ProjectRegistry.h"

#include "platform/Clock.h"
#include "platform/PathText.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/SafetyGate.h"
#include "services/foundation/StudioHomePath.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/ProjectDiscovery.h"
#include "services/projects/ProjectRegistryRules.h"
#include "services/projects/SubProjectStore.h"
#include "services/tools/DeletePath.h"

// Recording a project that appeared on disk, deleting project folders and forgetting a
// project: the operations of the registry that answer to what the user did with a folder.

namespace {

constexpr qsizetype kRegistryRecordCap = 80;

// A writable root, or a folder holding one, is never one project: the gate lets it pass
// (it lies inside the workspace), but deleting it would take every project with it.
std::optional<QString> registryWritableRootRefusal(const QString& normalizedPath)
{
    if (normalizedPath.isEmpty())
        return QStringLiteral("❌ Safety gate: Protected path");
    for (const QString& root : WorkspaceBoundaryGuard::writableRoots()) {
        if (PathText::liesUnder(root, normalizedPath))
            return QStringLiteral("❌ Safety gate: Protected path");
    }
    return std::nullopt;
}

// The records of the folder at normalised `p`, whatever letter case they were written in.
QList<ScaffoldedProject> registryWithoutFolder(QList<ScaffoldedProject> projects, const QString& p)
{
    const QString key = p.toLower();
    projects.removeIf([&key](const ScaffoldedProject& project) {
        return WorkspaceBoundaryGuard::normalizeWorkspacePath(project.path).toLower() == key;
    });
    return projects;
}

bool registryIsFailure(const QString& result)
{
    return result.startsWith(QLatin1String("Error:")) || result.startsWith(QStringLiteral("❌"));
}

} // namespace

void ProjectRegistry::record(const QString& name, const QString& path, const QString& type, bool force)
{
    if (!force && ProjectDiscovery::isPaused())
        return;
    const QString p = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    if (StudioHomePath::looksLikePersonalFolderPath(p) || WorkspaceBoundaryGuard::isOutsideWorkspace(p)
        || !ProjectRegistryRules::itemExists(p))
        return;
    ProjectDiscovery::unexcludeFromScan(p);

    // Only the exact path is replaced: a record written in other letter case stays until
    // a prune merges the two by name.
    QList<ScaffoldedProject> projects = m_projects;
    projects.removeIf([&p](const ScaffoldedProject& project) { return project.path == p; });
    projects.prepend(ScaffoldedProject{name, p, type, Clock::shared().now()});
    if (projects.size() > kRegistryRecordCap)
        projects.resize(kRegistryRecordCap);
    setProjects(projects);
    save();
}

void ProjectRegistry::forgetDeletedFolder(const QString& p)
{
    setProjects(registryWithoutFolder(m_projects, p));
    subProjects().removeFromList(p);
    // The folder is gone, so it needs no exclusion; a new one of that name is listed.
    ProjectDiscovery::unexcludeFromScan(p);
    save();
    pruneMissing();
    DuziveInstallLayout::loadIfNeeded();
    if (DuziveInstallLayout::isUsable())
        subProjects().refreshFromDisk();
}

QString ProjectRegistry::deleteFromDisk(const QString& path, bool userConfirmed)
{
    const QString p = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    if (const std::optional<QString> refusal = registryWritableRootRefusal(p))
        return *refusal;
    if (const std::optional<QString> refusal = SafetyGate::gateDelete(p, userConfirmed))
        return *refusal;

    const QString deleted = ToolExecutor::deletePath(p);
    if (deleted.startsWith(QLatin1String("Error:")))
        return deleted;
    forgetDeletedFolder(p);
    return deleted;
}

QString ProjectRegistry::deleteAllFromDisk(bool userConfirmed)
{
    if (!userConfirmed)
        return QStringLiteral("❌ Confirm delete all projects from disk first.");
    QStringList paths;
    for (const ScaffoldedProject& project : visibleProjects())
        paths.append(project.path);
    if (paths.isEmpty())
        return QStringLiteral("No projects to delete.");

    QStringList failures;
    for (const QString& q : std::as_const(paths)) {
        const QString p = WorkspaceBoundaryGuard::normalizeWorkspacePath(q);
        QString result;
        if (const std::optional<QString> refusal = registryWritableRootRefusal(p)) {
            result = *refusal;
        } else if (const SafetyGate::Assessment assessment = SafetyGate::assessDelete(p); assessment.blocked) {
            result = QStringLiteral("❌ Safety gate: ") + assessment.reason;
        } else {
            result = ToolExecutor::deletePath(p);
            if (!result.startsWith(QLatin1String("Error:")))
                forgetDeletedFolder(p);
        }
        if (registryIsFailure(result))
            failures.append(PathText::lastComponent(q) + QStringLiteral(": ") + result);
    }

    setProjects({});
    save();
    excludedPaths.remove();
    if (failures.isEmpty())
        return QStringLiteral("Deleted %1 project(s) from disk.").arg(paths.size());
    return QStringLiteral("Deleted with errors:\n") + failures.join(QLatin1Char('\n'));
}

void ProjectRegistry::removeFromList(const QString& path)
{
    const QString p = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    setProjects(registryWithoutFolder(m_projects, p));
    ProjectDiscovery::excludeFromScan(p);
    subProjects().removeFromList(p);
    save();
}
