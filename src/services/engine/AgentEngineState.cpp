#include "services/engine/AgentEngine.h"

// The setters of the published state: each assignment reaches the observers.

void AgentEngine::setMessages(const QList<ChatMessage>& value)
{
    m_state.messages = value;
    Q_EMIT messagesChanged();
}

void AgentEngine::setTerminalLog(const QString& value)
{
    m_state.terminalLog = value;
    Q_EMIT terminalLogChanged();
}

void AgentEngine::setActivities(const QList<AgentActivity>& value)
{
    m_state.activities = value;
    Q_EMIT activitiesChanged();
}

void AgentEngine::setIsRunning(bool value)
{
    m_state.isRunning = value;
    Q_EMIT isRunningChanged();
}

void AgentEngine::setStatusLine(const QString& value)
{
    m_state.statusLine = value;
    Q_EMIT statusLineChanged();
}

void AgentEngine::setJobProgress(const JobProgressSnapshot& value)
{
    m_state.jobProgress = value;
    Q_EMIT jobProgressChanged();
}

void AgentEngine::setConnectionLine(const QString& value)
{
    m_state.connectionLine = value;
    Q_EMIT connectionLineChanged();
}

void AgentEngine::setJobs(const QList<AgentJob>& value)
{
    m_state.jobs = value;
    Q_EMIT jobsChanged();
}

void AgentEngine::setQueuedPrompt(const QString& value)
{
    m_state.queuedPrompt = value;
    Q_EMIT queuedPromptChanged();
}

void AgentEngine::setQueuedAttachments(const QList<ChatAttachment>& value)
{
    m_state.queuedAttachments = value;
    Q_EMIT queuedAttachmentsChanged();
}

void AgentEngine::setIsEditingQueue(bool value)
{
    m_state.isEditingQueue = value;
    Q_EMIT isEditingQueueChanged();
}

void AgentEngine::setLastUserPrompt(const QString& value)
{
    m_state.lastUserPrompt = value;
    Q_EMIT lastUserPromptChanged();
}

void AgentEngine::setThinkingLines(const QList<AgentThinkingLine>& value)
{
    m_state.thinkingLines = value;
    Q_EMIT thinkingLinesChanged();
}

void AgentEngine::setThoughtLog(const QList<AgentThoughtEntry>& value)
{
    m_state.thoughtLog = value;
    Q_EMIT thoughtLogChanged();
}

void AgentEngine::setTraceEvents(const QList<AgentTraceEvent>& value)
{
    m_state.traceEvents = value;
    Q_EMIT traceEventsChanged();
}

void AgentEngine::setExploredSummaryLine(const QString& value)
{
    m_state.exploredSummaryLine = value;
    Q_EMIT exploredSummaryLineChanged();
}

void AgentEngine::setThoughtHeaderSeconds(qint64 value)
{
    m_state.thoughtHeaderSeconds = value;
    Q_EMIT thoughtHeaderSecondsChanged();
}

void AgentEngine::setPlannedNextStep(const QString& value)
{
    m_state.plannedNextStep = value;
    Q_EMIT plannedNextStepChanged();
}

void AgentEngine::setResearchPreview(const QString& value)
{
    m_state.researchPreview = value;
    Q_EMIT researchPreviewChanged();
}

void AgentEngine::setThinkingExpanded(bool value)
{
    m_state.thinkingExpanded = value;
    Q_EMIT thinkingExpandedChanged();
}

void AgentEngine::setCompactLiveStatus(const QString& value)
{
    m_state.compactLiveStatus = value;
    Q_EMIT compactLiveStatusChanged();
}

void AgentEngine::setLiveTaskTitle(const QString& value)
{
    m_state.liveTaskTitle = value;
    Q_EMIT liveTaskTitleChanged();
}

void AgentEngine::setLiveActiveModelName(const QString& value)
{
    m_state.liveActiveModelName = value;
    Q_EMIT liveActiveModelNameChanged();
}

void AgentEngine::setWorkingTasks(const QList<DerozuActiveTask>& value)
{
    m_state.workingTasks = value;
    Q_EMIT workingTasksChanged();
}

void AgentEngine::setWorkerTabTasks(const QList<DerozuActiveTask>& value)
{
    m_state.workerTabTasks = value;
    Q_EMIT workerTabTasksChanged();
}

void AgentEngine::setThinkingStartedAt(const std::optional<QDateTime>& value)
{
    m_state.thinkingStartedAt = value;
    Q_EMIT thinkingStartedAtChanged();
}

void AgentEngine::setMessageFeedback(const QHash<QUuid, qint64>& value)
{
    m_state.messageFeedback = value;
    Q_EMIT messageFeedbackChanged();
}

void AgentEngine::setWorkTrace(const QList<AgentWorkItem>& value)
{
    m_state.workTrace = value;
    Q_EMIT workTraceChanged();
}

void AgentEngine::setLiveActivityFeed(const QList<LiveActivityFeedEntry>& value)
{
    m_state.liveActivityFeed = value;
    Q_EMIT liveActivityFeedChanged();
}

void AgentEngine::setPendingPlanChoice(const std::optional<PlanChoicePayload>& value)
{
    m_state.pendingPlanChoice = value;
    Q_EMIT pendingPlanChoiceChanged();
}

void AgentEngine::setHyperMissionLog(const QStringList& value)
{
    m_state.hyperMissionLog = value;
    Q_EMIT hyperMissionLogChanged();
}

void AgentEngine::setPendingAttachments(const QList<ChatAttachment>& value)
{
    m_state.pendingAttachments = value;
    Q_EMIT pendingAttachmentsChanged();
}

void AgentEngine::setCurrentSessionID(const std::optional<QUuid>& value)
{
    m_state.currentSessionID = value;
    Q_EMIT currentSessionIDChanged();
}

void AgentEngine::setActiveChatProjectPath(const std::optional<QString>& value)
{
    m_state.activeChatProjectPath = value;
    Q_EMIT activeChatProjectPathChanged();
}

void AgentEngine::setChatScrollTick(qint64 value)
{
    m_state.chatScrollTick = value;
    Q_EMIT chatScrollTickChanged();
}
