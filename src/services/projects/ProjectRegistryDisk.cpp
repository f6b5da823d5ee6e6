/*
 * Each deletion passes three stages: a refusal check, the removal of the folder, and the update of
 * the list. The blocking and background forms share all three and differ in where the removal
 * runs, which is why the removal helpers are free or static functions that touch no member.
 * Delete-all carries its stages in a plan whose lists are matched by index. Forgetting a project
 * without deleting it uses the same path matching but leaves an exclusion behind.
 */
#include "services/projects/ProjectRegistry.h"

#include "platform/Clock.h"
#include "platform/PathText.h"
#include "platform/RunBlocking.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/SafetyGate.h"
#include "services/foundation/StudioHomePath.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/foundation/WorkspacePath.h"
#include "services/projects/ProjectDiscovery.h"
#include "services/projects/ProjectRegistryRules.h"
#include "services/projects/ProjectRepairTickets.h"
#include "services/projects/SubProjectStore.h"
#include "services/tools/DeletePath.h"

// Recording a project that appeared on disk, deleting project folders and forgetting a
// project: the operations of the registry that answer to what the user did with a folder.

namespace {

constexpr qsizetype kRegistryRecordCap = 80;

// Removes a project folder once no repair of a project is writing (a chat's lock
// upgrading or recreating one on the pool); repairs asked for before do nothing after.
ToolResult removeProjectFolder(const QString& normalizedPath)
{
    // Starts as the failure, so this text is what the caller gets if the deletion callback is not
    // run; the callback overwrites it with the real outcome.
    ToolResult removal = ToolResult::failure(
        QStringLiteral("Error: ") + normalizedPath
        + QStringLiteral(" was not deleted: the project is being set up. Try again in a moment."));
    // The callback writes to a local by reference, so it has to run before this function returns.
    ProjectRepairTickets::shared().runDeletion(normalizedPath,
                                               [&] { removal = ToolExecutor::deletePath(normalizedPath); });
    return removal;
}

// A writable root, or a folder holding one, is never one project: the gate lets it pass
// (it lies inside the workspace), but deleting it would take every project with it.
std::optional<QString> registryWritableRootRefusal(const QString& normalizedPath)
{
    if (normalizedPath.isEmpty())
        return QStringLiteral("❌ Safety gate: Protected path");
    for (const QString& root : WorkspaceBoundaryGuard::writableRoots()) {
        // The order of the arguments matters: the question is whether the root lies under the
        // folder to delete. With a root /w/Projects, deleting /w is refused, while
        // /w/Projects/Demo passes.
        if (PathText::liesUnder(root, normalizedPath))
            return QStringLiteral("❌ Safety gate: Protected path");
    }
    return std::nullopt;
}

// The records of the folder at normalised `p`, whatever letter case they were written in.
QList<ScaffoldedProject> registryWithoutFolder(QList<ScaffoldedProject> projects, const QString& p)
{
    // Stored paths are normalised and lowered before the comparison, but `p` is only lowered, so
    // it must arrive normalised.
    const QString key = p.toLower();
    projects.removeIf([&key](const ScaffoldedProject& project) {
        return WorkspaceBoundaryGuard::normalizeWorkspacePath(project.path).toLower() == key;
    });
    return projects;
}


} // namespace

void ProjectRegistry::record(const QString& name, const QString& path, const QString& type, bool force)
{
    // Only unforced calls heed the pause; `force` does not lift the path checks below.
    if (!force && ProjectDiscovery::isPaused())
        return;
    const WorkspacePath p(path);
    if (StudioHomePath::looksLikePersonalFolderPath(p) || WorkspaceBoundaryGuard::isOutsideWorkspace(p)
        || ProjectDiscovery::isSettingsTestScratch(p) || !ProjectRegistryRules::itemExists(p))
        return;
    // Comes after the checks, so a path that is turned down keeps its exclusion.
    ProjectDiscovery::unexcludeFromScan(p);

    // Only the exact path is replaced: a record written in other letter case stays until
    // a prune merges the two by name.
    QList<ScaffoldedProject> projects = m_projects;
    projects.removeIf([&p](const ScaffoldedProject& project) { return project.path == p.text(); });
    // The new record takes over name, kind and time from the call; nothing of a replaced record is
    // carried on.
    projects.prepend(ScaffoldedProject{name, p.text(), type, Clock::shared().now()});
    // The newcomer stands at the front, so the cap cuts from the back: with 80 other records the
    // list grows to 81 and the last one falls off.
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
    // Needed although pruneMissing() follows, because that saves only when it drops or merges
    // something itself, and the record removed above would otherwise stay in the stored list.
    save();
    // Also clears records whose folders went along with this one, such as a project kept inside
    // it.
    pruneMissing();
    DuziveInstallLayout::loadIfNeeded();
    if (DuziveInstallLayout::isUsable())
        subProjects().refreshFromDisk();
}

std::optional<QString> ProjectRegistry::deleteRefusal(const QString& normalizedPath, bool userConfirmed)
{
    // Checked ahead of the gate, so the user is not asked to confirm a deletion that would be
    // refused anyway.
    if (const std::optional<QString> refusal = registryWritableRootRefusal(normalizedPath))
        return refusal;
    return SafetyGate::gateDelete(normalizedPath, userConfirmed);
}

ToolResult ProjectRegistry::finishDeletion(const QString& normalizedPath, ToolResult removal)
{
    // After a failed removal the record stays, so the project remains listed and the deletion can
    // be tried again.
    if (removal.ok)
        forgetDeletedFolder(normalizedPath);
    return removal;
}

ToolResult ProjectRegistry::deleteFromDisk(const QString& path, bool userConfirmed)
{
    // Normalised once, so the path that is judged, the one removed and the one forgotten are the
    // same text.
    const QString p = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    if (const std::optional<QString> refusal = deleteRefusal(p, userConfirmed))
        return ToolResult::failure(*refusal);
    return finishDeletion(p, removeProjectFolder(p));
}

// `path` is taken by value because a coroutine can outlive the caller's string once it suspends.
QCoro::Task<ToolResult> ProjectRegistry::deleteFromDiskInBackground(QString path, bool userConfirmed)
{
    const QString p = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    if (const std::optional<QString> refusal = deleteRefusal(p, userConfirmed))
        co_return ToolResult::failure(*refusal);
    // The work-pool job owns a copy of the path and does not touch the registry, so the list is
    // not read or changed off its thread.
    auto remove = [p] { return removeProjectFolder(p); };
    ToolResult removal = co_await runBlocking(this, std::move(remove));
    co_return finishDeletion(p, std::move(removal));
}

ProjectRegistry::DeleteAllPlan ProjectRegistry::planDeleteAll() const
{
    DeleteAllPlan plan;
    for (const ScaffoldedProject& project : visibleProjects()) {
        const QString p = WorkspaceBoundaryGuard::normalizeWorkspacePath(project.path);
        std::optional<QString> refusal = registryWritableRootRefusal(p);
        if (!refusal) {
            // assessDelete() gives a verdict with a reason rather than finished text, so the
            // gate's prefix is added here to make the refusal read like that of a single deletion.
            if (const SafetyGate::Assessment assessment = SafetyGate::assessDelete(p); assessment.blocked)
                refusal = QStringLiteral("❌ Safety gate: ") + assessment.reason;
        }
        // The three lists grow together, one entry each per project, refused ones included; the
        // later stages rely on index i meaning the same folder in all of them.
        plan.paths.append(project.path);
        plan.normalized.append(p);
        plan.refusals.append(refusal);
    }
    return plan;
}

QList<ToolResult> ProjectRegistry::removePlannedFolders(const DeleteAllPlan& plan)
{
    QList<ToolResult> results;
    // A refused folder still yields a result, a failure with its refusal, so the results stay
    // aligned with the plan.
    for (qsizetype i = 0; i < plan.paths.size(); ++i)
        results.append(plan.refusals.at(i) ? ToolResult::failure(*plan.refusals.at(i))
                                           : removeProjectFolder(plan.normalized.at(i)));
    return results;
}

ToolResult ProjectRegistry::finishDeleteAll(const DeleteAllPlan& plan, const QList<ToolResult>& results)
{
    QStringList failures;
    for (qsizetype i = 0; i < plan.paths.size(); ++i) {
        const ToolResult& result = results.at(i);
        // Runs for each allowed folder, so the sub-projects and chats of those that were removed
        // are cleaned up too; emptying the list below would not do that.
        if (!plan.refusals.at(i))
            finishDeletion(plan.normalized.at(i), result);
        if (!result.ok)
            failures.append(PathText::lastComponent(plan.paths.at(i)) + QStringLiteral(": ") + result.text);
    }

    // Comes after the loop, whose clean-ups work on the records and save them. Folders that could
    // not be deleted lose their records here as well and appear only in the returned text.
    setProjects({});
    save();
    excludedPaths.remove();
    // The count is the number of planned folders, which equals the number deleted because this
    // branch needs every result to be ok. One failure among three gives the error text with a
    // single line, the folder's name followed by its message.
    if (failures.isEmpty())
        return ToolResult::success(QStringLiteral("Deleted %1 project(s) from disk.").arg(plan.paths.size()));
    return ToolResult::failure(QStringLiteral("Deleted with errors:\n") + failures.join(QLatin1Char('\n')));
}

ToolResult ProjectRegistry::deleteAllFromDisk(bool userConfirmed)
{
    if (!userConfirmed)
        return ToolResult::failure(QStringLiteral("❌ Confirm delete all projects from disk first."));
    const DeleteAllPlan plan = planDeleteAll();
    // Returns before finishDeleteAll(), so with nothing visible the records and the scan
    // exclusions stay as they are.
    if (plan.paths.isEmpty())
        return ToolResult::success(QStringLiteral("No projects to delete."));
    return finishDeleteAll(plan, removePlannedFolders(plan));
}

QCoro::Task<ToolResult> ProjectRegistry::deleteAllFromDiskInBackground(bool userConfirmed)
{
    if (!userConfirmed)
        co_return ToolResult::failure(QStringLiteral("❌ Confirm delete all projects from disk first."));
    // Planned before the first suspension, because visibleProjects() reads the member list and
    // must do so on the registry's thread.
    const DeleteAllPlan plan = planDeleteAll();
    if (plan.paths.isEmpty())
        co_return ToolResult::success(QStringLiteral("No projects to delete."));
    // Captures a copy, leaving the coroutine's own plan for finishDeleteAll() to match against the
    // results.
    auto remove = [plan] { return removePlannedFolders(plan); };
    const QList<ToolResult> results = co_await runBlocking(this, std::move(remove));
    co_return finishDeleteAll(plan, results);
}

void ProjectRegistry::removeFromList(const QString& path)
{
    const QString p = WorkspaceBoundaryGuard::normalizeWorkspacePath(path);
    setProjects(registryWithoutFolder(m_projects, p));
    // The folder is still on disk, so dropping the record alone would let the next scan list it
    // again.
    ProjectDiscovery::excludeFromScan(p);
    subProjects().removeFromList(p);
    save();
}
