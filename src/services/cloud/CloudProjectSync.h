#pragma once

#include "services/cloud/CloudProjectServer.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// The mirror of the account's cloud projects: which temporary folder stands for which
// cloud project, the local changes waiting for that project's next push, and the
// exchanges with the server that send them and bring the server's state back. Without
// a server every exchange fails with "Cloud project sync is not available in this
// build yet" and the changes stay queued. Main thread only.
class CloudProjectSync : public QObject {
    Q_OBJECT
public:
    using Change = CloudFileChange;

    static CloudProjectSync& shared();

    // The server the exchanges go to; null (the default) means none. It must outlive
    // its use here.
    void setServer(CloudProjectServer* server) { m_server = server; }
    static QString unavailableText();

    // Records that `tempRoot` mirrors the cloud project `projectId`; a folder bound
    // again moves to its new project, and a project bound again leaves its old folder.
    void bindTempRoot(const QString& projectId, const QString& tempRoot);

    // Creates the cloud project `projectId` named `name` for `platform` on the server; its
    // id, or none when no project was made. None until the server sync lands.
    QCoro::Task<std::optional<QString>> createProject(QString name, QString platform, QString projectId);
    // Sends every file of `tempRoot` to the project; true when the server took them.
    QCoro::Task<bool> pushFullSnapshot(QString projectId, QString tempRoot);
    // The same with the reason of a failure.
    QCoro::Task<CloudSyncOutcome> pushSnapshot(QString projectId, QString tempRoot);
    // Sends the queued changes of every project. A project whose push fails keeps its
    // changes queued, ahead of any made meanwhile; the first failure is the outcome.
    QCoro::Task<CloudSyncOutcome> flushPending();
    // Flushes, then brings the server's latest state into the project's temp folder
    // (its bound folder, else its folder in the cloud scratch folder); the outcome holds
    // the server's one-line summary. No pull after a failed flush: it would overwrite
    // the edits still waiting to go.
    QCoro::Task<CloudSyncOutcome> syncProject(QString projectId, bool forceRefresh);

    // Queues a change of a file inside a bound folder for its project; a path in no
    // bound folder is ignored. A later change of the same file replaces the queued one.
    void noteLocalChange(const QString& absPath, const std::optional<QString>& content, bool deleted);

    // The queued changes of a project, in the order their files first changed, and
    // forgets them.
    QList<Change> takePendingChanges(const QString& projectId);

private:
    // Puts changes that failed to go back in front of the project's queue; a file
    // changed again meanwhile keeps its newer change.
    void requeue(const QString& projectId, const QList<Change>& changes);
    QString tempRootOf(const QString& projectId) const;

    CloudProjectServer* m_server = nullptr;
    QHash<QString, QString> m_projectOfRoot; // cleaned folder -> project id
    struct Queue {
        QList<Change> changes;
        QHash<QString, qsizetype> indexOfPath;
    };
    QHash<QString, Queue> m_pending; // project id -> its queued changes
};
