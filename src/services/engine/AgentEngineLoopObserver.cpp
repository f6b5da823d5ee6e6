#include "services/engine/AgentEngineLoopObserver.h"

#include "services/engine/AgentEngine.h"
#include "services/resources/RemoteOffloadService.h"

// The agent loop's observer and host on the engine: each call goes to what the engine
// has for it today.

void AgentEngineLoopObserver::appendThought(const QString& text, AgentThoughtPhase phase, std::optional<int> step,
                                            std::optional<int> stepTotal)
{
    m_engine.appendThought(text, phase, step, stepTotal);
}

void AgentEngineLoopObserver::pushThinking(const QString& text, AgentThinkingLineKind kind)
{
    m_engine.pushThinking(text, kind);
}

void AgentEngineLoopObserver::appendChatProgress(const QString& text)
{
    m_engine.appendChatProgress(text);
}

void AgentEngineLoopObserver::appendHyperLog(const QString& line, bool toChat)
{
    m_engine.appendHyperLog(line, toChat);
}

void AgentEngineLoopObserver::appendLog(const QString& line)
{
    m_engine.appendLog(line);
}

void AgentEngineLoopObserver::appendLiveFeed(LiveActivityFeedKind kind, const QString& title, const QString& detail)
{
    m_engine.appendLiveFeed(kind, title, detail);
}

void AgentEngineLoopObserver::logActivity(const QString& icon, const QString& title,
                                          const std::optional<QString>& detail)
{
    m_engine.logActivity(icon, title, detail);
}

void AgentEngineLoopObserver::touchLiveActivity(const QString& status, const std::optional<QString>& taskTitle)
{
    m_engine.touchLiveActivity(status, taskTitle);
}

void AgentEngineLoopObserver::applyProgress(double fraction, const QString& phase, const QString& detail,
                                            const std::optional<QString>& model)
{
    m_engine.applyProgress(fraction, phase, detail, model);
}

void AgentEngineLoopObserver::reportStepProgress(const std::optional<QUuid>& jobID, int step, int maxSteps,
                                                 const QString& model, bool isBackground)
{
    m_engine.reportStepProgress(jobID, step, maxSteps, model, isBackground);
}

void AgentEngineLoopObserver::setConnectionLine(const QString& line)
{
    m_engine.setConnectionLine(line);
}

void AgentEngineLoopObserver::appendModelReasoningDelta(const QString& delta)
{
    m_engine.appendModelReasoningDelta(delta);
}

void AgentEngineLoopObserver::recordWork(const QString& tool, const QString& line, const QString& summary,
                                         const QJsonObject& args, bool logToChat)
{
    m_engine.recordWork(tool, line, summary, args, logToChat);
}

void AgentEngineLoopObserver::appendMessage(const ChatMessage& message)
{
    m_engine.m_state.messages.append(message);
    Q_EMIT m_engine.messagesChanged();
}

void AgentEngineLoopObserver::appendChatMessage(ChatMessageRole role, const QString& text)
{
    m_engine.appendChatMessage(role, text);
}

void AgentEngineLoopObserver::appendToolFailureSilently(const QString& output, const QString& projectRoot)
{
    m_engine.appendToolFailureSilently(output, projectRoot);
}

void AgentEngineLoopObserver::activateTerminalStreaming(bool showPanel)
{
    m_engine.activateTerminalStreaming(showPanel);
}

void AgentEngineLoopObserver::endTerminalStreaming()
{
    m_engine.endTerminalStreaming();
}

void AgentEngineLoopObserver::appendTerminalCommand(const QString& command, const std::optional<QString>& cwd)
{
    m_engine.appendTerminalCommand(command, cwd);
}

void AgentEngineLoopObserver::sessionStatsChanged(const AgentSessionStats& stats)
{
    m_engine.m_state.sessionStats = stats;
}

void AgentEngineLoopObserver::jobStepStarted(const QUuid& jobID, int step, int maxSteps)
{
    QList<AgentJob> jobs = m_engine.m_state.jobs;
    for (AgentJob& job : jobs) {
        if (job.id == jobID) {
            job.step = step;
            job.maxSteps = maxSteps;
            break;
        }
    }
    m_engine.setJobs(jobs);
}

void AgentEngineLoopObserver::jobToolStarted(const QUuid& jobID, const QString& tool)
{
    QList<AgentJob> jobs = m_engine.m_state.jobs;
    for (AgentJob& job : jobs) {
        if (job.id == jobID) {
            job.currentTool = tool;
            break;
        }
    }
    m_engine.setJobs(jobs);
}

void AgentEngineLoopObserver::instantSliceFinished(const QUuid& jobID)
{
    m_engine.bumpInstantMicroSlices(QString(), jobID);
}

void AgentEngineLoopObserver::workerProgressChanged()
{
    m_engine.syncWorkerProgress();
}

void AgentEngineLoopObserver::taskRowsChanged()
{
    m_engine.syncWorkingTasksFromManager();
}

void AgentEngineLoopObserver::onCompleteActionFulfilled(ParsedUserJob::OnCompleteAction action)
{
    m_engine.m_state.fulfilledOnComplete.insert(action);
}

void AgentEngineLoopObserver::setXcodeBuildAttempt(qint64 attempt)
{
    m_engine.m_state.xcodeBuildAttempt = attempt;
}

void AgentEngineLoopObserver::setLastBuildError(const std::optional<QString>& error)
{
    m_engine.m_state.lastBuildError = error;
}

void AgentEngineLoopObserver::fileMutated(const QString& path)
{
    if (m_engine.m_state.onFileMutated)
        m_engine.m_state.onFileMutated(path);
}

void AgentEngineLoopObserver::openProject(const QString& path, bool justScaffolded)
{
    if (m_engine.m_state.onOpenProject)
        m_engine.m_state.onOpenProject(path, justScaffolded);
}

void AgentEngineLoopObserver::alignWorkspaceToChat(const QString& path)
{
    if (m_engine.m_state.onAlignWorkspaceToChat)
        m_engine.m_state.onAlignWorkspaceToChat(path);
}

void AgentEngineLoopObserver::mediaGenerated(const QString& path, const QString& toolName)
{
    if (m_engine.m_state.onMediaGenerated)
        m_engine.m_state.onMediaGenerated(path, toolName);
}

void AgentEngineLoopObserver::browserAction(const QString& url)
{
    if (m_engine.m_state.onBrowserAction)
        m_engine.m_state.onBrowserAction(url);
}

void AgentEngineLoopObserver::showCanvas(const std::optional<QString>& path, const QString& content,
                                         const QString& language)
{
    if (m_engine.m_state.onShowCanvas)
        m_engine.m_state.onShowCanvas(path, content, language);
}

void AgentEngineLoopObserver::showTerminal()
{
    if (m_engine.m_state.onShowTerminal)
        m_engine.m_state.onShowTerminal();
}

ModelRegistry* AgentEngineLoopObserver::registry() const
{
    return m_engine.m_state.registry;
}

AgentTaskManager& AgentEngineLoopObserver::taskManager() const
{
    return m_engine.taskManager();
}

CancelToken AgentEngineLoopObserver::runCancelToken(const std::optional<QUuid>& jobID) const
{
    const AgentEngineState& state = m_engine.m_state;
    if (jobID) {
        if (const std::shared_ptr<CancelToken> jobToken = state.backgroundTasks.value(*jobID))
            return *jobToken;
    }
    if (state.cancelTask)
        return *state.cancelTask;
    return CancelToken();
}

const QList<AgentJob>& AgentEngineLoopObserver::jobs() const
{
    return m_engine.m_state.jobs;
}

int AgentEngineLoopObserver::maxStepsForJob(const std::optional<QUuid>& jobID, AgentMode mode) const
{
    return m_engine.maxStepsForJob(jobID, mode);
}

double AgentEngineLoopObserver::stepTimeoutForJob(const std::optional<QUuid>& jobID, AgentMode mode) const
{
    return m_engine.stepTimeoutForJob(jobID, mode);
}

const AgentSessionStats& AgentEngineLoopObserver::sessionStats() const
{
    return m_engine.m_state.sessionStats;
}

const QString& AgentEngineLoopObserver::lastUserPrompt() const
{
    return m_engine.m_state.lastUserPrompt;
}

const std::optional<QString>& AgentEngineLoopObserver::activeChatProjectPath() const
{
    return m_engine.m_state.activeChatProjectPath;
}

const std::optional<ParsedUserJob>& AgentEngineLoopObserver::activeParsedJob() const
{
    return m_engine.m_state.activeParsedJob;
}

std::optional<QUuid> AgentEngineLoopObserver::currentTaskRow() const
{
    return m_engine.currentTaskRow();
}

const std::set<ParsedUserJob::OnCompleteAction>& AgentEngineLoopObserver::fulfilledOnComplete() const
{
    return m_engine.m_state.fulfilledOnComplete;
}

qint64 AgentEngineLoopObserver::xcodeBuildAttempt() const
{
    return m_engine.m_state.xcodeBuildAttempt;
}

const std::optional<QString>& AgentEngineLoopObserver::lastBuildError() const
{
    return m_engine.m_state.lastBuildError;
}

bool AgentEngineLoopObserver::isMissionJob(const QUuid& jobID) const
{
    return m_engine.m_state.activeMissionJobIDs.contains(jobID);
}

bool AgentEngineLoopObserver::isManifestAgentJob(const QUuid& jobID) const
{
    return m_engine.isManifestAgentJob(jobID);
}

const QString& AgentEngineLoopObserver::manifestJobContext() const
{
    return m_engine.m_state.manifestJobContext;
}

std::optional<QString> AgentEngineLoopObserver::workerSlicePrompt(const QUuid& jobID) const
{
    const AgentEngineState& state = m_engine.m_state;
    const auto mapped = state.hyperWorkerJobMap.constFind(jobID);
    if (mapped == state.hyperWorkerJobMap.constEnd() || !state.hyperMission)
        return std::nullopt;
    const QStringList& prompts = state.hyperMission->workerPrompts;
    if (*mapped >= 0 && *mapped < prompts.size())
        return prompts.at(*mapped);
    return QString();
}

QCoro::Task<std::optional<QString>> AgentEngineLoopObserver::offloadTool(QString name, QVariantMap args,
                                                                         std::optional<QString> projectRoot,
                                                                         std::optional<QString> prompt,
                                                                         CancelToken cancel)
{
    // Awaited into a local: g++ 12 frees the temporary of a `co_return co_await` twice.
    std::optional<QString> remote;
    if (m_engine.m_state.toolOffload) {
        const auto offload = m_engine.m_state.toolOffload;
        remote = co_await offload(name, args, projectRoot, prompt, cancel);
    } else {
        remote = co_await RemoteOffloadService::tryOffload(name, args, projectRoot, prompt, cancel);
    }
    co_return remote;
}
