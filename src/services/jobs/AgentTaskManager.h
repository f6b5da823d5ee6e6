#pragma once

#include "models/AgentMode.h"
#include "models/AgentThinkingLine.h"
#include "models/AgentThoughtEntry.h"
#include "models/DerozuActiveTask.h"
#include "models/DerozuTaskRunStatus.h"
#include "services/jobs/ParsedUserJob.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>
#include <set>

// The engine's registry of its live agent tasks.
class AgentTaskManager : public QObject {
    Q_OBJECT
public:
    struct ManagedTask {
        QUuid id;
        QString title;
        DerozuTaskRunStatus status = DerozuTaskRunStatus::queued;
        QString modelName;
        QString subStatus;
        bool isForeground = false;
        QList<AgentThinkingLine> thinkingLines; // the newest 24
        std::optional<ParsedUserJob> parsedJob;
        // The chat message whose bubble shows the task, and the job it carries out.
        std::optional<QUuid> messageID;
        QUuid jobID;
        QList<AgentThoughtEntry> thoughtLog;
        std::optional<QDateTime> thinkingStartedAt;
        bool thinkingExpanded = true;
        QString prompt;
        QString context;
        std::optional<QString> projectRoot;
        QUuid profileID;
        AgentMode mode = AgentMode::fast;
        // The on-complete actions already carried out for this task; written only
        // through markFulfilled().
        std::set<ParsedUserJob::OnCompleteAction> fulfilledOnComplete;
    };

    // The generic sub-status texts the heartbeat rotates through.
    static const QStringList& heartbeatPhrases();

    explicit AgentTaskManager(QObject* parent = nullptr);

    const QList<ManagedTask>& tasks() const { return m_tasks; }
    void setTasks(QList<ManagedTask> tasks);
    std::optional<ManagedTask> task(const QUuid& id) const;
    // The task a chat message's bubble shows, and the task carrying out an engine job;
    // none when no task is linked.
    std::optional<ManagedTask> taskForMessageID(const QUuid& messageID) const;
    std::optional<ManagedTask> taskForJobID(const QUuid& jobID) const;
    // The number of tasks whose status is running.
    int runningCount() const;

    // Appends a thinking line to the row with that id (nothing when there is none); an
    // action or planning line also becomes the row's sub-status.
    void appendThinkingLine(const QUuid& taskID, const QString& text, AgentThinkingLineKind kind);
    // Sets the row's sub-status to the trimmed text (ignored when empty) and, when given
    // and not empty, its title and model name. Nothing when no row has the id.
    void updateSubStatus(const QUuid& taskID, const QString& text,
                         const std::optional<QString>& title = std::nullopt,
                         const std::optional<QString>& modelName = std::nullopt);
    // The on-complete actions done for the row with that id; empty when there is none.
    std::set<ParsedUserJob::OnCompleteAction> fulfilledActions(const QUuid& taskID) const;
    // Records an action as done for the row with that id; nothing when there is none.
    void markFulfilled(const QUuid& taskID, ParsedUserJob::OnCompleteAction action);
    // Running and queued rows, as the views show them.
    QList<DerozuActiveTask> workerTabTasks() const;
    // Finishes the row: done or failed, no longer foreground, "Complete" or "Task
    // failed"; its heartbeat stops. Nothing for an unknown id.
    void markDone(const QUuid& taskID, bool failed);
    // Every 3 s while the row runs, a generic sub-status (empty, ending in "…", or one of
    // the phrases) moves on to the next phrase. Replaces the row's earlier heartbeat.
    void startHeartbeat(const QUuid& taskID);
    // Stops one row: its heartbeat ends, and the row (whatever its status) becomes
    // cancelled, "Stopped", no longer foreground. Nothing else for an unknown id.
    void stop(const QUuid& taskID);
    // Ends every heartbeat; running and queued rows become cancelled and "Stopped",
    // keeping their foreground mark; the other rows stay as they are.
    void stopAll();

Q_SIGNALS:
    void tasksChanged();

private:
    ManagedTask* findRow(const QUuid& id);

    QList<ManagedTask> m_tasks;
    // Each running row's heartbeat timer; dropping a handle stops that heartbeat.
    QHash<QUuid, std::shared_ptr<void>> m_heartbeats;
};
