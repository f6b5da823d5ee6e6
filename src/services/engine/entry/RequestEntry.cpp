// The request entry: the ordered checks that may answer a request without a model. The
// first check that answers ends the call; a request that passes every check goes to the
// run preparation.

#include "services/engine/entry/RequestEntry.h"

#include "platform/CancelToken.h"
#include "platform/RunBlocking.h"
#include "platform/Text.h"
#include "services/ai/GPUIdleCoordinator.h"
#include "services/engine/common/EngineWorkspaceActions.h"
#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/ChatPanelActions.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/live/RunStatusLine.h"
#include "services/engine/sessions/ChatSessionController.h"
#include "services/engine/entry/EntryRequest.h"
#include "services/engine/entry/ProjectNaming.h"
#include "services/engine/entry/RequestModeRules.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/PlatformWords.h"
#include "services/foundation/StudioPreferences.h"
#include "services/jobs/CrashResumeRouter.h"
#include "services/projects/ChatDirectory.h"
#include "services/projects/ProjectRegistry.h"
#include "services/resources/MemoryStabilityService.h"
#include "services/resources/RemoteOffloadService.h"
#include "services/resources/ResourceStabilityMonitor.h"
#include "services/resources/ResourceThrottleMonitor.h"
#include "services/routing/ModelRegistry.h"
#include "services/understanding/IntentRouteLog.h"
#include "services/understanding/LocalIntentRouter.h"
#include "services/understanding/ProjectTaskResolver.h"
#include "services/understanding/UserInputCorrector.h"
#include "services/engine/loop/ToolLiveStatus.h"
#include "services/engine/runs/RunFlows.h"
#include "services/engine/runs/RunWatchdogs.h"
#include "services/engine/runs/TodoQueueDriver.h"
#include "services/jobs/UserTaskQueue.h"

#include <array>

namespace {

constexpr qsizetype kResumePreviewLength = 220;

// A task that arrived from the server never deletes anything: only the user at this
// machine can ask for that.
bool entryMayDelete(const EntryRequest& request)
{
    return !request.attached() && request.origin != RequestOrigin::remoteTask;
}

// The relief plan for the memory pressure the monitor saw last, when it waits for the
// user's answer; none otherwise.
std::optional<MemoryStabilityService::ReliefPlan> entryReliefAwaitingAnswer()
{
    const ResourceStabilityMonitor::Snapshot& latest = ResourceStabilityMonitor::shared().latest();
    std::optional<MemoryStabilityService::ReliefPlan> plan
        = MemoryStabilityService::planForLocalPressure(latest.memoryUsedRatio, latest.pressure);
    if (plan && !plan->needsConfirmation)
        plan.reset();
    return plan;
}

// The swap step runs a script on the remote host over SSH, so it runs on the work pool;
// its answer joins the chat when it returns and only then is the request done.
QCoro::Task<void> entryApplySwap(QObject* context, ChatSessionController* sessions, TodoQueueDriver* todos, QString host)
{
    auto applySwap = [host](const CancelToken& cancel) {
        return MemoryStabilityService::applyLinuxSwapIfConfirmed(host, QString(), std::nullopt, std::nullopt, &cancel);
    };
    const tl::expected<QString, QString> answer = co_await runBlocking(context, std::move(applySwap));
    if (answer)
        sessions->appendAppMessage(*answer);
    else
        sessions->appendAppFailure(answer.error());
    todos->finishUserTaskQueueIfSendReturnedSync();
}

// Moves the chat to a project: the chat itself, the workspace, the lock and the
// repositories list, the workspace steps only when the engine has workspace actions.
void entryMoveChatTo(ChatProjectLock& lock, EngineWorkspaceActions* actions, const QString& path, const QString& text)
{
    lock.switchChatToProject(path, text, false, true);
    if (actions)
        actions->alignWorkspaceToChat(path);
    lock.syncActiveProjectPath(path);
    if (actions)
        actions->showRepositories();
}

} // namespace

RequestEntry::RequestEntry(const Siblings& siblings)
    : m_parts(siblings)
    , m_naming(siblings.live, siblings.activity, siblings.statusLine, siblings.sessions, siblings.runs,
               siblings.workspaceActions, siblings.context)
    , m_readiness(siblings.activity, siblings.trace, siblings.statusLine, siblings.sessions, siblings.runs,
                  siblings.postBuild, siblings.workspaceActions, siblings.hostServices)
    , m_instantReply(siblings.live, siblings.activity, siblings.trace, siblings.statusLine, siblings.sessions,
                     siblings.runs, siblings.watchdogs)
    , m_preparation(siblings.live, siblings.activity, siblings.sessions, siblings.runs, siblings.watchdogs,
                    siblings.todos, m_instantReply, siblings.registry, siblings.context)
{
    // A new project is written on the pool; the request ends when it is there.
    m_naming.setFinishedHandler([this](const QString& result) { concludeNaming(result); });
}

void RequestEntry::send(const QString& prompt, const QString& context, const std::optional<QString>& projectRoot,
                        const std::optional<AgentMode>& mode, const std::optional<ModelProfile>& profile, bool queueJob,
                        RequestOrigin origin)
{
    // The checks in the order they are asked; the first that answers ends the request.
    static constexpr std::array<Check, 21> kChecks{{
        {"stale run and activity", &RequestEntry::releaseStaleRunAndRecordActivity},
        {"nothing to send", &RequestEntry::answerNothingToSend},
        {"end of a stop's word", &RequestEntry::endStoppedWord},
        {"stuck run and invalid lock", &RequestEntry::clearStuckRunAndInvalidLock},
        {"no models", &RequestEntry::answerWithoutModels},
        {"latest send", &RequestEntry::keepLatestSendAndTakeAttachments},
        {"typing correction", &RequestEntry::applyTypingCorrection},
        {"delete one project", &RequestEntry::answerDeleteProject},
        {"delete several projects", &RequestEntry::answerDeleteProjects},
        {"list projects", &RequestEntry::answerListProjects},
        {"confirm swap", &RequestEntry::answerSwapConfirmation},
        {"confirm offload", &RequestEntry::answerOffloadConfirmation},
        {"memory question", &RequestEntry::answerMemoryQuestion},
        {"switch project", &RequestEntry::answerSwitchProject},
        {"casual status question", &RequestEntry::answerCasualStatusQuestion},
        {"readiness question", &RequestEntry::answerReadinessQuestion},
        {"chat-only question", &RequestEntry::answerChatOnlyQuestion},
        {"task for another project", &RequestEntry::moveChatToCrossProject},
        {"resume after crash", &RequestEntry::answerResumeAfterCrash},
        {"project name reply", &RequestEntry::answerProjectNameReply},
        {"create project", &RequestEntry::answerCreateProject},
    }};

    // The checks, the preparation and its project block ask for the chat's folder; it is
    // worked out once for the request unless something on the way moves it.
    const ChatProjectLock::RequestScope chatFolderOnce(m_parts.sessions.projectLock());
    EntryRequest request;
    request.text = prompt.trimmed();
    request.context = context;
    request.projectRoot = projectRoot;
    request.mode = mode;
    request.profile = profile;
    request.queueJob = queueJob;
    request.origin = origin;
    for (const Check& check : kChecks) {
        if ((this->*check.answer)(request))
            return;
    }
    // Runs on, kept by the runs; it dispatches when ready.
    m_parts.runs.startTask(RunTaskKind::followUp, std::nullopt, nullptr,
                              m_preparation.prepareAndDispatch(std::move(request)));
}

void RequestEntry::finish()
{
    m_parts.todos.finishUserTaskQueueIfSendReturnedSync();
}

// ---- before the request is read ----

// A run left busy too long is released first; the request counts as activity.
bool RequestEntry::releaseStaleRunAndRecordActivity(EntryRequest&)
{
    m_parts.watchdogs.releaseStaleAgentRunIfNeeded();
    GPUIdleCoordinator::shared().recordActivity(QStringLiteral("user request"));
    ResourceThrottleMonitor::shared();
    GPUIdleCoordinator::shared().recordActivity(QStringLiteral("request entry"));
    return false;
}

// Nothing typed and nothing attached changes nothing at all.
bool RequestEntry::answerNothingToSend(EntryRequest& request)
{
    return request.text.isEmpty() && m_parts.live.pendingAttachments().isEmpty();
}

// What Stop said lasts until the user's next request: this one.
bool RequestEntry::endStoppedWord(EntryRequest&)
{
    m_parts.statusLine.clear(StatusSource::stop);
    return false;
}

// A run stuck past its time-out, and a lock on a folder that is no project.
bool RequestEntry::clearStuckRunAndInvalidLock(EntryRequest&)
{
    m_parts.watchdogs.clearStuckForegroundRunIfNeeded();
    m_parts.watchdogs.recoverInvalidActiveProjectIfNeeded(false);
    return false;
}

// Without models nothing can run; the composer keeps its attachments.
bool RequestEntry::answerWithoutModels(EntryRequest&)
{
    if (m_parts.registry())
        return false;
    m_parts.sessions.appendAppMessage(QStringLiteral("Error: restart the app"), ChatFailureKind::quiet);
    m_parts.todos.failActiveUserTaskSubmission(QStringLiteral("DUZIVE models are not loaded — restart the app."));
    return true;
}

// The latest send, kept for the to-do queue; the composer's attachments join the request.
bool RequestEntry::keepLatestSendAndTakeAttachments(EntryRequest& request)
{
    const ModelRegistry& registry = *m_parts.registry();
    std::optional<QString> root = request.projectRoot;
    if (!root)
        root = m_parts.sessions.projectLock().chatProjectRoot(std::nullopt);
    if (!root)
        root = DuziveInstallLayout::projectsRoot();
    m_parts.todos.rememberLastSend(request.context, root, request.mode.value_or(registry.agentMode()),
                                     request.profile ? *request.profile : registry.activeProfile());
    request.attachments = m_parts.live.pendingAttachments();
    m_parts.chatPanel.stageAttachments({});
    return false;
}

// The typing correction, confirmed in the chat; a text corrected to nothing with nothing
// attached ends the request.
bool RequestEntry::applyTypingCorrection(EntryRequest& request)
{
    const UserInputCorrector::Result corrected = UserInputCorrector::process(request.text);
    request.text = corrected.corrected;
    request.lower = request.text.toLower();
    if (corrected.confirmation)
        m_parts.sessions.appendAppMessage(
            QStringLiteral("💡 ") + *corrected.confirmation);
    if (request.text.isEmpty() && !request.attached()) {
        finish();
        return true;
    }
    return false;
}

// ---- project commands ----

bool RequestEntry::answerDeleteProject(EntryRequest& request)
{
    if (!entryMayDelete(request))
        return false;
    const auto intent = ProjectTaskResolver::deleteIntent(request.text);
    if (!intent)
        return false;
    m_parts.sessions.appendChatMessage(ChatMessageRole::user, request.text);
    const ToolResult deleted = ProjectRegistry::shared().deleteFromDisk(intent->path, false);
    const QString& result = deleted.text;
    if (!deleted.ok) {
        m_parts.sessions.appendAppFailure(
            QStringLiteral("❌ **") + intent->displayName
                + QStringLiteral("** was not deleted.\n\n") + result);
        m_parts.activity.logActivity(QStringLiteral("xmark.circle.fill"), QStringLiteral("Project not deleted"),
                                        intent->displayName);
        m_parts.statusLine.post(StatusSource::request, QStringLiteral("Not deleted: ") + intent->displayName, StatusKind::failed);
    } else {
        m_parts.sessions.appendAppMessage(
            QStringLiteral("🗑 **Deleted ") + intent->displayName
                + QStringLiteral("** from disk and project list.\n\n") + result);
        m_parts.activity.logActivity(QStringLiteral("trash"), QStringLiteral("Project deleted"),
                                        intent->displayName);
        m_parts.statusLine.post(StatusSource::request, QStringLiteral("Deleted ") + intent->displayName, StatusKind::done);
    }
    finish();
    return true;
}

bool RequestEntry::answerDeleteProjects(EntryRequest& request)
{
    if (!entryMayDelete(request))
        return false;
    const QList<ProjectTaskResolver::DeleteIntent> intents = ProjectTaskResolver::multiDeleteIntents(request.text);
    if (intents.isEmpty())
        return false;
    m_parts.sessions.appendChatMessage(ChatMessageRole::user, request.text);
    QStringList lines;
    qsizetype failed = 0;
    for (const ProjectTaskResolver::DeleteIntent& intent : intents) {
        const ToolResult deleted = ProjectRegistry::shared().deleteFromDisk(intent.path, false);
        const QString& result = deleted.text;
        if (!deleted.ok) {
            ++failed;
            lines.append(QStringLiteral("❌ **") + intent.displayName + QStringLiteral("** (not deleted): ") + result);
        } else {
            lines.append(QStringLiteral("🗑 **") + intent.displayName + QStringLiteral("**: ") + result);
        }
    }
    const QString report = lines.join(QStringLiteral("\n\n"));
    if (failed > 0)
        m_parts.sessions.appendAppFailure(report);
    else
        m_parts.sessions.appendAppMessage(report);
    const QString count = QString::number(intents.size()) + QStringLiteral(" projects");
    m_parts.activity.logActivity(QStringLiteral("trash"), QStringLiteral("Multi delete"), count);
    if (failed == 0)
        m_parts.statusLine.post(StatusSource::request, QStringLiteral("Deleted ") + count, StatusKind::done);
    else
        m_parts.statusLine.post(StatusSource::request,
                                QStringLiteral("Deleted ") + QString::number(intents.size() - failed)
                                    + QStringLiteral(" of ") + count + QStringLiteral(" — ") + QString::number(failed)
                                    + QStringLiteral(" not deleted"), StatusKind::failed);
    finish();
    return true;
}

bool RequestEntry::answerListProjects(EntryRequest& request)
{
    if (request.attached() || !ProjectTaskResolver::looksLikeListProjects(request.lower))
        return false;
    m_parts.sessions.appendChatMessage(ChatMessageRole::user, request.text);
    if (EngineWorkspaceActions* actions = m_parts.workspaceActions)
        actions->showRepositories();
    m_parts.sessions.appendAppMessage(ProjectTaskResolver::formatRepositoryList());
    m_parts.activity.logActivity(QStringLiteral("folder"), QStringLiteral("Repositories"),
                                    QString::number(ChatDirectory::registered()->repositoryGroups().size())
                                        + QStringLiteral(" repos"));
    m_parts.statusLine.post(StatusSource::request, QStringLiteral("Repositories"), StatusKind::done);
    finish();
    return true;
}

// ---- answers to the memory relief plan ----
// A "yes" only confirms a plan that is waiting for it, and never when it came from
// another device.

bool RequestEntry::answerSwapConfirmation(EntryRequest& request)
{
    if (!entryReliefAwaitingAnswer() || request.origin == RequestOrigin::remoteTask
        || !request.lower.contains(QStringLiteral("yes swap")))
        return false;
    m_parts.sessions.appendChatMessage(ChatMessageRole::user, request.text);
    m_parts.statusLine.post(StatusSource::request, QStringLiteral("Memory relief"), StatusKind::progress);
    // Runs on, kept by the runs; it finishes when the swap returns.
    m_parts.runs.startTask(RunTaskKind::followUp, std::nullopt, nullptr,
                              entryApplySwap(&m_parts.context, &m_parts.sessions, &m_parts.todos, ResourceStabilityMonitor::shared().bestRemoteHost()));
    return true;
}

bool RequestEntry::answerOffloadConfirmation(EntryRequest& request)
{
    if (!entryReliefAwaitingAnswer() || request.origin == RequestOrigin::remoteTask
        || !request.lower.contains(QStringLiteral("yes offload")))
        return false;
    m_parts.sessions.appendChatMessage(ChatMessageRole::user, request.text);
    RemoteOffloadService::confirmUserOffload();
    const QString host = ResourceStabilityMonitor::shared().bestRemoteHost();
    m_parts.sessions.appendAppMessage(
        QStringLiteral("✅ Remote offload enabled — heavy builds and shell work will run on ") + host
            + QStringLiteral(" when local RAM is tight, so ") + PlatformWords::thisMachine()
            + QStringLiteral(" stays smooth; GPUs on the server handle AI when needed."));
    m_parts.toolStatus.appendRouteThought(RemoteOffloadService::banner(host));
    m_parts.statusLine.post(StatusSource::request, QStringLiteral("Offload enabled · ") + host, StatusKind::done);
    finish();
    return true;
}

bool RequestEntry::answerMemoryQuestion(EntryRequest& request)
{
    const std::optional<MemoryStabilityService::ReliefPlan> relief = entryReliefAwaitingAnswer();
    if (!relief || !request.lower.contains(QStringLiteral("memory")) || !request.lower.contains(QStringLiteral("high")))
        return false;
    m_parts.sessions.appendChatMessage(ChatMessageRole::user, request.text);
    m_parts.sessions.appendAppMessage(
        relief->confirmationPrompt.value_or(relief->calmStatus));
    finish();
    return true;
}

// ---- the chat's project and questions that need no model ----

bool RequestEntry::answerSwitchProject(EntryRequest& request)
{
    if (request.attached())
        return false;
    const auto intent = ProjectTaskResolver::switchIntent(request.text);
    if (!intent)
        return false;
    m_parts.sessions.appendChatMessage(ChatMessageRole::user, request.text);
    entryMoveChatTo(m_parts.sessions.projectLock(), m_parts.workspaceActions, intent->path, request.text);
    m_parts.statusLine.post(StatusSource::chat, QStringLiteral("Chat: ") + intent->displayName, StatusKind::waiting);
    finish();
    return true;
}

bool RequestEntry::answerCasualStatusQuestion(EntryRequest& request)
{
    if (request.attached() || !LocalIntentRouter::looksLikeCasualStatusQuestion(request.text))
        return false;
    m_instantReply.handleInstantChatReply(request.text);
    finish();
    return true;
}

bool RequestEntry::answerReadinessQuestion(EntryRequest& request)
{
    if (request.attached() || !LocalIntentRouter::looksLikeProjectReadinessQuestion(request.lower))
        return false;
    const std::optional<QString> root = m_parts.sessions.projectLock().chatProjectRoot(request.projectRoot);
    m_readiness.handleProjectReadinessQuestion(request.text, root ? root : request.projectRoot);
    finish();
    return true;
}

bool RequestEntry::answerChatOnlyQuestion(EntryRequest& request)
{
    if (request.attached() || !LocalIntentRouter::isInstantChatOnlyPublic(request.text))
        return false;
    m_instantReply.handleInstantChatReply(request.text);
    finish();
    return true;
}

// A task for another project moves the chat there first, then goes on.
bool RequestEntry::moveChatToCrossProject(EntryRequest& request)
{
    const std::optional<QString> sessionPath
        = m_parts.live.activeChatProjectPath() ? m_parts.live.activeChatProjectPath() : request.projectRoot;
    if (request.attached())
        return false;
    if (const auto other = ProjectTaskResolver::resolveCrossProject(request.text, sessionPath))
        entryMoveChatTo(m_parts.sessions.projectLock(), m_parts.workspaceActions, other->path, request.text);
    return false;
}

// Resumes the task saved before a crash: the busy run stops and the saved task runs in
// fast mode.
bool RequestEntry::answerResumeAfterCrash(EntryRequest& request)
{
    if (request.attached() || !CrashResumeRouter::isMetaResumePrompt(request.text))
        return false;
    m_parts.runs.stop();
    m_parts.watchdogs.cancelStaleBackgroundJobsForNewPrompt(request.text);
    const std::optional<QString> resumePath
        = m_parts.live.activeChatProjectPath() ? m_parts.live.activeChatProjectPath() : request.projectRoot;
    const auto task
        = CrashResumeRouter::resolve(m_parts.live.messages(), m_parts.live.lastUserPrompt(), resumePath);
    m_parts.sessions.appendChatMessage(ChatMessageRole::user, request.text);
    if (!task) {
        m_parts.sessions.appendAppMessage(
            QStringLiteral(
                "I don't have a saved task to resume yet.\n\nTell me what to do — for example:\n• \"Speed "
                "up moon animation 1000× in MoonFlightSimulator\"\n• \"Fix VoiceRecorderPro build errors\""));
        m_parts.statusLine.post(StatusSource::request, QStringLiteral("No saved task — describe what you want"), StatusKind::waiting);
        finish();
        return true;
    }
    QString preview = task->prompt;
    if (Text::length(preview) > kResumePreviewLength)
        preview = Text::prefix(preview, kResumePreviewLength) + QStringLiteral("…");
    m_parts.sessions.appendAppMessage(
        QStringLiteral("↩ **Resuming your last task** (saved before the crash):\n\n")
            + preview);
    if (task->projectPath) {
        if (EngineWorkspaceActions* actions = m_parts.workspaceActions)
            actions->alignWorkspaceToChat(*task->projectPath);
        m_parts.sessions.projectLock().syncActiveProjectPath(task->projectPath);
    }
    m_parts.activity.appendLiveFeed(LiveActivityFeedKind::status, QStringLiteral("Resuming last task"), preview);
    m_parts.statusLine.post(StatusSource::request, QStringLiteral("Resuming last task…"), StatusKind::progress);
    const ModelProfile runProfile = request.profile
        ? *request.profile
        : m_parts.registry()->profileForTask(task->prompt, StudioPreferences::shared().autoModelRoute(),
                                                    AgentMode::fast);
    m_parts.runs.runNow(task->prompt, m_parts.sessions.projectLock().chatProjectContextBlock(),
                    task->projectPath ? task->projectPath : request.projectRoot, AgentMode::fast, runProfile, {},
                    std::nullopt, request.origin);
    finish();
    return true;
}

// ---- new projects ----

void RequestEntry::concludeNaming(const QString& result)
{
    if (result == ProjectNaming::kScaffoldingMarker)
        return;
    if (result != ProjectNaming::kPendingNameMarker) {
        m_parts.statusLine.post(StatusSource::request, RunStatusLine::doneLine(), StatusKind::done);
        m_parts.sessions.persistCurrentSession(result);
    }
    finish();
}

// The reply to an open project-name question.
bool RequestEntry::answerProjectNameReply(EntryRequest& request)
{
    if (request.attached() || !m_naming.pendingPrompt())
        return false;
    const std::optional<QString> result = m_naming.handlePendingProjectNameReply(request.text);
    if (!result)
        return false;
    concludeNaming(*result);
    return true;
}

// Reads the request once more for what it builds: a built-in template goes on as it is,
// a new app or a run moves the chat to a project the request names, anything else may
// be a new project, made here at once.
bool RequestEntry::answerCreateProject(EntryRequest& request)
{
    const std::optional<QString> chatRoot = m_parts.sessions.projectLock().chatProjectRoot(request.projectRoot);
    request.reading = RequestReading::read(request.text, chatRoot ? chatRoot : request.projectRoot);
    request.aiNewAppBuild = RequestModeRules::isAINewAppBuild(request.reading);
    if (request.reading.intent.kind.tag == MasterTaskIntent::KindTag::directScaffold) {
        LocalIntentRouter::logIntentRoute(QStringLiteral("directScaffold.send"), request.text);
    } else if (request.aiNewAppBuild || request.reading.flags.runOnly) {
        m_naming.routeChatToReferencedProject(request.text, request.projectRoot);
    } else if (const std::optional<QString> created = m_naming.handleCreateProjectRequest(request.text)) {
        LocalIntentRouter::logIntentRoute(QStringLiteral("projectChatRouter.create"), request.text);
        concludeNaming(*created);
        return true;
    } else {
        m_naming.routeChatToReferencedProject(request.text, request.projectRoot);
    }
    return false;
}
