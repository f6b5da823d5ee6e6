#pragma once

#include "platform/Setting.h"

#include <QList>
#include <QObject>
#include <QString>

#include "services/projects/ScaffoldedProject.h"

// The one list of the user's projects that the chat, the sidebar, the agent and the
// canvas consult, kept in the user defaults as a JSON array. Lives on the main thread.
class ProjectRegistry : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<ScaffoldedProject> projects READ projects WRITE setProjects NOTIFY projectsChanged)

public:
    // The list as compact JSON bytes.
    static inline const Setting<QByteArray> storedList{"ws.scaffoldedProjects", QByteArray()};

    // A registry over the stored list (loaded at once).
    explicit ProjectRegistry(QObject* parent = nullptr);

    static ProjectRegistry& shared();

    // Every recorded project, unfiltered.
    const QList<ScaffoldedProject>& projects() const { return m_projects; }
    void setProjects(const QList<ScaffoldedProject>& projects);
    // The records the project lists show, in the registry's order: folders that exist,
    // are neither hidden nor excluded from the scan, and one per name (letter case
    // ignored). Computed afresh on every read.
    QList<ScaffoldedProject> visibleProjects() const;

    // Lower-cased normalised folder paths the user removed from the lists.
    static inline const Setting<QStringList> excludedPaths{"ws.excludedProjectPaths", QStringList()};

    // Replaces `projects` by the stored list; an absent or undecodable list changes
    // nothing.
    void load();
    // Stores the whole list.
    void save();

    // Adds or replaces the record of the folder at `path` at the front (at most 80 kept).
    // Ignored without `force` while discovery is paused, and for a personal folder, a
    // path outside the workspace or a path where nothing exists.
    void record(const QString& name, const QString& path, const QString& type, bool force = true);

    // Deletes one project folder through the safety gate (which asks the user unless
    // `userConfirmed`) and drops its record. "Deleted PATH" on success; a refusal or a
    // failure is a text beginning "❌".
    QString deleteFromDisk(const QString& path, bool userConfirmed);

Q_SIGNALS:
    void projectsChanged();

private:
    QList<ScaffoldedProject> m_projects;
};
