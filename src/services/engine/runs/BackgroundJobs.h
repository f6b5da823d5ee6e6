#pragma once

#include "models/AgentJob.h"
#include "models/AgentMode.h"
#include "models/ModelProfile.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>

struct RunParts;
class CancelToken;
class ForegroundRunner;
class RunBuildState;
class RunFlows;
class RunWatchdogs;
class WorkerMissionEnd;

// The background jobs of the job list: their tokens by job id, the queue that starts
// them while worker slots are free, the task that runs one, its end and the resume of
// jobs left without a runner. Every job's task is kept in the runs' task set. Main
// thread only.
class BackgroundJobs {
public:
    // The run parts a job works with beside the engine's: the foreground run (whose busy
    // slot the queue leaves free), the build counters a finished job reports, the
    // watchdogs, the end of worker missions, and the runs' own flows (start, await, the
    // progress bar and the completion notice).
    struct Siblings {
        ForegroundRunner& foreground;
        const RunBuildState& build;
        RunWatchdogs& watchdogs;
        WorkerMissionEnd& missionEnd;
        RunFlows& flows;
    };

    BackgroundJobs(const RunParts& parts, Siblings siblings);
    BackgroundJobs(const BackgroundJobs&) = delete;
    BackgroundJobs& operator=(const BackgroundJobs&) = delete;

    // ---- the tokens of the jobs and agent tasks that run ----
    // The token of the background job or agent task `jobID`, null when it has none.
    std::shared_ptr<CancelToken> token(const QUuid& jobID) const { return m_tokens.value(jobID); }
    bool hasTokens() const { return !m_tokens.isEmpty(); }
    QList<std::shared_ptr<CancelToken>> tokens() const { return m_tokens.values(); }
    QList<QUuid> tokenIDs() const { return m_tokens.keys(); }
    // Keeps `token` as the entry of `jobID`, as a job's start does.
    void keepToken(const QUuid& jobID, std::shared_ptr<CancelToken> token);
    // Cancels and drops the entry of `jobID`, when there is one.
    void cancelToken(const QUuid& jobID);
    // Cancels and drops every entry except the one kept under `keep` (Stop: none kept).
    void cancelTokens(const std::optional<QUuid>& keep = std::nullopt);

    // ---- the published job list, written here and nowhere else ----
    // The whole list, as given.
    void setJobs(const QList<AgentJob>& jobs);

    // ---- the queue ----
    // Starts the task that runs one queued background job, kept by the job's id.
    void startBackgroundJob(const AgentJob& job, const QString& context, const std::optional<QString>& projectRoot);
    // Starts queued background jobs while worker slots are free.
    void processQueue(const QString& context, const std::optional<QString>& projectRoot, bool useAllSlots);
    // Cancels the queued background jobs beyond the cap.
    void enforceQueueCap();
    // Drops the jobs that have ended (done, failed or cancelled); queued and running
    // jobs keep their order.
    void clearDoneJobs();
    // Worker slots for a request: the worker-count preference capped at 7, then limited
    // by what the machine gives a request of this kind.
    int workerLimit(AgentMode mode, const QString& prompt) const;
    // A queued background job for a worker of multi-agent work, new id, made now and
    // acting for the foreground run's origin (the workers act for whoever asked for the
    // work), put at the front of the job list. Nothing is started here.
    AgentJob prependWorkerJob(const QString& title, const QString& prompt, AgentMode mode, const QUuid& profileID,
                              int maxSteps);
    // Starts the queued workers: the foreground run hands its slot to them, the engine
    // shows itself running and the queue is drained for `context` (and `drainRoot`,
    // when given).
    void startWorkers(const QString& context, const std::optional<QString>& drainRoot);

    // ---- the end of a job ----
    // Ends a background job: its worker node and army slot, a failed optional polish
    // worker whose build succeeded turned into a partial success, the run statistics
    // before the result, status, result and finish time, the result card, the queue
    // refilled and a mission job handed to its mission. A job that already ended is
    // never ended again; an unknown id only closes its worker node.
    void finishJob(const QUuid& id, const QString& result, bool failed);

    // ---- jobs left without a runner ----
    // With any queued or running job, resumes the interrupted ones in the workspace's
    // folder (else the chat's project, else the projects folder) with the chat's
    // project context.
    void resumeInterruptedJobsIfNeeded(const std::optional<QString>& workspaceProjectPath);
    // Gives every interrupted job (queued or running, no task row, no runner of this
    // process) a task row, queues it again and drains the queue with this context and
    // folder; the status line and the log count them. Nothing at all when there is none.
    void resumeInterruptedJobs(const QString& context, const std::optional<QString>& projectRoot);

private:
    // One started background job: the inference slot, the work and the clean-up.
    QCoro::Task<void> runBackgroundJobTask(AgentJob job, QString context, QString projectRoot,
                                           std::shared_ptr<CancelToken> token);
    // The job's work by its route: a concurrent task's pipeline, a light mission job, a
    // tool plan, else the agent loop with its local fallbacks; ends the job unless it was
    // cancelled.
    QCoro::Task<void> runBackgroundJobRoutes(AgentJob job, QString context, QString projectRoot,
                                             std::shared_ptr<CancelToken> token);
    // The agent loop for a job, and the local answers tried when it fails.
    QCoro::Task<void> runBackgroundJobLoop(AgentJob job, QString work, QString projectRoot, ModelProfile profile,
                                           std::shared_ptr<CancelToken> token);
    // The model the job runs with: its own profile, the fast preset when that was
    // deleted, and a worker's slice model when Use All Models is on.
    QCoro::Task<ModelProfile> backgroundJobProfile(AgentJob job);
    // The clean-up at every end of a job's task: its entry, the busy flag, the counters,
    // the queue refilled, the mission check and the status line.
    void endBackgroundJobTask(const QUuid& jobID, const std::shared_ptr<CancelToken>& token);
    // The result card, activity, notice, status line and log of an ended job.
    void announceJobComplete(const AgentJob& job, const QString& result, bool failed);

    const RunParts& m_parts;
    const Siblings m_siblings;
    // The tokens of the jobs and agent tasks that run, by job id.
    QHash<QUuid, std::shared_ptr<CancelToken>> m_tokens;
};
