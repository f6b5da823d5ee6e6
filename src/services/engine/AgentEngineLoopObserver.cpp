/*
 * Connects the agent loop to the engine's parts, which are all reached through m_parts. What the
 * loop reports is pushed to the live displays, the chat and the run records; what it asks is read
 * back from the live state, the runs, the missions and the task manager. Changes to the build and
 * background parts go through RunPartsAccess, while reads use the run controller's own accessors.
 * Most methods pass a call straight on; those with logic of their own update the job list, choose
 * a cancel token or task row, and pick where a tool is offloaded.
 */
#include "services/engine/AgentEngineLoopObserver.h"

#include "services/engine/common/EngineHostServices.h"
#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/ChatRows.h"
#include "services/engine/live/ConnectionCheck.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/live/LiveStateHost.h"
#include "services/engine/live/ProgressReporter.h"
#include "services/engine/live/QuietErrorReporter.h"
#include "services/engine/live/ReasoningStream.h"
#include "services/engine/live/TaskLiveLines.h"
#include "services/engine/live/TerminalStreamRelay.h"
#include "services/engine/live/WorkPresenter.h"
#include "services/engine/missions/MissionCoordinator.h"
#include "services/engine/runs/RunController.h"
#include "services/engine/runs/RunPartsAccess.h"
#include "services/engine/sessions/ChatSessionController.h"
#include "services/jobs/AgentTaskManager.h"
#include "services/resources/RemoteOffloadService.h"
#include "services/routing/ModelRegistry.h"

// The agent loop's observer and host on the engine: each call goes to what the engine
// has for it today.

void AgentEngineLoopObserver::appendThought(const QString& text, AgentThoughtPhase phase, std::optional<int> step,
                                            std::optional<int> stepTotal)
{
    m_parts.activity.appendThought(text, phase, step, stepTotal);
}

void AgentEngineLoopObserver::pushThinking(const QString& text, AgentThinkingLineKind kind)
{
    m_parts.activity.pushThinking(text, kind);
}

void AgentEngineLoopObserver::pushThinkingForRow(const std::optional<QUuid>& row, const QString& text,
                                                 AgentThinkingLineKind kind)
{
    m_parts.activity.pushThinkingForRow(row, text, kind);
}

void AgentEngineLoopObserver::touchLiveActivityForRow(const std::optional<QUuid>& row, const QString& status,
                                                      const std::optional<QString>& taskTitle)
{
    m_parts.activity.touchLiveActivityForRow(row, status, taskTitle);
}

void AgentEngineLoopObserver::appendChatProgress(const QString& text)
{
    m_parts.activity.appendChatProgress(text);
}

void AgentEngineLoopObserver::appendHyperLog(const QString& line, bool toChat)
{
    m_parts.activity.appendHyperLog(line, toChat);
}

void AgentEngineLoopObserver::appendLog(const QString& line)
{
    m_parts.activity.appendLog(line);
}

void AgentEngineLoopObserver::appendLiveFeed(LiveActivityFeedKind kind, const QString& title, const QString& detail)
{
    m_parts.activity.appendLiveFeed(kind, title, detail);
}

void AgentEngineLoopObserver::logActivity(const QString& icon, const QString& title,
                                          const std::optional<QString>& detail)
{
    m_parts.activity.logActivity(icon, title, detail);
}

void AgentEngineLoopObserver::touchLiveActivity(const QString& status, const std::optional<QString>& taskTitle)
{
    m_parts.activity.touchLiveActivity(status, taskTitle);
}

void AgentEngineLoopObserver::applyProgress(double fraction, const QString& phase, const QString& detail,
                                            const std::optional<QString>& model)
{
    m_parts.progress.apply(fraction, phase, detail, model);
}

void AgentEngineLoopObserver::reportStepProgress(const std::optional<QUuid>& jobID, int step, int maxSteps,
                                                 const QString& model, bool isBackground)
{
    // Goes to the run controller and not to the progress reporter that applyProgress uses, because
    // the job and the background flag matter here.
    m_parts.runs.reportStepProgress(jobID, step, maxSteps, model, isBackground);
}

void AgentEngineLoopObserver::setConnectionLine(const QString& line)
{
    m_parts.connectionCheck.showLine(line);
}

void AgentEngineLoopObserver::showModelAnswer(const ModelAnswer& answer)
{
    m_parts.connectionCheck.showAnswer(answer);
}

void AgentEngineLoopObserver::beginModelTurn()
{
    m_parts.reasoningStream.beginModelTurn();
}

void AgentEngineLoopObserver::appendModelReasoningDelta(const QString& delta)
{
    m_parts.reasoningStream.appendModelReasoningDelta(delta);
}

void AgentEngineLoopObserver::recordWork(const QString& tool, const QString& line, const QString& summary,
                                         const QJsonObject& args, bool logToChat)
{
    m_parts.workPresenter.recordWork(tool, line, summary, args, logToChat);
}

void AgentEngineLoopObserver::recordRunWork(const std::optional<QUuid>& row, const QString& tool, const QString& line,
                                            const QString& summary, const QJsonObject& args, bool logToChat)
{
    m_parts.workPresenter.recordRunWork(row, tool, line, summary, args, logToChat);
}

void AgentEngineLoopObserver::appendMessage(const ChatMessage& message)
{
    m_parts.rows.appendMessage(message);
}

void AgentEngineLoopObserver::appendChatMessage(ChatMessageRole role, const QString& text, ChatFailureKind failure)
{
    m_parts.sessions.appendChatMessage(role, text, failure);
}

QCoro::Task<> AgentEngineLoopObserver::appendToolFailureSilently(QString output, QString projectRoot,
                                                                 CancelToken cancel)
{
    // Awaiting makes this method a coroutine of its own, so the moved-from parameters and the
    // frame stay until the reporter is done, and the loop resumes only after that.
    co_await m_parts.quietErrors.appendToolFailureSilently(std::move(output), std::move(projectRoot),
                                                              std::move(cancel));
}

void AgentEngineLoopObserver::activateTerminalStreaming(bool showPanel)
{
    m_parts.terminalStream.activateTerminalStreaming(showPanel);
}

void AgentEngineLoopObserver::endTerminalStreaming()
{
    m_parts.terminalStream.endTerminalStreaming();
}

void AgentEngineLoopObserver::appendTerminalCommand(const QString& command, const std::optional<QString>& cwd)
{
    m_parts.terminalStream.appendTerminalCommand(command, cwd);
}

void AgentEngineLoopObserver::sessionStatsChanged(const AgentSessionStats& stats)
{
    // Stores the numbers in the build part, the same part sessionStats() reads, so the loop gets
    // back what it last reported here.
    RunPartsAccess::build(m_parts.runs).recordStats(stats);
}

// Job changes are made by copy and replace: the live state is read-only to the observer, so the
// list is copied, one entry is edited and the whole list is handed to the background part. For
// jobs A, B and C with a call for B, step 3 of 20, only B's step and maxSteps change and the order
// stays the same.
void AgentEngineLoopObserver::jobStepStarted(const QUuid& jobID, int step, int maxSteps)
{
    QList<AgentJob> jobs = m_parts.live.jobs();
    // Looping by non-const reference detaches the implicitly shared QList, so the edits land in
    // this copy and the live list stays as it was until setJobs.
    for (AgentJob& job : jobs) {
        if (job.id == jobID) {
            job.step = step;
            job.maxSteps = maxSteps;
            // Job ids are taken as unique: the first match is edited and the search stops.
            break;
        }
    }
    // Runs even when no job matched, in which case the list goes back with its contents unchanged.
    // Nothing suspends between reading the list and setting it, so no other coroutine on this
    // thread can slip in a change that this would overwrite.
    RunPartsAccess::background(m_parts.runs).setJobs(jobs);
}

// Same copy, edit and replace as jobStepStarted, but only currentTool is written; step and
// maxSteps keep the values set when the step began. A job id that is not in the list changes no
// entry.
void AgentEngineLoopObserver::jobToolStarted(const QUuid& jobID, const QString& tool)
{
    QList<AgentJob> jobs = m_parts.live.jobs();
    for (AgentJob& job : jobs) {
        if (job.id == jobID) {
            job.currentTool = tool;
            break;
        }
    }
    RunPartsAccess::background(m_parts.runs).setJobs(jobs);
}

void AgentEngineLoopObserver::instantSliceFinished(const QString& tool, const std::optional<QUuid>& jobID)
{
    m_parts.runs.bumpInstantMicroSlices(tool, jobID);
}

void AgentEngineLoopObserver::workerProgressChanged()
{
    m_parts.runs.syncWorkerProgress();
}

void AgentEngineLoopObserver::taskTouchLive(const QUuid& taskID, const QString& status,
                                            const std::optional<QString>& title)
{
    m_parts.taskLines.taskTouchLive(taskID, status, title);
}

void AgentEngineLoopObserver::onCompleteActionFulfilled(ParsedUserJob::OnCompleteAction action)
{
    // Marks the action in the build part, where fulfilledOnComplete() finds it when the loop asks
    // which actions are done.
    RunPartsAccess::build(m_parts.runs).markOnCompleteFulfilled(action);
}

void AgentEngineLoopObserver::setXcodeBuildAttempt(qint64 attempt)
{
    RunPartsAccess::build(m_parts.runs).recordXcodeBuildAttempt(attempt);
}

void AgentEngineLoopObserver::setLastBuildError(const std::optional<QString>& error)
{
    // An empty optional is passed on as well, so the loop can report that there is no build error,
    // and lastBuildError() reads from the same part.
    RunPartsAccess::build(m_parts.runs).recordBuildError(error);
}

EngineWorkspaceActions* AgentEngineLoopObserver::relayTarget() const
{
    // Handed out as it is, null included, so whoever relays through it has to allow for a null
    // target.
    return m_parts.workspaceActions;
}

ModelRegistry* AgentEngineLoopObserver::registry() const
{
    // The function is called on every request and its result is not kept, so a registry bound or
    // unbound later is seen at the next call. The function itself has to be set, since calling an
    // empty std::function throws.
    return m_parts.registry();
}

AgentTaskManager& AgentEngineLoopObserver::taskManager() const
{
    return m_parts.taskManager;
}

// Picks the token in three steps: the job's own, then the foreground run's, then a new one. A job
// id with no token of its own therefore gets the foreground token, just as a call without a job id
// does. The token is looked up at each call, so the answer can differ once a run has started or
// ended.
CancelToken AgentEngineLoopObserver::runCancelToken(const std::optional<QUuid>& jobID) const
{
    // Bound as const so that the lookups below can only read the run parts.
    const RunController& runs = m_parts.runs;
    if (jobID) {
        // token() may give null, and the pointer is tested before it is dereferenced; holding it
        // in a shared_ptr keeps the token alive while it is copied.
        if (const std::shared_ptr<CancelToken> jobToken = runs.background().token(*jobID))
            return *jobToken;
    }
    if (const std::shared_ptr<CancelToken> foreground = runs.foreground().token())
        return *foreground;
    // With no run to follow, the caller still gets a token object and needs no null check, but it
    // is neither the job's nor the foreground run's token.
    return CancelToken();
}

RequestOrigin AgentEngineLoopObserver::runOrigin(const std::optional<QUuid>& jobID) const
{
    return m_parts.runs.runOrigin(jobID);
}

const QList<AgentJob>& AgentEngineLoopObserver::jobs() const
{
    // This is a reference to the live list and not a snapshot; copy what must stay the same across
    // a co_await.
    return m_parts.live.jobs();
}

int AgentEngineLoopObserver::maxStepsForJob(const std::optional<QUuid>& jobID, AgentMode mode) const
{
    return m_parts.runs.maxStepsForJob(jobID, mode);
}

double AgentEngineLoopObserver::stepTimeoutForJob(const std::optional<QUuid>& jobID, AgentMode mode) const
{
    return m_parts.runs.stepTimeoutForJob(jobID, mode);
}

const AgentSessionStats& AgentEngineLoopObserver::sessionStats() const
{
    return m_parts.runs.build().stats();
}

const QString& AgentEngineLoopObserver::lastUserPrompt() const
{
    return m_parts.live.lastUserPrompt();
}

const std::optional<QString>& AgentEngineLoopObserver::activeChatProjectPath() const
{
    return m_parts.live.activeChatProjectPath();
}

const std::optional<ParsedUserJob>& AgentEngineLoopObserver::activeParsedJob() const
{
    return m_parts.runs.foreground().activeParsedJob();
}

std::optional<QUuid> AgentEngineLoopObserver::currentTaskRow() const
{
    // Tells which row the live surfaces show now, whatever run is asking. For the row that belongs
    // to a certain run, use runTaskRow.
    return m_parts.liveHost.liveTaskRow();
}

// Finds the row a run writes to. A job with a managed task gets that task's id; a background job
// without one gets no row; everything else gets the foreground run's row. With job 7 in the
// background and no task for it, the result is empty even while a foreground task is open.
std::optional<QUuid> AgentEngineLoopObserver::runTaskRow(const std::optional<QUuid>& jobID) const
{
    if (jobID) {
        if (const std::optional<AgentTaskManager::ManagedTask> row = m_parts.taskManager.taskForJobID(*jobID))
            return row->id;
        // Without this check a background job that has no task would fall through to the
        // foreground row, and its lines would appear under another run's task.
        for (const AgentJob& job : m_parts.live.jobs()) {
            if (job.id == *jobID && job.isBackground)
                return std::nullopt;
        }
    }
    // Reached without a job id, for a job not marked as background, and for an id that is not in
    // the live list at all.
    return m_parts.runs.foreground().taskID();
}

const std::set<ParsedUserJob::OnCompleteAction>& AgentEngineLoopObserver::fulfilledOnComplete() const
{
    return m_parts.runs.build().fulfilledOnComplete();
}

qint64 AgentEngineLoopObserver::xcodeBuildAttempt() const
{
    return m_parts.runs.build().xcodeBuildAttempt();
}

const std::optional<QString>& AgentEngineLoopObserver::lastBuildError() const
{
    return m_parts.runs.build().lastBuildError();
}

bool AgentEngineLoopObserver::isMissionJob(const QUuid& jobID) const
{
    return m_parts.missions.isMissionJob(jobID);
}

bool AgentEngineLoopObserver::isManifestAgentJob(const QUuid& jobID) const
{
    return m_parts.missions.isManifestAgentJob(jobID);
}

const QString& AgentEngineLoopObserver::manifestJobContext() const
{
    return m_parts.missions.manifestJobContext();
}

std::optional<QString> AgentEngineLoopObserver::workerSlicePrompt(const QUuid& jobID) const
{
    return m_parts.missions.workerSlicePrompt(jobID);
}

QCoro::Task<std::optional<ToolResult>> AgentEngineLoopObserver::offloadTool(QString name, QVariantMap args,
                                                                            std::optional<QString> projectRoot,
                                                                            std::optional<QString> prompt,
                                                                            CancelToken cancel)
{
    // Awaited into a local: g++ 12 frees the temporary of a `co_return co_await` twice.
    std::optional<ToolResult> remote;
    // The application's own service goes first when there is one; the static service is used only
    // when the pointer is null, not when the host returns an empty result. The arguments are
    // passed without moving: they live in this coroutine's frame, so they stay valid while the
    // call is suspended.
    if (EngineHostServices* host = m_parts.hostServices)
        remote = co_await host->offloadTool(name, args, projectRoot, prompt, cancel);
    else
        remote = co_await RemoteOffloadService::tryOffload(name, args, projectRoot, prompt, cancel);
    co_return remote;
}
