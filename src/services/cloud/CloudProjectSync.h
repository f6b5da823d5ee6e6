#pragma once

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// The mirror of the account's cloud projects: which temporary folder stands for which
// cloud project, and the local changes waiting for that project's next push. Main
// thread only.
class CloudProjectSync : public QObject {
    Q_OBJECT
public:
    struct Change {
        QString relativePath; // inside the bound folder
        std::optional<QString> content; // the new full text; absent for a delete
        bool deleted = false;
        bool operator==(const Change&) const = default;
    };

    static CloudProjectSync& shared();

    // Records that `tempRoot` mirrors the cloud project `projectId`; a folder bound
    // again moves to its new project.
    void bindTempRoot(const QString& projectId, const QString& tempRoot);

    // Creates the cloud project `projectId` named `name` for `platform` on the server; its
    // id, or none when no project was made. None until the server sync lands.
    QCoro::Task<std::optional<QString>> createProject(QString name, QString platform, QString projectId);
    // Sends every text file of `tempRoot` to the project; true when anything was sent.
    // False until the server sync lands.
    QCoro::Task<bool> pushFullSnapshot(QString projectId, QString tempRoot);

    // Queues a change of a file inside a bound folder for its project; a path in no
    // bound folder is ignored. A later change of the same file replaces the queued one.
    void noteLocalChange(const QString& absPath, const std::optional<QString>& content, bool deleted);

    // The queued changes of a project, in the order their files first changed, and
    // forgets them.
    QList<Change> takePendingChanges(const QString& projectId);

private:
    QHash<QString, QString> m_projectOfRoot; // cleaned folder -> project id
    struct Queue {
        QList<Change> changes;
        QHash<QString, qsizetype> indexOfPath;
    };
    QHash<QString, Queue> m_pending; // project id -> its queued changes
};
