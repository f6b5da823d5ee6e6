#pragma once

#include "platform/Setting.h"
#include "services/projects/SubProjectEntry.h"
#include "services/projects/SubProjectRunState.h"

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// The one list of buildable project folders (the folders directly inside the install's
// Projects folder that can be built or run, plus the folders other parts record), the
// active one that the canvas and its run toolbar act on, and that toolbar's last state
// and output. The list is kept in the user defaults; the active entry and the run state
// are not. Lives on the main thread.
class SubProjectStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString treeRootPath READ treeRootPath CONSTANT)
    Q_PROPERTY(QList<SubProjectEntry> subProjects READ subProjects WRITE setSubProjects NOTIFY subProjectsChanged)
    Q_PROPERTY(QString runLog READ runLog WRITE setRunLog NOTIFY runLogChanged)

public:
    // The JSON array of all entries in list order, as compact bytes.
    static inline const Setting<QByteArray> storedList{"ws.subProjects", QByteArray()};

    // The application uses shared(); tests build their own over the current defaults and
    // install layout. The projects root is fixed here and the stored list loaded.
    explicit SubProjectStore(QObject* parent = nullptr);

    static SubProjectStore& shared();

    // The folder refreshFromDisk() scans: the install's Projects folder.
    const QString& treeRootPath() const { return m_treeRootPath; }

    const QList<SubProjectEntry>& subProjects() const { return m_subProjects; }
    void setSubProjects(const QList<SubProjectEntry>& entries);

    // Need not be a member of the list.
    const std::optional<SubProjectEntry>& activeSubProject() const { return m_activeSubProject; }
    void setActiveSubProject(const std::optional<SubProjectEntry>& entry);

    const SubProjectRunState& runState() const { return m_runState; }
    void setRunState(const SubProjectRunState& state);

    const QString& runLog() const { return m_runLog; }
    void setRunLog(const QString& log);

    // Rebuilds the list from the entries whose folders still exist and a scan of the
    // projects root, newest first, and saves it. Entries keep their dates.
    void refreshFromDisk();
    // Drops entries whose folders are gone and keeps one entry per name; returns how many
    // entries fewer the list has.
    int pruneMissing();
    // Takes one folder's entries out of the list; the folder stays on disk.
    void removeFromList(const QString& path);
    // Makes the folder's entry active; an existing folder that is not listed becomes
    // active without being listed.
    void activate(const QString& path);
    // Puts a fresh entry for the folder at the front, makes it active and saves.
    void record(const QString& name, const QString& path, const QString& type);

    // Stores the whole list.
    void save();

Q_SIGNALS:
    void subProjectsChanged();
    void activeSubProjectChanged();
    void runStateChanged();
    void runLogChanged();

private:
    void load();

    QString m_treeRootPath;
    QList<SubProjectEntry> m_subProjects;
    std::optional<SubProjectEntry> m_activeSubProject;
    SubProjectRunState m_runState;
    QString m_runLog;
};
