#pragma once

#include "models/AgentJob.h"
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
    // Replaces the whole list as it is, without heartbeats (views' and tests' set-ups);
    // the engine adds rows only through registerTask() and ingestInterruptedJobs().
    void setTasks(QList<ManagedTask> tasks);
    // Puts the row first, keeps the newest 48 and starts its heartbeat.
    void registerTask(ManagedTask task);
    // Gives every queued or running job that no row carries out yet a row of its own
    // (queued jobs a queued row), newest first; returns those jobs in input order.
    QList<AgentJob> ingestInterruptedJobs(const QList<AgentJob>& jobs);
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
    // Appends a trimmed thought (ignored when blank) to the row's own log, the newest
    // 200 kept.
    void appendThought(const QUuid& taskID, const QString& text, AgentThoughtPhase phase,
                       std::optional<int> step = std::nullopt, std::optional<int> stepTotal = std::nullopt);
    // The row runs (again): its start time is set once and its heartbeat starts anew.
    void markRunning(const QUuid& taskID);
    // The row waits: queued, "Queued…"; its heartbeat ends at its next wake-up.
    void markQueued(const QUuid& taskID);
    // The working-tasks strip: running and queued rows and foreground ones, in order.
    QList<DerozuActiveTask> workingTasks() const;
    // The Workers tab: running and queued rows first, then the finished ones, at most 24.
    QList<DerozuActiveTask> workerTabTasks() const;
    // Finishes the row: done or failed, no longer foreground, "Complete" or "Task
    // failed"; its heartbeat stops. Nothing for an unknown id.
    void markDone(const QUuid& taskID, bool failed);
    // Every 3 s while the row runs, a generic sub-status (empty, ending in "…", or one of
    // the phrases) moves on to the next phrase. Replaces the row's earlier heartbeat.
    void startHeartbeat(const QUuid& taskID);
    // The newest rows kept after an insertion, and the Workers tab's rows.
    static constexpr qsizetype kMaxTasks = 48;
    static constexpr qsizetype kWorkerTabRows = 24;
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
