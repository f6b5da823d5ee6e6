#include "services/engine/AgentEngine.h"

#include "platform/Clock.h"
#include "platform/Text.h"
#include "services/chat/ChatSessionStore.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/StudioPreferences.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/jobs/AgentTaskManager.h"
#include "services/jobs/AgentWorkStatus.h"
#include "services/routing/ModelRegistry.h"
#include "services/understanding/LocalIntentRouter.h"
#include "services/understanding/MissionIntentRouter.h"
#include "services/understanding/PromptIntentRouter.h"

#include <QPointer>
#include <chrono>

// The live panel of one foreground request, from the moment it starts until it ends: the
// task row, the announced approach and the heartbeat that keeps the status fresh while
// nothing else reports.

namespace {

constexpr qsizetype kThinkingTaskRows = 48;
constexpr qsizetype kThinkingInvestigationLength = 80;
constexpr qsizetype kThinkingFinalAnswerLength = 2500;
constexpr qint64 kThinkingQuietMs = 2000;

const QString& thinkingAttachmentPrompt()
{
    static const QString prompt = QStringLiteral("fix attached screenshots");
    return prompt;
}

QString thinkingKindName(PromptIntentRouter::Kind kind)
{
    using Kind = PromptIntentRouter::Kind;
    switch (kind) {
    case Kind::question: return QStringLiteral("question");
    case Kind::greeting: return QStringLiteral("greeting");
    case Kind::action: return QStringLiteral("action");
    case Kind::imageCreate: return QStringLiteral("imageCreate");
    case Kind::planRequest: return QStringLiteral("planRequest");
    case Kind::metaBlueprint: return QStringLiteral("metaBlueprint");
    case Kind::discover: break;
    }
    return QStringLiteral("discover");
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
        return QStringLiteral("Plan tools, then execute on your Mac");
    case Kind::imageCreate:
        return QStringLiteral("Generate image via SD WebUI");
    case Kind::metaBlueprint:
    case Kind::discover:
        break;
    }
    return QStringLiteral("Explain approach before running tools");
}

// The heartbeat phrases, taken in turn while nothing more specific is known.
const QString& thinkingHeartbeatPhrase(qint64 tick)
{
    static const QStringList phrases{QStringLiteral("Planning next moves…"), QStringLiteral("Exploring project files…"),
                                     QStringLiteral("Coordinating next step…"), QStringLiteral("Still working…")};
    return phrases.at(int(tick % phrases.size()));
}

} // namespace

void AgentEngine::beginThinking(const QString& prompt, const QList<ChatAttachment>& attachments,
                                const std::optional<QString>& projectRoot)
{
    const QString trimmed = Text::trimmed(prompt);
    const QString jobPrompt = trimmed.isEmpty() ? thinkingAttachmentPrompt() : trimmed;
    // Routing keeps the prompt as typed, so a prompt of spaces is classified as such.
    const QString routingPrompt = prompt.isEmpty() ? thinkingAttachmentPrompt() : prompt;

    QString root;
    if (projectRoot && !projectRoot->isEmpty())
        root = *projectRoot;
    else if (const std::optional<QString> chatRoot = chatProjectRoot(std::nullopt); chatRoot && !chatRoot->isEmpty())
        root = *chatRoot;
    else
        root = DuziveInstallLayout::projectsRoot();
    root = WorkspaceBoundaryGuard::normalizeWorkspacePath(root);

    const QDateTime now = Clock::shared().now();
    setThinkingStartedAt(now);
    clearTraceSession();
    startThoughtHeaderTimer();

    setThinkingLines({});
    setThinkingExpanded(true);
    m_state.streamingChatID.reset();
    m_state.modelReasoningBuffer.clear();
    m_state.modelReasoningLength = 0;
    m_state.lastReasoningThoughtAt = 0;
    m_state.fulfilledOnComplete.clear();
    const QUuid taskID = QUuid::createUuid();
    m_state.foregroundTaskID = taskID;
    setCompactLiveStatus(QStringLiteral("Starting up…"));
    setLiveActiveModelName(m_state.registry ? m_state.registry->activeProfile().name
                                            : QStringLiteral("Dirodovo 2.5 Zuvo"));
    m_state.xcodeBuildAttempt = 0;
    m_state.lastBuildError.reset();

    const ParsedUserJob job = ParsedUserJob::parse(jobPrompt, root);
    setLiveTaskTitle(job.workerDisplayTitle());
    m_state.lastLiveActivityAt = now;

    AgentTaskManager::ManagedTask row;
    row.id = taskID;
    for (qsizetype i = m_state.messages.size() - 1; i >= 0; --i) {
        if (m_state.messages[i].role == ChatMessageRole::user) {
            row.messageID = m_state.messages[i].id;
            break;
        }
    }
    row.jobID = taskID;
    row.title = job.workerDisplayTitle();
    row.modelName = m_state.liveActiveModelName;
    row.subStatus = job.initialWorkerSubStatus();
    row.status = DerozuTaskRunStatus::running;
    row.isForeground = true;
    row.thinkingStartedAt = now;
    row.thinkingExpanded = true;
    row.prompt = trimmed;
    row.context = chatProjectContextBlock();
    row.projectRoot = root;
    row.profileID = m_state.registry ? m_state.registry->activeProfile().id : QUuid::createUuid();
    row.mode = m_state.lastRunMode;
    // Parsing is pure: the job read above is the one the row would read again.
    row.parsedJob = job;
    QList<AgentTaskManager::ManagedTask> rows = m_taskManager->tasks();
    rows.prepend(row);
    if (rows.size() > kThinkingTaskRows)
        rows.resize(kThinkingTaskRows);
    m_taskManager->setTasks(std::move(rows));
    m_taskManager->startHeartbeat(taskID);

    syncWorkingTasksFromManager();
    startLiveHeartbeat();

    m_state.activeParsedJob = job;
    setLiveActivityFeed({});
    m_state.lastHeartbeatFeedID.reset();
    appendLiveFeed(LiveActivityFeedKind::controller, QStringLiteral("Controller Agent"),
                   QStringLiteral("Decomposing task into DAG workers…"));
    appendLiveFeed(LiveActivityFeedKind::controller, job.workerDisplayTitle(), job.initialWorkerSubStatus());
    if (m_workspaceActions)
        m_workspaceActions->showTerminal();
    touchLiveActivity(job.initialWorkerSubStatus(), job.workerDisplayTitle());

    using Action = ParsedUserJob::PrimaryAction;
    if (trimmed.isEmpty() && !attachments.isEmpty()) {
        appendThought(QStringLiteral("User attached %1 file(s) with no text — inferring task from screenshots and paths.")
                          .arg(attachments.size()),
                      AgentThoughtPhase::situation);
        appendChatProgress(QStringLiteral("📎 Photo-only task — reading attachments with local vision (OCR)…"));
    } else if (job.primaryAction == Action::addFeature || job.primaryAction == Action::fix
               || !job.onComplete.isEmpty()) {
        setLiveTaskTitle(job.workerDisplayTitle());
        emitDerozuBrainPlan(job);
    } else {
        appendThought(QStringLiteral("User situation: ") + trimmed, AgentThoughtPhase::situation);
    }

    const PromptIntentRouter::Kind kind = PromptIntentRouter::classify(routingPrompt);
    const QString kindName = thinkingKindName(kind);
    emitInvestigation(QStringLiteral("Investigating: ")
                      + Text::prefix(trimmed.isEmpty() ? QStringLiteral("attached files") : trimmed,
                                     kThinkingInvestigationLength));
    appendThought(QStringLiteral("Classified intent as ") + kindName
                      + QStringLiteral(" — planning approach before tools run"),
                  AgentThoughtPhase::route);
    emitNextStep(thinkingNextStep(kind, trimmed.toLower()));
    if (kind == PromptIntentRouter::Kind::metaBlueprint) {
        appendThought(QStringLiteral("Meta blueprint — will explain workflow before any tools"),
                      AgentThoughtPhase::route);
    } else if (MissionIntentRouter::shouldBlueprintBeforeExecute(routingPrompt, m_state.lastRunMode,
                                                                StudioPreferences::shared().agentChatMode())) {
        appendThought(QStringLiteral("Large task — the blueprint planner maps it out before execution"),
                      AgentThoughtPhase::route);
    }
    pushThinking(QStringLiteral("Classified as ") + kindName + QStringLiteral(" — planning approach"),
                 AgentThinkingLineKind::thought);
}

void AgentEngine::emitDerozuBrainPlan(const ParsedUserJob& job)
{
    appendThought(QStringLiteral("SITUATION: ") + job.situationText(), AgentThoughtPhase::situation);
    if (ParsedUserJob::normalizePrompt(job.rawPrompt) != Text::trimmed(job.rawPrompt))
        appendThought(QStringLiteral("Corrected intent: ") + job.cleanedFeatureDescription(),
                      AgentThoughtPhase::understanding);
    appendThought(QStringLiteral("UNDERSTANDING:\n") + job.understandingText(), AgentThoughtPhase::understanding);
    const QStringList steps = job.planSteps();
    const int total = int(steps.size());
    appendThought(QStringLiteral("PLAN (%1 steps):").arg(total), AgentThoughtPhase::plan);
    for (int i = 0; i < total; ++i)
        appendThought(QString::number(i + 1) + QStringLiteral(". ") + steps.at(i), AgentThoughtPhase::plan, i + 1,
                      total);
    touchLiveActivity(job.initialWorkerSubStatus(), job.workerDisplayTitle());
    const QString description = job.cleanedFeatureDescription();
    pushThinking(QStringLiteral("Plan: ") + (description.isEmpty() ? job.workerActionSummary() : description),
                 AgentThinkingLineKind::planning);
}

void AgentEngine::startLiveHeartbeat()
{
    m_state.heartbeatTask.reset();
    m_state.heartbeatTick = 0;
    QPointer<AgentEngine> self(this);
    m_state.heartbeatTask = Clock::shared().repeating(std::chrono::seconds(3), this, [self] {
        if (!self)
            return;
        if (!self->m_state.isRunning) {
            self->m_state.heartbeatTask.reset();
            return;
        }
        const QDateTime now = Clock::shared().now();
        const QDateTime last = self->m_state.lastLiveActivityAt.value_or(self->m_state.thinkingStartedAt.value_or(now));
        if (last.msecsTo(now) >= kThinkingQuietMs)
            self->pushHeartbeatStatus();
    });
}

void AgentEngine::pushHeartbeatStatus()
{
    ++m_state.heartbeatTick;
    QString status = thinkingHeartbeatPhrase(m_state.heartbeatTick);
    const std::optional<ParsedUserJob>& job = m_state.activeParsedJob;
    const std::optional<QString> projectTitle =
        job ? std::optional<QString>(job->workerProjectTitle()) : std::nullopt;
    const QString& phase = m_state.jobProgress.phase;
    using Action = ParsedUserJob::PrimaryAction;
    if (!phase.isEmpty() && phase != QLatin1String("Complete") && phase != QLatin1String("Failed")) {
        status = AgentWorkStatus::subStatus(phase, m_state.jobProgress.detail, projectTitle,
                                            int(m_state.xcodeBuildAttempt));
    } else if (job) {
        switch (job->primaryAction) {
        case Action::addFeature:
        case Action::fix:
            status = job->initialWorkerSubStatus();
            break;
        case Action::build:
            status = QStringLiteral("Building ") + *projectTitle + QStringLiteral(" in Xcode");
            break;
        case Action::scaffold:
            status = QStringLiteral("Scaffolding ") + *projectTitle;
            break;
        default:
            break;
        }
    }
    touchLiveActivity(status, projectTitle);
    appendLiveFeed(LiveActivityFeedKind::heartbeat, status, projectTitle.value_or(QString()));
}

void AgentEngine::finishThinking(const std::optional<QString>& result, bool failed)
{
    m_state.heartbeatTask.reset();
    if (m_state.foregroundTaskID)
        m_taskManager->markDone(*m_state.foregroundTaskID, failed);
    setCompactLiveStatus(failed ? QStringLiteral("Incomplete — see chat") : QStringLiteral("Complete"));
    pushThinking(QStringLiteral("Done"), AgentThinkingLineKind::done);
    finalizeStreamingChat(failed ? std::nullopt : result);

    QString closing;
    if (result && !result->isEmpty())
        closing = QStringLiteral("Final answer (posted to chat):\n") + Text::prefix(*result, kThinkingFinalAnswerLength);
    else if (failed)
        closing = QStringLiteral("One step did not finish — you can retry or try another model. Details are in chat.");
    else
        closing = QStringLiteral("Task finished — ready for next prompt");
    appendThought(closing, AgentThoughtPhase::done);

    m_state.foregroundTaskID.reset();
    syncWorkingTasksFromManager();
    // Other agent tasks still running keep the clock and the strip alive.
    if (m_taskManager->runningCount() < 1) {
        setThinkingStartedAt(std::nullopt);
        m_state.thoughtHeaderTask.reset();
        m_state.lastLiveActivityAt.reset();
        setWorkingTasks({});
    }
    setWorkerTabTasks(m_taskManager->workerTabTasks());

    persistCurrentSession(m_sessions.lastSessionProjectPath());
    sessionStore().loadIndex();
    if (m_hostServices)
        m_hostServices->schedulePush();
}
