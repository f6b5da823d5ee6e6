#pragma once

#include "services/engine/runs/BackgroundJobs.h"
#include "services/engine/runs/ConcurrentPipelineEnd.h"
#include "services/engine/runs/ForegroundRunner.h"
#include "services/engine/runs/PlanChoice.h"
#include "services/engine/runs/QueuedPrompt.h"
#include "services/engine/runs/RunCommands.h"
#include "services/engine/runs/RunFlows.h"
#include "services/engine/runs/RunParts.h"
#include "services/engine/runs/RunBuildState.h"
#include "services/engine/runs/RunTaskSet.h"
#include "services/engine/runs/RunWatchdogs.h"
#include "services/engine/runs/ThinkingPanel.h"
#include "services/engine/runs/TodoQueueDriver.h"
#include "services/engine/runs/WorkerMissionEnd.h"

#include "models/AgentMode.h"
#include "models/ChatAttachment.h"
#include "models/ModelProfile.h"
#include "services/chat/ChatAttachmentInferredTask.h"
#include "services/engine/common/AgentSessionStats.h"
#include "services/engine/runs/PreparedRequest.h"
#include "services/jobs/JobProgressSnapshot.h"
#include "services/jobs/TaskOrchestrator.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>

class CancelToken;
class ForegroundWalk;
struct DispatchedRunEnd;

// The runs of the engine: the owner of the parts that each keep their own state (the
// foreground run, the background jobs, the build state, the to-do queue driver, the
// queued prompt, the watchdogs, the end of worker missions, the live panel and the plan
// choice) and the flows that cross them: dispatch, the foreground start, agent tasks
// beside it, Stop and the stop of one task, and the step budget. Every coroutine a run
// starts is kept in its task set until it ends. It is the composition of its parts: it
// makes each (and the foreground walk) with the siblings it uses, and hands them itself
// only as `RunFlows`. Outside the composition a part is only read (the const accessors);
// what changes one is a command (RunCommands), a flow or an operation of the engine.
// Main thread only.
class RunController final : public RunCommands, public RunFlows {
public:
    explicit RunController(RunParts parts);
    ~RunController() override;
    RunController(const RunController&) = delete;
    RunController& operator=(const RunController&) = delete;

    // ---- the coroutines of the runs ----
    // Keeps `task` until it ends; `token` is what Stop (and stopTask for `rowID`) cancels.
    quint64 startTask(RunTaskKind kind, std::optional<QUuid> rowID, std::shared_ptr<CancelToken> token,
                      QCoro::Task<void> task) override;
    // The coroutines still running, oldest first.
    QList<RunTaskEntry> runningTasks() const { return m_tasks.running(); }

    // ---- the foreground run's bookkeeping ----
    const ForegroundRunner& foreground() const { return m_foreground; }
    // Whom the job's run works for when `jobID` names a known job, else the foreground
    // run (the latest one started).
    RequestOrigin runOrigin(const std::optional<QUuid>& jobID) const override;
    // What the foreground run has done so far; a new live panel starts it afresh.
    const RunBuildState& build() const { return m_build; }
    // The mode of the latest dispatched request; the idle bar and the watchdogs read it.
    AgentMode lastRunMode() const override { return m_lastRunMode; }

    // ---- dispatch ----
    // Decides where a prepared request runs: the foreground, beside it as a concurrent
    // task (at most 3), as a background job, or as the one queued prompt.
    void dispatchPrepared(const PreparedRequest& request) override;
    // The foreground start: the run's folder, the rules the request states, the four
    // requests answered without a run (memory, sandbox, vault list, credential), else the
    // user's row, the busy flags, the live panel and the one foreground task, which
    // carries `reading` (moved to the run's folder) or, without one, the request read once.
    void runNow(const QString& prompt, const QString& context, const std::optional<QString>& projectRoot,
                AgentMode mode, const ModelProfile& profile, const QList<ChatAttachment>& attachments,
                const std::optional<ChatAttachmentContext::InferredTask>& inferred,
                RequestOrigin origin = RequestOrigin::typed, const RequestReading* reading = nullptr) override;
    // Starts the request as an agent task beside the foreground run; `reading` as runNow's.
    void spawnConcurrentAgentTask(const QString& prompt, const QString& context,
                                  const std::optional<QString>& projectRoot, AgentMode mode,
                                  const ModelProfile& profile, const QList<ChatAttachment>& attachments,
                                  RequestOrigin origin = RequestOrigin::typed, const RequestReading* reading = nullptr);
    // The body of an agent task the user started beside the foreground run: its row
    // running and holding the live slot, its opening lines and brain plan, the route its
    // kind of request takes, and its row finished with the outcome. Errors come back as
    // failed results, never thrown; a stopped task comes back cancelled.
    QCoro::Task<ConcurrentPipelineEnd> runConcurrentPipeline(
        QUuid jobID, QString context, QString projectRoot, QList<ChatAttachment> attachments = {},
        std::optional<ChatAttachmentContext::InferredTask> inferred = std::nullopt) override;
    // The road every dispatched run (the foreground run, a concurrent task, a background
    // job) takes through the agent loop, and how it ended.
    // `statsOut`, when given, receives the run's own counters.
    QCoro::Task<DispatchedRunEnd> awaitDispatchedRun(QString prompt, std::optional<QString> projectRoot,
                                                     AgentMode mode, ModelProfile profile,
                                                     std::optional<QUuid> jobID, QList<ChatAttachment> attachments,
                                                     std::optional<ChatAttachmentContext::InferredTask> inferred,
                                                     std::shared_ptr<AgentSessionStats> statsOut = nullptr) override;

    // ---- the job list ----
    const BackgroundJobs& background() const { return m_background; }
    // Jobs that run in the background now.
    qint64 backgroundJobCount() const;
    // True while the foreground run, a background task, a concurrent task or a queued or
    // running job keeps the engine busy.
    bool hasActiveAgentWork() const override;
    // True while the engine runs or any of its concurrent tasks does: the work that
    // keeps the models loaded.
    bool hasRunningWork() const;
    // The progress bar shown when nothing runs: all zero and empty, with the worker
    // limit for an empty prompt as its slots.
    JobProgressSnapshot idleProgressSnapshot() const override;
    // The completion notice of a foreground run or background job.
    void notifyCompleteIfNeeded(const std::optional<QString>& title = std::nullopt) override;

    // ---- the queued prompt and the composer's attachments ----
    const QueuedPrompt& queued() const { return m_queued; }

    // ---- Stop and stopping one task ----
    // Ends all agent work at once (foreground run, background jobs, concurrent tasks,
    // missions, a waiting plan choice, live displays, progress) and cancels the active
    // to-do. Waits for nothing: cancelled work cleans up later on its own. Writes no
    // chat message and saves no session.
    void stop() override;
    // Cancels the background jobs and mission state for a new prompt; the foreground
    // run, its own background entry, the concurrent tasks and the live displays stay.
    void cancelAllBackgroundWork() override;
    // Stops one task row, whichever kind it is (background job, the foreground run or a
    // concurrent task), leaves the others running and recomputes the busy state. An id
    // that matches nothing still logs and recomputes.
    void stopTask(const QUuid& taskID) override;

    // ---- what the views ask (RunCommands), carried out by the parts ----
    bool foregroundBusy() const override { return m_foreground.busy(); }
    void resolvePlanChoice(const QUuid& requestID, const TaskOrchestrator::PlanSelection& selection) override;
    void clearDoneJobs() override { m_background.clearDoneJobs(); }
    void deleteQueued() override { m_queued.deleteQueued(); }
    bool hasQueuedPrompt() const override { return m_queued.hasQueuedPrompt(); }
    void addUserTask(const QString& title, UserTaskPriority priority) override { m_todos.addUserTask(title, priority); }
    void cancelUserTask(const QUuid& id) override { m_todos.cancelUserTask(id); }
    void deleteUserTask(const QUuid& id) override { m_todos.deleteUserTask(id); }
    void setUserTaskPriority(const QUuid& id, UserTaskPriority priority) override
    {
        m_todos.setUserTaskPriority(id, priority);
    }
    void retryUserTask(const QUuid& id) override { m_todos.retryUserTask(id); }
    void queuePrompt(const QString& prompt, const QList<ChatAttachment>& attachments) override
    {
        m_queued.queuePrompt(prompt, attachments);
    }
    void addAttachments(const QList<QUrl>& urls) override { m_queued.addAttachments(urls); }
    void stopAndReapply(const QString& newPrompt, const QString& context, const std::optional<QString>& projectRoot,
                        const std::optional<AgentMode>& mode, const std::optional<ModelProfile>& profile) override
    {
        m_queued.stopAndReapply(newPrompt, context, projectRoot, mode, profile);
    }
    bool handleTaskQueueVoiceIntent(const TaskQueueIntent& intent) override
    {
        return m_todos.handleTaskQueueVoiceIntent(intent);
    }

    // ---- the user's to-do queue and what the latest send ran with ----
    const TodoQueueDriver& todos() const { return m_todos; }

    // ---- plan choice ----
    const PlanChoice& planChoice() const { return m_planChoice; }

    // ---- step budget ----
    int maxStepsForJob(const std::optional<QUuid>& jobID, AgentMode mode) const;
    double stepTimeoutForJob(const std::optional<QUuid>& jobID, AgentMode mode) const;
    void reportStepProgress(const std::optional<QUuid>& jobID, int step, int maxS, const QString& model,
                            bool isBackground);
    // Recomputes the worker counts of the progress bar from the job list: a worker
    // mission's counters, else the running tasks and the foreground run.
    void syncWorkerProgress() override;
    // The counters of a planned worker mission (slices, nodes, coordinator bars).
    void syncHyperWorkerProgress();
    // The tool `tool` of job `jobID` (none: the foreground run) ended well: a file it made
    // counts as an instant slice of the planned mission at once.
    void bumpInstantMicroSlices(const QString& tool, const std::optional<QUuid>& jobID);

private:
    // The parts themselves are handed out, to be changed, to the composition alone
    // (RunPartsAccess.h).
    friend class RunPartsAccess;

    // Forgets the missions, their worker maps and the manifest run (Stop and the
    // cancelling of background work).
    void dropMissionBookkeeping();

    // The engine's parts the runs and their parts below work with.
    const RunParts m_parts;

    ForegroundRunner m_foreground;
    BackgroundJobs m_background;
    RunBuildState m_build;
    AgentMode m_lastRunMode = AgentMode::fast;

    TodoQueueDriver m_todos;

    QueuedPrompt m_queued;
    RunWatchdogs m_watchdogs;
    WorkerMissionEnd m_missionEnd;
    ThinkingPanel m_thinking;
    PlanChoice m_planChoice;
    std::unique_ptr<ForegroundWalk> m_walk;

    // Every coroutine a run starts, until it ends. Declared last: dropped first, it
    // cancels what still runs while the bookkeeping above still exists.
    RunTaskSet m_tasks;
};
