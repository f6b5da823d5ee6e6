#include "services/engine/AgentEngine.h"

namespace {

// The setters of the published state: each assignment reaches the observers.
template <typename T>
void publishField(AgentEngine* engine, T& field, const T& value, void (AgentEngine::*changed)())
{
    field = value;
    Q_EMIT(engine->*changed)();
}

} // namespace

void AgentEngine::setMessages(const QList<ChatMessage>& value)
{
    publishField(this, m_state.messages, value, &AgentEngine::messagesChanged);
}

void AgentEngine::setTerminalLog(const QString& value)
{
    publishField(this, m_state.terminalLog, value, &AgentEngine::terminalLogChanged);
}

void AgentEngine::setActivities(const QList<AgentActivity>& value)
{
    publishField(this, m_state.activities, value, &AgentEngine::activitiesChanged);
}

void AgentEngine::setIsRunning(bool value)
{
    publishField(this, m_state.isRunning, value, &AgentEngine::isRunningChanged);
}

void AgentEngine::setStatusLine(const QString& value)
{
    publishField(this, m_state.statusLine, value, &AgentEngine::statusLineChanged);
}

void AgentEngine::setJobProgress(const JobProgressSnapshot& value)
{
    publishField(this, m_state.jobProgress, value, &AgentEngine::jobProgressChanged);
}

void AgentEngine::setConnectionLine(const QString& value)
{
    publishField(this, m_state.connectionLine, value, &AgentEngine::connectionLineChanged);
}

void AgentEngine::setJobs(const QList<AgentJob>& value)
{
    publishField(this, m_state.jobs, value, &AgentEngine::jobsChanged);
}

void AgentEngine::setQueuedPrompt(const QString& value)
{
    publishField(this, m_state.queuedPrompt, value, &AgentEngine::queuedPromptChanged);
}

void AgentEngine::setQueuedAttachments(const QList<ChatAttachment>& value)
{
    publishField(this, m_state.queuedAttachments, value, &AgentEngine::queuedAttachmentsChanged);
}

void AgentEngine::setIsEditingQueue(bool value)
{
    publishField(this, m_state.isEditingQueue, value, &AgentEngine::isEditingQueueChanged);
}

void AgentEngine::setLastUserPrompt(const QString& value)
{
    publishField(this, m_state.lastUserPrompt, value, &AgentEngine::lastUserPromptChanged);
}

void AgentEngine::setThinkingLines(const QList<AgentThinkingLine>& value)
{
    publishField(this, m_state.thinkingLines, value, &AgentEngine::thinkingLinesChanged);
}

void AgentEngine::setThoughtLog(const QList<AgentThoughtEntry>& value)
{
    publishField(this, m_state.thoughtLog, value, &AgentEngine::thoughtLogChanged);
}

void AgentEngine::setTraceEvents(const QList<AgentTraceEvent>& value)
{
    publishField(this, m_state.traceEvents, value, &AgentEngine::traceEventsChanged);
}

void AgentEngine::setExploredSummaryLine(const QString& value)
{
    publishField(this, m_state.exploredSummaryLine, value, &AgentEngine::exploredSummaryLineChanged);
}

void AgentEngine::setThoughtHeaderSeconds(qint64 value)
{
    publishField(this, m_state.thoughtHeaderSeconds, value, &AgentEngine::thoughtHeaderSecondsChanged);
}

void AgentEngine::setPlannedNextStep(const QString& value)
{
    publishField(this, m_state.plannedNextStep, value, &AgentEngine::plannedNextStepChanged);
}

void AgentEngine::setResearchPreview(const QString& value)
{
    publishField(this, m_state.researchPreview, value, &AgentEngine::researchPreviewChanged);
}

void AgentEngine::setThinkingExpanded(bool value)
{
    publishField(this, m_state.thinkingExpanded, value, &AgentEngine::thinkingExpandedChanged);
}

void AgentEngine::setCompactLiveStatus(const QString& value)
{
    publishField(this, m_state.compactLiveStatus, value, &AgentEngine::compactLiveStatusChanged);
}

void AgentEngine::setLiveTaskTitle(const QString& value)
{
    publishField(this, m_state.liveTaskTitle, value, &AgentEngine::liveTaskTitleChanged);
}

void AgentEngine::setLiveActiveModelName(const QString& value)
{
    publishField(this, m_state.liveActiveModelName, value, &AgentEngine::liveActiveModelNameChanged);
}

void AgentEngine::setWorkingTasks(const QList<DerozuActiveTask>& value)
{
    publishField(this, m_state.workingTasks, value, &AgentEngine::workingTasksChanged);
}

void AgentEngine::setWorkerTabTasks(const QList<DerozuActiveTask>& value)
{
    publishField(this, m_state.workerTabTasks, value, &AgentEngine::workerTabTasksChanged);
}

void AgentEngine::setThinkingStartedAt(const std::optional<QDateTime>& value)
{
    publishField(this, m_state.thinkingStartedAt, value, &AgentEngine::thinkingStartedAtChanged);
}

void AgentEngine::setMessageFeedback(const QHash<QUuid, qint64>& value)
{
    publishField(this, m_state.messageFeedback, value, &AgentEngine::messageFeedbackChanged);
}

void AgentEngine::setWorkTrace(const QList<AgentWorkItem>& value)
{
    publishField(this, m_state.workTrace, value, &AgentEngine::workTraceChanged);
}

void AgentEngine::setLiveActivityFeed(const QList<LiveActivityFeedEntry>& value)
{
    publishField(this, m_state.liveActivityFeed, value, &AgentEngine::liveActivityFeedChanged);
}

void AgentEngine::setPendingPlanChoice(const std::optional<PlanChoicePayload>& value)
{
    publishField(this, m_state.pendingPlanChoice, value, &AgentEngine::pendingPlanChoiceChanged);
}

void AgentEngine::setHyperMissionLog(const QStringList& value)
{
    publishField(this, m_state.hyperMissionLog, value, &AgentEngine::hyperMissionLogChanged);
}

void AgentEngine::setPendingAttachments(const QList<ChatAttachment>& value)
{
    publishField(this, m_state.pendingAttachments, value, &AgentEngine::pendingAttachmentsChanged);
}

void AgentEngine::setCurrentSessionID(const std::optional<QUuid>& value)
{
    publishField(this, m_state.currentSessionID, value, &AgentEngine::currentSessionIDChanged);
}

void AgentEngine::setActiveChatProjectPath(const std::optional<QString>& value)
{
    publishField(this, m_state.activeChatProjectPath, value, &AgentEngine::activeChatProjectPathChanged);
}

void AgentEngine::setChatScrollTick(qint64 value)
{
    publishField(this, m_state.chatScrollTick, value, &AgentEngine::chatScrollTickChanged);
}

