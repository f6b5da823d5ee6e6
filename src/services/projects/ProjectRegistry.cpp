/*
 * Holds the project list in memory, reads and writes it as JSON, and narrows it to what the
 * project lists show. Changes go through setProjects(), which signals only a real difference;
 * storing is a separate step, so the prunes and merges call save() themselves once records have
 * left the list. Merging meets in dedupeCaseInsensitive(), which lets preferProject() pick between
 * two records of one logical name. The sub-project store is a second source: visibleProjects()
 * mixes it in on each read without recording its entries here.
 */
#include "services/projects/ProjectRegistry.h"
#include "services/projects/StoredRecordList.h"

#include "platform/NotificationHub.h"
#include "platform/PathText.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/PermissionWatcher.h"
#include "services/foundation/SandboxManager.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/ChatDirectory.h"
#include "services/projects/LastProjectFolder.h"
#include "services/projects/ProjectDiscovery.h"
#include "services/projects/ProjectRegistryRules.h"
#include "services/projects/SubProjectStore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

namespace {

// Inside the protected source tree, or under none of the writable roots. A path that
// normalises to nothing is not judged here.
bool registryLiesOutsideWorkspace(const QString& normalizedPath)
{
    // The protected tree is tested as well as the roots, so a folder inside it counts as outside
    // even when a writable root contains it.
    return !normalizedPath.isEmpty()
           && (SandboxManager::isProtectedMasterPath(normalizedPath)
               || !WorkspaceBoundaryGuard::pathMatchesAnyWritableRoot(normalizedPath));
}

} // namespace

namespace ProjectRegistryRules {

bool itemExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // exists() follows a link to its target and is false for a dangling one. The second test keeps
    // such a link counted as present, so its record is not pruned while the link itself is still
    // on disk.
    return info.exists() || info.isSymLink();
}

void sortNewestFirst(QList<ScaffoldedProject>& projects)
{
    // Stable, so records with equal times keep the order they came in and the list does not
    // shuffle between reads.
    std::stable_sort(projects.begin(), projects.end(), [](const ScaffoldedProject& a, const ScaffoldedProject& b) {
        return a.createdAt > b.createdAt;
    });
}

} // namespace ProjectRegistryRules

ProjectRegistry::ProjectRegistry(QObject* parent, SubProjectStore* subProjects)
    : QObject(parent)
    , m_subProjects(subProjects)
{
    ProjectDiscovery::migratePrefs();
    // Runs after the migration, so it reads the settings as that step left them, and before the
    // connection, so no re-synchronisation can start on an unloaded list.
    load();
    // Queued, so that the re-synchronisation runs after whoever posted has finished, and
    // never on a registry that is gone.
    connect(
        &NotificationHub::shared(), &NotificationHub::posted, this,
        [this](const QString& name, const QVariantMap&) {
            if (name == QLatin1String(PermissionWatcher::kPermissionRestored))
                resyncAfterPermissionRestored();
        },
        Qt::QueuedConnection);
}

ProjectRegistry& ProjectRegistry::shared()
{
    // Created once even when several threads ask first, and never deleted, so it stays usable
    // while other statics are torn down at exit.
    static ProjectRegistry* registry = [] {
        auto* created = new ProjectRegistry();
        // The first caller may be on a worker thread, and queued slots run in the thread the
        // object belongs to. Moving works here because the object has no parent and still belongs
        // to the calling thread. Without an application object it stays where it was made.
        if (QCoreApplication* app = QCoreApplication::instance())
            created->moveToThread(app->thread());
        return created;
    }();
    return *registry;
}

SubProjectStore& ProjectRegistry::subProjects() const
{
    return m_subProjects ? *m_subProjects : SubProjectStore::shared();
}

void ProjectRegistry::setProjects(const QList<ScaffoldedProject>& projects)
{
    // Assigning an equal list is silent, so callers can set a filtered result without first
    // checking whether anything changed.
    if (projects == m_projects)
        return;
    // Assigned before the signal, so a directly connected slot that reads projects() sees the new
    // list.
    m_projects = projects;
    Q_EMIT projectsChanged();
}

void ProjectRegistry::load()
{
    const auto data = storedList.stored();
    if (!data)
        return;
    if (const auto projects = decodeStoredRecordList<ScaffoldedProject>(*data))
        setProjects(*projects);
}

void ProjectRegistry::save()
{
    QJsonArray array;
    for (const ScaffoldedProject& project : std::as_const(m_projects))
        array.append(project.toJson());
    storedList.set(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

int ProjectRegistry::pruneMissing()
{
    const qsizetype oldCount = m_projects.size();
    QList<ScaffoldedProject> kept;
    for (const ScaffoldedProject& project : std::as_const(m_projects)) {
        if (ProjectRegistryRules::itemExists(project.path))
            kept.append(project);
    }
    // Merging also sorts, so the list may change order here even when no record is dropped.
    setProjects(dedupeCaseInsensitive(kept));
    // Both steps can only shrink the list, so an equal count means that at most the order changed,
    // and that alone is not stored. With five records, one folder gone and two others sharing a
    // name, three remain, the list is saved and the answer is 2.
    if (m_projects.size() != oldCount)
        save();
    subProjects().pruneMissing();
    // Last, the chats whose project folders are gone (the chat history sits above).
    ChatDirectory::registered()->pruneMissingProjectPaths();
    // The list is counted again after the other prunes; the floor of zero keeps the answer from
    // going negative should records have been added meanwhile.
    return int(std::max<qsizetype>(0, oldCount - m_projects.size()));
}

void ProjectRegistry::purgeHidden()
{
    // The filter works on a copy because setProjects() compares against m_projects; filtering the
    // member in place would leave no difference to signal.
    QList<ScaffoldedProject> kept = m_projects;
    kept.removeIf([](const ScaffoldedProject& project) {
        return ProjectDiscovery::shouldHideFromSidebar(project.path, project.name);
    });
    if (kept.size() == m_projects.size())
        return;
    setProjects(kept);
    save();
}

void ProjectRegistry::pruneExternalProjectsFromRegistry()
{
    QList<ScaffoldedProject> kept = m_projects;
    kept.removeIf([](const ScaffoldedProject& project) {
        return registryLiesOutsideWorkspace(WorkspaceBoundaryGuard::normalizeWorkspacePath(project.path));
    });
    if (kept.size() != m_projects.size()) {
        setProjects(kept);
        save();
    }

    // The setting is null until one is registered, and then only the records are pruned. A folder
    // that was never stored is left unset as well.
    const Setting<QString>* lastProjectPath = LastProjectFolder::registeredSetting();
    if (!lastProjectPath)
        return;
    const auto last = lastProjectPath->stored();
    if (!last || !WorkspaceBoundaryGuard::isOutsideWorkspace(*last))
        return;
    // Loaded before cached() is asked, since that may hold no layout; Projects under the plain
    // form of ~/DUZIVE is used then.
    DuziveInstallLayout::loadIfNeeded();
    const auto layout = DuziveInstallLayout::cached();
    lastProjectPath->set(layout ? layout->projectsPath
                                : PathText::join(DuziveInstallLayout::plainPath(QStringLiteral("~/DUZIVE")),
                                                 QStringLiteral("Projects")));
}

void ProjectRegistry::dedupeByLogicalNameAcrossLocations()
{
    const qsizetype oldCount = m_projects.size();
    setProjects(dedupeCaseInsensitive(m_projects));
    if (m_projects.size() != oldCount)
        save();
}

QList<ScaffoldedProject> ProjectRegistry::dedupeCaseInsensitive(const QList<ScaffoldedProject>& projects)
{
    ProjectRegistryRules::KeyedRecords byKey;
    for (const ScaffoldedProject& project : projects) {
        const QString key = ScaffoldedProject::logicalNameKey(project.name);
        // Each record competes with the winner so far for its key, so three records of one name
        // take two comparisons and the last winner stays.
        const ScaffoldedProject* remembered = byKey.find(key);
        byKey.put(key, remembered ? preferProject(*remembered, project) : project);
    }
    QList<ScaffoldedProject> merged = byKey.records();
    ProjectRegistryRules::sortNewestFirst(merged);
    return merged;
}

ScaffoldedProject ProjectRegistry::preferProject(const ScaffoldedProject& existing, const ScaffoldedProject& candidate)
{
    const bool existingThere = ProjectRegistryRules::itemExists(existing.path);
    const bool candidateThere = ProjectRegistryRules::itemExists(candidate.path);
    // Existence decides only when it differs. Two missing folders, like two present ones, go on to
    // the location score, where the higher one wins.
    if (existingThere != candidateThere)
        return existingThere ? existing : candidate;
    const int existingScore = ProjectDiscovery::canonicalPathScore(existing.path);
    const int candidateScore = ProjectDiscovery::canonicalPathScore(candidate.path);
    if (existingScore != candidateScore)
        return existingScore > candidateScore ? existing : candidate;
    // On equal times the longer path wins: /a/b/Demo (9 characters) replaces /a/Demo (7). At equal
    // length `existing` stays, so the earlier record in the list is kept.
    if (existing.createdAt == candidate.createdAt)
        return candidate.path.size() > existing.path.size() ? candidate : existing;
    return candidate.createdAt > existing.createdAt ? candidate : existing;
}

QList<ScaffoldedProject> ProjectRegistry::visibleProjects() const
{
    // Sub-projects are turned into ordinary records first, so the same filters and the same merge
    // by name apply to them.
    QList<ScaffoldedProject> candidates = m_projects;
    for (const SubProjectEntry& entry : subProjects().subProjects())
        candidates.append(ScaffoldedProject{entry.name, entry.path, entry.type, entry.createdAt});

    QList<ScaffoldedProject> accepted;
    for (const ScaffoldedProject& candidate : std::as_const(candidates)) {
        if (!ProjectRegistryRules::itemExists(candidate.path))
            continue;
        const QString normalized = WorkspaceBoundaryGuard::normalizeWorkspacePath(candidate.path);
        // Exclusions are stored in lower case, so the path must be lowered before the lookup.
        if (excludedPaths.value().contains(normalized.toLower()) || registryLiesOutsideWorkspace(normalized))
            continue;
        // An empty normalised path passes the workspace test above, so the hiding rule judges the
        // raw path and name instead.
        if (normalized.isEmpty() && ProjectDiscovery::shouldHideFromSidebar(candidate.path, candidate.name))
            continue;
        accepted.append(candidate);
    }
    // Merged only after filtering. In the other order an excluded or missing folder's record could
    // win over its visible namesake and then be dropped, and the project would vanish from the
    // lists.
    return dedupeCaseInsensitive(accepted);
}
