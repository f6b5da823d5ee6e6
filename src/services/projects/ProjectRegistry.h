#pragma once

#include "platform/Setting.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

#include "services/projects/ScaffoldedProject.h"
#include "services/tools/ToolResult.h"

class SubProjectStore;

// The one list of the user's projects that the chat, the sidebar, the agent and the
// canvas consult, kept in the user defaults as a JSON array. Records whose folders are
// gone or lie outside the workspace are dropped, records of one logical project (names
// equal after ScaffoldedProject::logicalNameKey) are merged, and the disk is re-scanned
// on request. Lives on the main thread.
class ProjectRegistry : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<ScaffoldedProject> projects READ projects WRITE setProjects NOTIFY projectsChanged)

public:
    // The list as compact JSON bytes.
    static inline const Setting<QByteArray> storedList{"ws.scaffoldedProjects", QByteArray()};
    // Lower-cased normalised folder paths the user removed from the lists.
    static inline const Setting<QStringList> excludedPaths{"ws.excludedProjectPaths", QStringList()};

    // A registry over the stored list (loaded at once) that re-synchronises itself when
    // "duzive.permissionRestored" is posted. `subProjects` is the sub-project list the
    // visible list merges and the prunes and deletes keep in step; none means
    // SubProjectStore::shared(). A given list must outlive the registry.
    explicit ProjectRegistry(QObject* parent = nullptr, SubProjectStore* subProjects = nullptr);

    static ProjectRegistry& shared();

    // Every recorded project, unfiltered.
    const QList<ScaffoldedProject>& projects() const { return m_projects; }
    void setProjects(const QList<ScaffoldedProject>& projects);

    // The records and the sub-projects the project lists show: folders that exist, are
    // not excluded from the scan and lie inside the workspace, one per logical project,
    // newest first. Computed afresh on every read.
    QList<ScaffoldedProject> visibleProjects() const;

    // Replaces `projects` by the stored list; an absent or undecodable list changes
    // nothing.
    void load();
    // Stores the whole list.
    void save();

    // Adds or replaces the record of the folder at `path` at the front (at most 80 kept).
    // Ignored without `force` while discovery is paused, and for a personal folder, a
    // path outside the workspace or a path where nothing exists.
    void record(const QString& name, const QString& path, const QString& type, bool force = true);

    // Drops records whose folders are gone and merges logical duplicates, then prunes the
    // sub-project list and the chats; the number of records that left the list.
    int pruneMissing();
    // Drops the records ProjectDiscovery::shouldHideFromSidebar hides.
    void purgeHidden();
    // Drops records in the protected source tree or under no writable root, and points a
    // last opened folder outside the workspace back at the Projects folder.
    void pruneExternalProjectsFromRegistry();
    // Merges the records of one logical project (saved only when some were merged).
    void dedupeByLogicalNameAcrossLocations();
    // One record per logical name (the preferProject() choice), newest first.
    static QList<ScaffoldedProject> dedupeCaseInsensitive(const QList<ScaffoldedProject>& projects);
    // Of two records of one logical project: the one whose folder exists, then the better
    // location, then (equal times) the longer path or `existing`, else the newer one.
    static ScaffoldedProject preferProject(const ScaffoldedProject& existing, const ScaffoldedProject& candidate);

    // Deletes one project folder through the safety gate (which asks the user unless
    // `userConfirmed`) and forgets it. A link is removed itself, never its target.
    // "Deleted PATH" on success; the gate's "❌ Safety gate: ..." refusal or the removal's
    // "Error: ..." text otherwise, the record kept; ok tells which.
    ToolResult deleteFromDisk(const QString& path, bool userConfirmed);
    // Deletes every visible project folder without asking (the caller has asked), then
    // empties the list and the scan exclusions whatever failed. Answers the count line, or
    // a failure: "Deleted with errors:" and one line per failed folder.
    ToolResult deleteAllFromDisk(bool userConfirmed);
    // The same two deletions for the views: the gate asks on this thread, the folders are
    // removed on the work pool, and the list changes here once they are gone.
    QCoro::Task<ToolResult> deleteFromDiskInBackground(QString path, bool userConfirmed);
    QCoro::Task<ToolResult> deleteAllFromDiskInBackground(bool userConfirmed);
    // Forgets a project without touching the disk and keeps later scans from bringing it
    // back.
    void removeFromList(const QString& path);

    // Full re-synchronisation with the disk: prunes, and unless discovery is paused
    // purges hidden records, scans and merges; then refreshes the sub-project list when
    // the install is usable.
    void refresh();
    // Rebuilds `projects` from the records still on disk and the project folders found
    // directly under the scan roots; a record keeps its name, kind and time over a found
    // folder of the same path. Empties the list while discovery is paused.
    void scanKnownRoots();

Q_SIGNALS:
    void projectsChanged();

private:
    // The folders of one delete-all: each visible path, normalised, with the refusal that
    // keeps it (none: it may go).
    struct DeleteAllPlan {
        QStringList paths;
        QStringList normalized;
        QList<std::optional<QString>> refusals;
    };

    SubProjectStore& subProjects() const;
    // The refusal of the registry or the safety gate (which asks unless `userConfirmed`).
    static std::optional<QString> deleteRefusal(const QString& normalizedPath, bool userConfirmed);
    // Forgets the folder when `removal` succeeded; returns `removal`.
    ToolResult finishDeletion(const QString& normalizedPath, ToolResult removal);
    DeleteAllPlan planDeleteAll() const;
    // Removes the allowed folders of `plan`: one result per path. Any thread.
    static QList<ToolResult> removePlannedFolders(const DeleteAllPlan& plan);
    ToolResult finishDeleteAll(const DeleteAllPlan& plan, const QList<ToolResult>& results);
    // What a successful removal of the folder at normalised `p` leaves to do.
    void forgetDeletedFolder(const QString& p);
    // The re-synchronisation run when file access returns (the sub-projects untouched).
    void resyncAfterPermissionRestored();

    QList<ScaffoldedProject> m_projects;
    SubProjectStore* m_subProjects = nullptr;
};
