#include "services/engine/runs/ThinkingPanel.h"

#include "services/engine/runs/RunParts.h"
#include "services/engine/runs/ForegroundRunner.h"
#include "services/engine/runs/RunBuildState.h"
#include "services/engine/runs/RunFlows.h"
#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/ChatPanelActions.h"
#include "services/engine/live/LiveHeartbeat.h"
#include "services/engine/common/EngineHostServices.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/live/ProgressReporter.h"
#include "services/engine/live/ReasoningStream.h"
#include "services/engine/sessions/ChatSessionController.h"
#include "services/engine/live/ReasoningTrace.h"
#include "services/engine/common/EngineWorkspaceActions.h"

#include "platform/Clock.h"
#include "platform/Text.h"
#include "services/chat/ChatSessionStore.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/PlatformWords.h"
#include "services/foundation/StudioPreferences.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/engine/live/TaskLiveLines.h"
#include "services/jobs/AgentTaskManager.h"
#include "services/routing/ModelRegistry.h"
#include "services/understanding/LocalIntentRouter.h"
#include "services/understanding/MissionIntentRouter.h"
#include "services/understanding/PromptIntentRouter.h"
#include "services/understanding/RequestReading.h"

// The live panel of one foreground request, from the moment it starts until it ends: the
// task row, the announced approach and the heartbeat that keeps the status fresh while
// nothing else reports.

namespace {

constexpr qsizetype kThinkingInvestigationLength = 80;
constexpr qsizetype kThinkingFinalAnswerLength = 2500;

const QString& thinkingAttachmentPrompt()
{
    static const QString prompt = QStringLiteral("fix attached screenshots");
    return prompt;
}

QString thinkingNextStep(PromptIntentRouter::Kind kind, const QString& lowerPrompt)
{
    using Kind = PromptIntentRouter::Kind;
    if (LocalIntentRouter::looksLikeProjectReadinessQuestion(lowerPrompt))
        return QStringLiteral("Check project on disk, then reply or open Xcode if ready");
    switch (kind) {
    case Kind::question:
    case Kind::greeting:
        return QStringLiteral("Answer instantly — no tools unless user asks for an action");
    case Kind::action:
    case Kind::planRequest:
        return QStringLiteral("Plan tools, then execute ") + PlatformWords::onThisMachine();
    case Kind::imageCreate:
        return QStringLiteral("Generate image via SD WebUI");
    case Kind::metaBlueprint:
    case Kind::discover:
        break;
    }
    return QStringLiteral("Explain approach before running tools");
}

// The normalized workspace of a new request: the given root, else the chat's project,
// else the projects folder.
QString thinkingWorkspaceRoot(const RunParts& parts, const std::optional<QString>& projectRoot)
{
    QString root;
    if (projectRoot && !projectRoot->isEmpty())
        root = *projectRoot;
    else if (const std::optional<QString> chatRoot = parts.sessions.projectLock().chatProjectRoot(std::nullopt); chatRoot && !chatRoot->isEmpty())
        root = *chatRoot;
    else
        root = DuziveInstallLayout::projectsRoot();
    return WorkspaceBoundaryGuard::normalizeWorkspacePath(root);
}

// What the foreground request's task row is made of.
struct ThinkingTaskRow {
    QUuid taskID;
    const ParsedUserJob& job;
    const QString& prompt;
    const QString& root;
    const QDateTime& startedAt;
    AgentMode mode;
};

// Puts the foreground request's task row first in the (capped) task list, tied to the
// last user message, and starts its heartbeat.
void addThinkingTaskRow(const RunParts& parts, const ThinkingTaskRow& request)
{
    const ParsedUserJob& job = request.job;
    AgentTaskManager::ManagedTask row;
    row.id = request.taskID;
    for (qsizetype i = parts.live.messages().size() - 1; i >= 0; --i) {
        if (parts.live.messages()[i].role == ChatMessageRole::user) {
            row.messageID = parts.live.messages()[i].id;
            break;
        }
    }
    row.jobID = request.taskID;
    row.title = job.workerDisplayTitle();
    row.modelName = parts.live.liveActiveModelName();
    row.subStatus = job.initialWorkerSubStatus();
    row.status = DerozuTaskRunStatus::running;
    row.isForeground = true;
    row.thinkingStartedAt = request.startedAt;
    row.thinkingExpanded = true;
    row.prompt = request.prompt;
    row.context = parts.sessions.projectLock().chatProjectContextBlock();
    row.projectRoot = request.root;
    row.profileID = parts.registry() ? parts.registry()->activeProfile().id : QUuid::createUuid();
    row.mode = request.mode;
    // Parsing is pure: the job read above is the one the row would read again.
    row.parsedJob = job;
    parts.taskManager.registerTask(std::move(row));
}

// Classifies the request and announces the approach in the trace, the thoughts and the
// thinking panel, naming the blueprint planner for a large task.
void announceThinkingApproach(const RunParts& parts, const QString& trimmed, const RequestReading& routing,
                              AgentMode mode)
{
    const QString& routingPrompt = routing.prompt;
    const PromptIntentRouter::Kind kind = routing.promptKind;
    const QString kindName = PromptIntentRouter::toRaw(kind);
    parts.trace.emitInvestigation(QStringLiteral("Investigating: ")
                               + Text::prefix(trimmed.isEmpty() ? QStringLiteral("attached files") : trimmed,
                                              kThinkingInvestigationLength));
    parts.activity.appendThought(QStringLiteral("Classified intent as ") + kindName
                      + QStringLiteral(" — planning approach before tools run"),
                              AgentThoughtPhase::route);
    parts.trace.emitNextStep(thinkingNextStep(kind, trimmed.toLower()));
    if (kind == PromptIntentRouter::Kind::metaBlueprint) {
        parts.activity.appendThought(QStringLiteral("Meta blueprint — will explain workflow before any tools"),
                                  AgentThoughtPhase::route);
    } else if (MissionIntentRouter::shouldBlueprintBeforeExecute(routingPrompt, mode,
                                                                StudioPreferences::shared().agentChatMode())) {
        parts.activity.appendThought(QStringLiteral("Large task — the blueprint planner maps it out before execution"),
                                  AgentThoughtPhase::route);
    }
    parts.activity.pushThinking(QStringLiteral("Classified as ") + kindName + QStringLiteral(" — planning approach"),
                             AgentThinkingLineKind::thought);
}

} // namespace

void ThinkingPanel::beginThinking(const QString& prompt, const QList<ChatAttachment>& attachments,
                                const std::optional<QString>& projectRoot, const RequestReading* reading)
{
    const QString trimmed = Text::trimmed(prompt);
    const QString jobPrompt = trimmed.isEmpty() ? thinkingAttachmentPrompt() : trimmed;
    // Routing keeps the prompt as typed, so a prompt of spaces is classified as such.
    const QString routingPrompt = prompt.isEmpty() ? thinkingAttachmentPrompt() : prompt;

    const QString root = thinkingWorkspaceRoot(m_parts, projectRoot);

    const QDateTime now = Clock::shared().now();
    m_parts.activity.setThinkingStartedAt(now);
    m_parts.trace.clearTraceSession();
    m_parts.trace.startThoughtHeaderTimer();

    m_parts.activity.setThinkingLines({});
    m_parts.chatPanel.expandThinking(true);
    m_parts.reasoningStream.reset();
    m_siblings.build.clearFulfilledOnComplete();
    const QUuid taskID = QUuid::createUuid();
    m_siblings.foreground.openTaskRow(taskID);
    m_parts.activity.setCompactLiveStatus(QStringLiteral("Starting up…"));
    m_parts.progress.setLiveActiveModelName(m_parts.registry() ? m_parts.registry()->activeProfile().name
                                            : QStringLiteral("Dirodovo 2.5 Zuvo"));
    m_siblings.build.recordXcodeBuildAttempt(0);
    m_siblings.build.recordBuildError(std::nullopt);

    const RequestReading routing = RequestReading::of(routingPrompt, root, reading);
    const ParsedUserJob job = RequestReading::of(jobPrompt, root, &routing).job;
    m_parts.activity.setLiveTaskTitle(job.workerDisplayTitle());
    m_parts.activity.setLastLiveActivityAt(now);

    addThinkingTaskRow(m_parts, ThinkingTaskRow{taskID, job, trimmed, root, now, m_siblings.flows.lastRunMode()});

    m_parts.activity.syncWorkingTasks();
    m_parts.heartbeat.start();

    m_siblings.foreground.setParsedJob(job);
    m_parts.activity.clearLiveFeed();
    m_parts.activity.appendLiveFeed(LiveActivityFeedKind::controller, QStringLiteral("Controller Agent"),
                   QStringLiteral("Decomposing task into DAG workers…"));
    m_parts.activity.appendLiveFeed(LiveActivityFeedKind::controller, job.workerDisplayTitle(), job.initialWorkerSubStatus());
    if (m_parts.workspaceActions)
        m_parts.workspaceActions->showTerminal();
    m_parts.activity.touchLiveActivity(job.initialWorkerSubStatus(), job.workerDisplayTitle());

    using Action = ParsedUserJob::PrimaryAction;
    if (trimmed.isEmpty() && !attachments.isEmpty()) {
        m_parts.activity.appendThought(QStringLiteral("User attached %1 file(s) with no text — inferring task from screenshots and paths.")
                          .arg(attachments.size()),
                                  AgentThoughtPhase::situation);
        m_parts.activity.appendChatProgress(QStringLiteral("📎 Photo-only task — reading attachments with local vision (OCR)…"));
    } else if (job.primaryAction == Action::addFeature || job.primaryAction == Action::fix
               || !job.onComplete.isEmpty()) {
        m_parts.activity.setLiveTaskTitle(job.workerDisplayTitle());
        emitDerozuBrainPlan(job);
    } else {
        m_parts.activity.appendThought(QStringLiteral("User situation: ") + trimmed, AgentThoughtPhase::situation);
    }

    announceThinkingApproach(m_parts, trimmed, routing, m_siblings.flows.lastRunMode());
}

void ThinkingPanel::emitDerozuBrainPlan(const ParsedUserJob& job)
{
    for (const TaskLiveLines::PlanThought& thought : TaskLiveLines::brainPlanThoughts(job))
        m_parts.activity.appendThought(thought.text, thought.phase, thought.step, thought.stepTotal);
    m_parts.activity.touchLiveActivity(job.initialWorkerSubStatus(), job.workerDisplayTitle());
    m_parts.activity.pushThinking(TaskLiveLines::brainPlanClosingLine(job), AgentThinkingLineKind::planning);
}

void ThinkingPanel::finishThinking(const std::optional<QString>& result, bool failed, bool stopped)
{
    m_parts.heartbeat.stop();
    if (const std::optional<QUuid> row = m_siblings.foreground.taskID())
        stopped ? m_parts.taskManager.stop(*row) : m_parts.taskManager.markDone(*row, failed);
    m_parts.activity.setCompactLiveStatus(stopped  ? QStringLiteral("Stopped")
                                          : failed ? QStringLiteral("Incomplete — see chat")
                                                   : QStringLiteral("Complete"));
    m_parts.activity.pushThinking(stopped ? QStringLiteral("Stopped") : QStringLiteral("Done"),
                                  AgentThinkingLineKind::done);
    m_parts.reasoningStream.finalizeStreamingChat(failed ? std::nullopt : result);

    QString closing;
    if (result && !result->isEmpty())
        closing = QStringLiteral("Final answer (posted to chat):\n") + Text::prefix(*result, kThinkingFinalAnswerLength);
    else if (stopped)
        closing = QStringLiteral("Stopped — ready for next prompt");
    else if (failed)
        closing = QStringLiteral("One step did not finish — you can retry or try another model. Details are in chat.");
    else
        closing = QStringLiteral("Task finished — ready for next prompt");
    m_parts.activity.appendThought(closing, AgentThoughtPhase::done);

    m_siblings.foreground.closeTaskRow();
    m_parts.activity.syncWorkingTasks();
    // Other agent tasks still running keep the clock alive.
    if (m_parts.taskManager.runningCount() < 1) {
        m_parts.activity.setThinkingStartedAt(std::nullopt);
        m_parts.trace.stopThoughtHeaderTimer();
        m_parts.activity.setLastLiveActivityAt(std::nullopt);
    }

    m_parts.sessions.persistCurrentSession(m_parts.sessions.lastSessionProjectPath());
    m_parts.sessions.sessionStore().loadIndex();
    if (m_parts.hostServices)
        m_parts.hostServices->schedulePush();
}
