#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

// How one exchange with the cloud project server ended: on success the server's
// one-line summary (may be empty), on failure the reason the user reads.
struct CloudSyncOutcome {
    bool ok = false;
    QString text;

    bool operator==(const CloudSyncOutcome&) const = default;
};

// One queued change of a file inside a cloud project's temp folder.
struct CloudFileChange {
    QString relativePath;           // inside the bound folder
    std::optional<QString> content; // the new full text; absent for a delete
    bool deleted = false;
    bool operator==(const CloudFileChange&) const = default;
};

// The server side of the cloud projects: what CloudProjectSync sends and fetches. The
// account's cloud client implements it; tests hand in a recording one. Each operation
// is awaited on the main thread and does its network work off it; none throws.
class CloudProjectServer {
public:
    virtual ~CloudProjectServer() = default;
    // Sends queued file changes of the project.
    virtual QCoro::Task<CloudSyncOutcome> pushChanges(QString projectId, QList<CloudFileChange> changes) = 0;
    // Sends every file of the folder except build outputs and tool folders.
    virtual QCoro::Task<CloudSyncOutcome> pushSnapshot(QString projectId, QString tempRoot) = 0;
    // Brings the server's latest state into the folder; the summary begins "Synced " or
    // "Pulled latest " and ends " from server into temp.".
    virtual QCoro::Task<CloudSyncOutcome> pull(QString projectId, QString tempRoot, bool forceRefresh) = 0;
};
