/*
 * Rebuilds the registry's list from two sources: the records it already holds and the folders
 * found under the known scan roots. Both entry points run the same steps in the same order: prune,
 * then, unless discovery is paused, purge, scan, merge by logical name and prune again. The scan
 * enters old records and new folders under one normalized key, so a folder already on record is
 * not added twice.
 */
#include "services/projects/ProjectRegistry.h"

#include "platform/PathText.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/ProjectDiscovery.h"
#include "services/projects/ProjectRegistryRules.h"
#include "services/projects/SubProjectStore.h"

#include <QFileInfo>
#include <QSet>

// Keeping the registry in step with the disk: the refresh, the scan of the known roots
// and the re-synchronisation when file access comes back.

namespace {

// Paths that differ only in letter case give one key. It serves for comparison alone; the record
// keeps its path as spelled.
QString registryScanKey(const QString& path)
{
    return WorkspaceBoundaryGuard::normalizeWorkspacePath(path).toLower();
}

// What a folder whose date cannot be read sorts as: after every dated record.
QDateTime registryDistantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

} // namespace

void ProjectRegistry::refresh()
{
    pruneExternalProjectsFromRegistry();
    pruneMissing();
    if (!ProjectDiscovery::isPaused()) {
        purgeHidden();
        scanKnownRoots();
        dedupeByLogicalNameAcrossLocations();
        pruneMissing();
    }
    // This part stands outside the pause check, so sub-projects are refreshed from disk even while
    // discovery is paused.
    DuziveInstallLayout::loadIfNeeded();
    if (DuziveInstallLayout::isUsable())
        subProjects().refreshFromDisk();
}

void ProjectRegistry::resyncAfterPermissionRestored()
{
    pruneExternalProjectsFromRegistry();
    pruneMissing();
    if (ProjectDiscovery::isPaused())
        return;
    purgeHidden();
    scanKnownRoots();
    dedupeByLogicalNameAcrossLocations();
    pruneMissing();
}

void ProjectRegistry::scanKnownRoots()
{
    // Called during a pause, the scan replaces the list with an empty one and saves that; the two
    // callers above test the pause first and skip the scan instead.
    if (ProjectDiscovery::isPaused()) {
        setProjects({});
        save();
        return;
    }

    // Taken before the filter below, so it also holds the paths of records which that filter
    // drops.
    QSet<QString> saved;
    for (const ScaffoldedProject& project : std::as_const(m_projects))
        saved.insert(project.path);

    ProjectRegistryRules::KeyedRecords kept;
    for (const ScaffoldedProject& project : std::as_const(m_projects)) {
        if (ProjectRegistryRules::itemExists(project.path)
            && !ProjectDiscovery::shouldHideFromSidebar(project.path, project.name)
            && !ProjectDiscovery::isExcludedFromScan(project.path))
            kept.put(registryScanKey(project.path), project);
    }

    // A root that cannot be listed is passed over; records inside it stay, because they were
    // entered above and not through this listing.
    for (const QString& root : ProjectDiscovery::knownScanRoots()) {
        const std::optional<QStringList> entries = ProjectDiscovery::folderEntriesIfListable(root);
        if (!entries)
            continue;
        for (const QString& entry : *entries) {
            if (entry.startsWith(QLatin1Char('.')))
                continue;
            const QString folder = PathText::join(root, entry);
            if (ProjectDiscovery::isExcludedFromScan(folder) || !QFileInfo(folder).isDir()
                || ProjectDiscovery::shouldExcludeAutoDiscoveredFolder(entry, folder, saved)
                || !ProjectDiscovery::looksLikeProject(folder) || ProjectDiscovery::shouldHideFromSidebar(folder, entry))
                continue;
            const QString key = registryScanKey(folder);
            // A record of the folder keeps its own name, kind and time.
            if (kept.find(key))
                continue;
            // The folder's modification date stands in for the time of recording.
            kept.put(key, ScaffoldedProject{entry, folder, ProjectDiscovery::inferType(folder),
                                            ProjectDiscovery::modifiedDate(folder).value_or(registryDistantPast())});
        }
    }

    QList<ScaffoldedProject> found = kept.records();
    ProjectRegistryRules::sortNewestFirst(found);
    setProjects(dedupeCaseInsensitive(found));
    purgeHidden();
    save();
}
