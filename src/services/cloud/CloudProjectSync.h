#pragma once

#include "services/cloud/CloudProjectCatalog.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

// How a cloud project exchange that can fail ended: on success the one-line status the
// user reads, on failure the reason.
struct CloudSyncOutcome {
    bool ok = false;
    QString text;

    bool operator==(const CloudSyncOutcome&) const = default;
};

// An open of a project into its scratch folder: the folder, or why there is none.
struct CloudOpenOutcome {
    std::optional<QString> tempRoot;
    QString error;
};

// A pull: the server's files, or why there are none.
struct CloudPullOutcome {
    std::optional<CloudProjectCatalog::PulledProject> project;
    QString error;
};

// The account's private cloud projects, whose server copy is the source of truth, and
// the scratch folders they are worked on in: the client of the four project exchanges,
// which folder stands for which project, the local changes waiting for the next push and
// the loop that sends them, full snapshots, and the sync that brings the server's files
// back. Requests and file work run on the work pool; the tables live on the main thread.
class Clock;

class CloudProjectSync : public QObject {
    Q_OBJECT
public:
    using Project = CloudProjectCatalog::Project;
    using PulledProject = CloudProjectCatalog::PulledProject;
    using Change = CloudProjectCatalog::FileChange;

    static CloudProjectSync& shared();

    // --- the server ---------------------------------------------------------------
    // The account's projects in the server's order; empty when no base answers.
    QCoro::Task<QList<Project>> listProjects();
    // The project made, or none when no base answers. An empty `projectId` lets the
    // server choose one.
    QCoro::Task<std::optional<Project>> createProject(QString name, QString platform, QString projectId);
    // The server's files; a connection failure ends the walk at once with its reason.
    QCoro::Task<CloudPullOutcome> pullProject(QString projectId);

    // --- the scratch folders -------------------------------------------------------
    // `tempRoot` (kept as given) now stands for the project; it replaces an earlier one.
    void bindTempRoot(const QString& projectId, const QString& tempRoot);
    std::optional<QString> boundTempRoot(const QString& projectId) const;

    // Queues a change of a file strictly inside the bound folder of its cloud project; a
    // later change of the same file replaces the queued one and moves to the end. Any
    // other path is ignored.
    void noteLocalChange(const QString& absPath, const std::optional<QString>& content, bool deleted);
    // The queued changes of a project, oldest first, and forgets them.
    QList<Change> takePendingChanges(const QString& projectId);

    // Sends each project's queue as one push. A batch no base takes is dropped (the
    // files are still in the folder), and its project counts as unsynced until a full
    // snapshot of it is taken.
    QCoro::Task<void> flushPending();
    // Binds the folder, queues every eligible file of it and flushes; false when there
    // was nothing to send (or the folder cannot be listed).
    QCoro::Task<bool> pushFullSnapshot(QString projectId, QString tempRoot);
    // Flushes, then replaces the bound folder with the server's files (an unbound
    // project is opened into its scratch folder instead). A project whose edits did not
    // reach the server is left alone, so that the pull cannot overwrite them.
    QCoro::Task<CloudSyncOutcome> syncProject(QString projectId, bool forceRefresh);
    // Writes pulled files into `folder` and binds it to the project; none when written,
    // else why not (the binding then stays as it was).
    QCoro::Task<std::optional<QString>> writePulledProject(PulledProject pulled, QString folder, bool replaceExisting);

    // True while a batch of the project was refused and no full snapshot went since.
    bool isUnsynced(const QString& projectId) const;

    // Tests only: forget every binding, queue and unsynced mark (each test has a home of
    // its own, where the folders bound by an earlier one do not exist).
    void resetForTesting();

    static QString pullFailureText(const QString& projectId);
    static QString unsyncedText(const QString& projectId);

private:
    explicit CloudProjectSync(QObject* parent = nullptr);
    void armFlush();
    QCoro::Task<void> flushThenRearm();
    QStringList bases() const;
    void enqueue(const QString& projectId, QList<Change> changes, bool snapshot);

    struct Queue {
        QList<Change> changes;
        bool holdsSnapshot = false;
    };
    QHash<QString, QString> m_tempRoots; // project id -> folder, as bound
    QHash<QString, Queue> m_pending;     // project id -> queued changes
    QSet<QString> m_unsynced;
    std::shared_ptr<void> m_flushTimer;
    const Clock* m_flushClock = nullptr;
};
