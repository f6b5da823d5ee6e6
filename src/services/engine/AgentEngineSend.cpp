// The request entry: the ordered checks that may answer a request without a model. The
// first check that answers ends the call; a request that passes every check goes to the
// run preparation (AgentEngineRunPreparation.cpp).

#include "services/engine/AgentEngine.h"

#include "platform/CancelToken.h"
#include "platform/RunBlocking.h"
#include "platform/Text.h"
#include "services/ai/GPUIdleCoordinator.h"
#include "services/engine/EntryRequest.h"
#include "services/engine/RequestModeRules.h"
#include "services/engine/entry/ProjectNaming.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/StudioLog.h"
#include "services/foundation/StudioPreferences.h"
#include "services/jobs/CrashResumeRouter.h"
#include "services/projects/ProjectRegistry.h"
#include "services/resources/MemoryStabilityService.h"
#include "services/resources/RemoteOffloadService.h"
#include "services/resources/ResourceStabilityMonitor.h"
#include "services/resources/ResourceThrottleMonitor.h"
#include "services/routing/ModelRegistry.h"
#include "services/understanding/IntentRouteLog.h"
#include "services/understanding/LocalIntentRouter.h"
#include "services/understanding/ProjectTaskResolver.h"
#include "services/understanding/UnderstandingHooks.h"
#include "services/understanding/UserInputCorrector.h"

#include <QPointer>

namespace {

constexpr qsizetype kResumePreviewLength = 220;

// A delete that the registry or the safety gate refused answers with a failure text;
// anything else means the folder is gone.
bool entryDeleteFailed(const QString& result)
{
    const QString trimmed = result.trimmed();
    return trimmed.startsWith(QStringLiteral("❌")) || trimmed.startsWith(QStringLiteral("Error"));
}

// The relief plan for the memory pressure the monitor saw last; none under normal pressure.
std::optional<MemoryStabilityService::ReliefPlan> entryCurrentReliefPlan()
{
    const ResourceStabilityMonitor::Snapshot& latest = ResourceStabilityMonitor::shared().latest();
    return MemoryStabilityService::planForLocalPressure(latest.memoryUsedRatio, latest.pressure);
}

// The swap step runs a script on the remote host over SSH, so it runs on the work pool;
// its answer joins the chat when it returns and only then is the request done.
QCoro::Task<void> entryApplySwap(AgentEngine* engine, QString host)
{
    auto applySwap = [host](const CancelToken& cancel) {
        return MemoryStabilityService::applyLinuxSwapIfConfirmed(host, QString(), std::nullopt, std::nullopt, &cancel);
    };
    const QString answer = co_await runBlocking(engine, std::move(applySwap));
    engine->appendChatMessage(ChatMessageRole::assistant, answer);
    engine->runs().finishUserTaskQueueIfSendReturnedSync();
}

// Moves the chat to a project: the chat itself, the workspace, the lock and the
// repositories list, the workspace steps only when the engine has workspace actions.
void entryMoveChatTo(AgentEngine& engine, const QString& path, const QString& text)
{
    engine.switchChatToProject(path, text, false, true);
    if (EngineWorkspaceActions* actions = engine.workspaceActions())
        actions->alignWorkspaceToChat(path);
    engine.syncActiveProjectPath(path);
    if (EngineWorkspaceActions* actions = engine.workspaceActions())
        actions->showRepositories();
}

} // namespace

void AgentEngine::send(const QString& prompt, const QString& context, const std::optional<QString>& projectRoot,
                       const std::optional<AgentMode>& mode, const std::optional<ModelProfile>& profile, bool queueJob,
                       RequestOrigin origin)
{
    // 1–2: a run left busy too long is released first; the request counts as activity.
    runs().releaseStaleAgentRunIfNeeded();
    GPUIdleCoordinator::shared().recordActivity(QStringLiteral("user request"));
    ResourceThrottleMonitor::shared();
    GPUIdleCoordinator::shared().recordActivity(QStringLiteral("request entry"));

    // 3: nothing typed and nothing attached changes nothing at all.
    const QString trimmed = prompt.trimmed();
    if (trimmed.isEmpty() && m_live->pendingAttachments().isEmpty())
        return;

    // 4: a run stuck past its time-out, and a lock on a folder that is no project.
    runs().clearStuckForegroundRunIfNeeded();
    runs().recoverInvalidActiveProjectIfNeeded(false);

    // 5: without models nothing can run.
    if (!m_state.registry) {
        appendChatMessage(ChatMessageRole::assistant, QStringLiteral("Error: restart the app"));
        runs().failActiveUserTaskSubmission(QStringLiteral("DUZIVE models are not loaded — restart the app."));
        return;
    }
    ModelRegistry& registry = *m_state.registry;

    // 6: the latest send, kept for the to-do queue; the composer's attachments.
    std::optional<QString> lastSendRoot = projectRoot;
    if (!lastSendRoot)
        lastSendRoot = chatProjectRoot(std::nullopt);
    if (!lastSendRoot)
        lastSendRoot = DuziveInstallLayout::projectsRoot();
    runs().rememberLastSend(context, lastSendRoot, mode.value_or(registry.agentMode()),
                            profile ? *profile : registry.activeProfile());
    const QList<ChatAttachment> attachments = m_live->pendingAttachments();
    m_live->setPendingAttachments({});
    const bool attached = !attachments.isEmpty();

    // 7: typing correction.
    const UserInputCorrector::Result corrected = UserInputCorrector::process(trimmed);
    const QString text = corrected.corrected;
    const QString lower = text.toLower();
    if (corrected.confirmation)
        appendChatMessage(ChatMessageRole::assistant, QStringLiteral("💡 ") + *corrected.confirmation);
    if (text.isEmpty() && !attached) {
        runs().finishUserTaskQueueIfSendReturnedSync();
        return;
    }

    const auto finish = [this] { runs().finishUserTaskQueueIfSendReturnedSync(); };
    // A task that arrived from the server never deletes anything: only the user at this
    // machine can ask for that.
    const bool mayDelete = !attached && origin == RequestOrigin::typed;

    // 8: delete one project.
    if (mayDelete) {
        if (const auto intent = ProjectTaskResolver::deleteIntent(text)) {
            appendChatMessage(ChatMessageRole::user, text);
            const QString result = ProjectRegistry::shared().deleteFromDisk(intent->path, false);
            if (entryDeleteFailed(result)) {
                appendChatMessage(ChatMessageRole::assistant, QStringLiteral("❌ **") + intent->displayName
                                                                  + QStringLiteral("** was not deleted.\n\n") + result);
                m_activity->logActivity(QStringLiteral("xmark.circle.fill"), QStringLiteral("Project not deleted"),
                                        intent->displayName);
                m_live->setStatusLine(QStringLiteral("Not deleted: ") + intent->displayName);
            } else {
                appendChatMessage(ChatMessageRole::assistant, QStringLiteral("🗑 **Deleted ") + intent->displayName
                                                                  + QStringLiteral("** from disk and project list.\n\n")
                                                                  + result);
                m_activity->logActivity(QStringLiteral("trash"), QStringLiteral("Project deleted"), intent->displayName);
                m_live->setStatusLine(QStringLiteral("Deleted ") + intent->displayName);
            }
            finish();
            return;
        }
    }

    // 9: delete several projects.
    if (mayDelete) {
        const QList<ProjectTaskResolver::DeleteIntent> intents = ProjectTaskResolver::multiDeleteIntents(text);
        if (!intents.isEmpty()) {
            appendChatMessage(ChatMessageRole::user, text);
            QStringList lines;
            qsizetype failed = 0;
            for (const ProjectTaskResolver::DeleteIntent& intent : intents) {
                const QString result = ProjectRegistry::shared().deleteFromDisk(intent.path, false);
                if (entryDeleteFailed(result)) {
                    ++failed;
                    lines.append(QStringLiteral("❌ **") + intent.displayName + QStringLiteral("** (not deleted): ")
                                 + result);
                } else {
                    lines.append(QStringLiteral("🗑 **") + intent.displayName + QStringLiteral("**: ") + result);
                }
            }
            appendChatMessage(ChatMessageRole::assistant, lines.join(QStringLiteral("\n\n")));
            const QString count = QString::number(intents.size()) + QStringLiteral(" projects");
            m_activity->logActivity(QStringLiteral("trash"), QStringLiteral("Multi delete"), count);
            if (failed == 0)
                m_live->setStatusLine(QStringLiteral("Deleted ") + count);
            else
                m_live->setStatusLine(QStringLiteral("Deleted ") + QString::number(intents.size() - failed)
                                      + QStringLiteral(" of ") + count + QStringLiteral(" — ") + QString::number(failed)
                                      + QStringLiteral(" not deleted"));
            finish();
            return;
        }
    }

    // 10: list the projects.
    if (!attached && ProjectTaskResolver::looksLikeListProjects(lower)) {
        appendChatMessage(ChatMessageRole::user, text);
        if (m_workspaceActions)
            m_workspaceActions->showRepositories();
        appendChatMessage(ChatMessageRole::assistant, ProjectTaskResolver::formatRepositoryList());
        m_activity->logActivity(QStringLiteral("folder"), QStringLiteral("Repositories"),
                                QString::number(UnderstandingHooks::chatRepositoryGroups().size()) + QStringLiteral(" repos"));
        m_live->setStatusLine(QStringLiteral("Repositories"));
        finish();
        return;
    }

    // 11–13: answers to the memory relief plan. A "yes" only confirms a plan that is
    // waiting for it, and only when the user typed it here.
    const std::optional<MemoryStabilityService::ReliefPlan> relief = entryCurrentReliefPlan();
    const bool reliefAwaitsAnswer = relief && relief->needsConfirmation;
    if (reliefAwaitsAnswer && origin == RequestOrigin::typed && lower.contains(QStringLiteral("yes swap"))) {
        appendChatMessage(ChatMessageRole::user, text);
        m_live->setStatusLine(QStringLiteral("Memory relief"));
        entryApplySwap(this, ResourceStabilityMonitor::shared().bestRemoteHost());
        return;
    }
    if (reliefAwaitsAnswer && origin == RequestOrigin::typed && lower.contains(QStringLiteral("yes offload"))) {
        appendChatMessage(ChatMessageRole::user, text);
        RemoteOffloadService::confirmUserOffload();
        const QString host = ResourceStabilityMonitor::shared().bestRemoteHost();
        appendChatMessage(ChatMessageRole::assistant,
                          QStringLiteral("✅ Remote offload enabled — heavy builds and shell work will run on ") + host
                              + QStringLiteral(" when local RAM is tight. Your Mac stays smooth; GPUs on the server "
                                               "handle AI when needed."));
        appendRouteThought(QStringLiteral("☁️ Heavy step on ") + host + QStringLiteral(" — keeping your Mac responsive"));
        m_live->setStatusLine(QStringLiteral("Offload enabled · ") + host);
        finish();
        return;
    }
    if (reliefAwaitsAnswer && lower.contains(QStringLiteral("memory")) && lower.contains(QStringLiteral("high"))) {
        appendChatMessage(ChatMessageRole::user, text);
        appendChatMessage(ChatMessageRole::assistant, relief->confirmationPrompt.value_or(relief->calmStatus));
        finish();
        return;
    }

    // 14: switch the chat to a named project.
    if (!attached) {
        if (const auto intent = ProjectTaskResolver::switchIntent(text)) {
            appendChatMessage(ChatMessageRole::user, text);
            entryMoveChatTo(*this, intent->path, text);
            m_live->setStatusLine(QStringLiteral("Chat: ") + intent->displayName);
            finish();
            return;
        }
    }

    // 15: small talk, readiness and chat-only questions need no model.
    if (!attached) {
        if (LocalIntentRouter::looksLikeCasualStatusQuestion(text)) {
            handleInstantChatReply(text);
            finish();
            return;
        }
        if (LocalIntentRouter::looksLikeProjectReadinessQuestion(lower)) {
            const std::optional<QString> root = chatProjectRoot(projectRoot);
            handleProjectReadinessQuestion(text, root ? root : projectRoot);
            finish();
            return;
        }
        if (LocalIntentRouter::isInstantChatOnlyPublic(text)) {
            handleInstantChatReply(text);
            finish();
            return;
        }
    }

    // 16: a task for another project moves the chat there first, then goes on.
    const std::optional<QString> sessionPath =
        m_live->activeChatProjectPath() ? m_live->activeChatProjectPath() : projectRoot;
    if (!attached) {
        if (const auto other = ProjectTaskResolver::resolveCrossProject(text, sessionPath))
            entryMoveChatTo(*this, other->path, text);
    }

    // 17: resume the task saved before a crash.
    if (!attached && CrashResumeRouter::isMetaResumePrompt(text)) {
        stop();
        runs().cancelStaleBackgroundJobsForNewPrompt(text);
        const std::optional<QString> resumePath =
            m_live->activeChatProjectPath() ? m_live->activeChatProjectPath() : projectRoot;
        const auto task = CrashResumeRouter::resolve(m_live->messages(), m_live->lastUserPrompt(), resumePath);
        appendChatMessage(ChatMessageRole::user, text);
        if (!task) {
            appendChatMessage(ChatMessageRole::assistant,
                              QStringLiteral("I don't have a saved task to resume yet.\n\nTell me what to do — for "
                                             "example:\n• \"Speed up moon animation 1000× in MoonFlightSimulator\"\n• "
                                             "\"Fix VoiceRecorderPro build errors\""));
            m_live->setStatusLine(QStringLiteral("No saved task — describe what you want"));
            finish();
            return;
        }
        QString preview = task->prompt;
        if (Text::length(preview) > kResumePreviewLength)
            preview = Text::prefix(preview, kResumePreviewLength) + QStringLiteral("…");
        appendChatMessage(ChatMessageRole::assistant,
                          QStringLiteral("↩ **Resuming your last task** (saved before the crash):\n\n") + preview);
        if (task->projectPath) {
            if (m_workspaceActions)
                m_workspaceActions->alignWorkspaceToChat(*task->projectPath);
            syncActiveProjectPath(task->projectPath);
        }
        m_activity->appendLiveFeed(LiveActivityFeedKind::status, QStringLiteral("Resuming last task"), preview);
        m_live->setStatusLine(QStringLiteral("Resuming last task…"));
        const ModelProfile runProfile =
            profile ? *profile
                    : registry.profileForTask(task->prompt, StudioPreferences::shared().autoModelRoute(), AgentMode::fast);
        runNow(task->prompt, chatProjectContextBlock(), task->projectPath ? task->projectPath : projectRoot,
               AgentMode::fast, runProfile, {}, std::nullopt);
        finish();
        return;
    }

    // The create-project flow answers with the marker (a name question is open) or the
    // path of the project the chat now works in.
    const auto concludeNaming = [this, &finish](const QString& result) {
        if (result != ProjectNaming::kPendingNameMarker) {
            m_live->setStatusLine(QStringLiteral("Done — press ↩ to send next task"));
            persistCurrentSession(result);
        }
        finish();
    };

    // 18: the reply to an open project-name question.
    if (!attached && m_state.pendingProjectNamePrompt) {
        if (const std::optional<QString> result = handlePendingProjectNameReply(text)) {
            concludeNaming(*result);
            return;
        }
    }

    // 19: a new project, or a project the request refers to.
    const std::optional<QString> chatRoot = chatProjectRoot(projectRoot);
    EntryRequest request;
    request.text = text;
    request.attachments = attachments;
    request.context = context;
    request.projectRoot = projectRoot;
    request.mode = mode;
    request.profile = profile;
    request.queueJob = queueJob;
    request.firstIntent = MasterTaskIntent::resolve(text, chatRoot ? chatRoot : projectRoot);
    request.aiNewAppBuild = RequestModeRules::isAINewAppBuild(lower);
    if (request.firstIntent.kind.tag == MasterTaskIntent::KindTag::directScaffold) {
        LocalIntentRouter::logIntentRoute(QStringLiteral("directScaffold.send"), text);
    } else if (request.aiNewAppBuild || LocalIntentRouter::looksLikeRunOnlyIntentPublic(lower)) {
        routeChatToReferencedProject(text, projectRoot);
    } else if (const std::optional<QString> created = handleCreateProjectRequest(text)) {
        LocalIntentRouter::logIntentRoute(QStringLiteral("projectChatRouter.create"), text);
        concludeNaming(*created);
        return;
    } else {
        routeChatToReferencedProject(text, projectRoot);
    }

    prepareAndDispatch(std::move(request));
}
