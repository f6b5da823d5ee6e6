// The run preparation: for a request that no check of the entry answered, everything the
// dispatch needs (effective prompt, context block, root, intent, mode and profile).

#include "services/engine/AgentEngine.h"

#include "platform/CancelToken.h"
#include "platform/RunBlocking.h"
#include "platform/Text.h"
#include "services/chat/ChatAttachmentContext.h"
#include "services/engine/EntryRequest.h"
#include "services/engine/RequestModeRules.h"
#include "services/engine/sessions/WorkableProjectPath.h"
#include "services/foundation/StudioPreferences.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/projects/ProjectNameSanitizer.h"
#include "services/routing/AutoModeRouter.h"
#include "services/routing/ModelRegistry.h"
#include "services/understanding/IntentRouteLog.h"
#include "services/understanding/LocalIntentRouter.h"
#include "services/understanding/PromptIntentRouter.h"

#include <QFileInfo>

namespace {

// A typed text this short says less than what the attached screenshots show.
constexpr qsizetype kRunPrepShortTextLength = 29;

struct RunPrepAttachmentReading {
    QString effectivePrompt;
    QString attachmentBlock;
    std::optional<ChatAttachmentContext::InferredTask> inferred;
};

// Reads the attachments (image analysis, folder listings, file previews): blocking, so
// it runs on the work pool whenever something is attached.
RunPrepAttachmentReading runPrepReadAttachments(const QString& text, const QList<ChatAttachment>& attachments,
                                                const CancelToken* cancel)
{
    RunPrepAttachmentReading reading;
    reading.inferred = ChatAttachmentContext::inferTask(text, attachments, cancel);
    const QString base = text.isEmpty() ? QStringLiteral("Review the attached files and folders.") : text;
    if (reading.inferred && Text::length(text) <= kRunPrepShortTextLength)
        reading.effectivePrompt = reading.inferred->suggestedPrompt(base);
    else
        reading.effectivePrompt = base;
    reading.attachmentBlock =
        ChatAttachmentContext::build(attachments, reading.effectivePrompt, reading.inferred, cancel);
    return reading;
}

} // namespace

std::optional<QString> AgentEngine::settleRunRoot(const EntryRequest& request, const std::optional<QString>& chatRoot,
                                                  const QString& effectivePrompt,
                                                  const std::optional<ChatAttachmentContext::InferredTask>& inferred)
{
    const bool directScaffold = request.firstIntent.kind.tag == MasterTaskIntent::KindTag::directScaffold;
    std::optional<QString> root;

    // The chat's folder (else the caller's), as long as it holds a project or the
    // request is about to make one there.
    const std::optional<QString> given = chatRoot ? chatRoot : request.projectRoot;
    if (given && !given->isEmpty()) {
        const QString normalized = WorkspaceBoundaryGuard::normalizeWorkspacePath(*given);
        bool settled = false;
        if (!LocalIntentRouter::isOpenScaffoldProject(normalized) && !directScaffold) {
            const std::optional<QString> workable
                = WorkableProjectPath::resolveWorkableChatProjectPath(normalized, effectivePrompt);
            if (workable && LocalIntentRouter::isOpenScaffoldProject(*workable)) {
                root = workable;
                settled = true;
            }
        }
        if (!settled) {
            if (!QFileInfo::exists(normalized) || LocalIntentRouter::isOpenScaffoldProject(normalized)
                || directScaffold || request.aiNewAppBuild) {
                root = given;
            } else {
                runs().recoverInvalidActiveProjectIfNeeded(true);
                root.reset();
            }
        }
    } else {
        root = given;
    }

    // An attached folder is where the user wants the work done.
    if (const auto folder = RequestModeRules::firstDirectoryAttachment(request.attachments)) {
        const std::optional<QString> clamped = WorkspaceBoundaryGuard::clampChatProjectPath(folder->url.toLocalFile());
        root = clamped ? clamped : (chatRoot ? chatRoot : request.projectRoot);
    } else if (!root && inferred && inferred->suggestedRoot) {
        root = WorkspaceBoundaryGuard::clampChatProjectPath(inferred->suggestedRoot);
    }

    // The built-in sample projects a request names, unless the chat must stay where it is.
    const std::optional<QString> locked = chatRoot ? chatRoot : m_live->activeChatProjectPath();
    const bool keepLock = ProjectNameSanitizer::shouldPreserveLockedProjectPath(locked, effectivePrompt);
    for (const std::optional<QString>& sample :
         {ProjectNameSanitizer::calculatorProjectPath(effectivePrompt),
          ProjectNameSanitizer::torrentProjectPath(effectivePrompt),
          LocalIntentRouter::browserFeatureProjectPath(effectivePrompt)}) {
        if (sample && !keepLock)
            root = sample;
    }

    if (request.aiNewAppBuild && request.projectRoot && !request.projectRoot->isEmpty())
        root = WorkspaceBoundaryGuard::normalizeWorkspacePath(*request.projectRoot);

    syncActiveProjectPath(root);
    return root;
}

QCoro::Task<void> AgentEngine::prepareAndDispatch(EntryRequest request)
{
    // 1: the chat session, rotated when full, and the chat's folder once it is open.
    maybeRotateChatIfFull();
    {
        const std::optional<QString> sessionRoot = chatProjectRoot(request.projectRoot);
        ensureChatSession(sessionRoot ? sessionRoot : request.projectRoot);
    }
    const std::optional<QString> chatRoot = chatProjectRoot(request.projectRoot);

    // 2: the effective prompt and what the attachments say.
    RunPrepAttachmentReading reading;
    if (request.attachments.isEmpty()) {
        reading.effectivePrompt = request.text;
    } else {
        const QString text = request.text;
        const QList<ChatAttachment> attachments = request.attachments;
        auto readAttachments = [text, attachments](const CancelToken& cancel) {
            return runPrepReadAttachments(text, attachments, &cancel);
        };
        reading = co_await runBlocking(this, std::move(readAttachments));
        // The models may have been unloaded while the files were read.
        if (!m_state.registry) {
            appendChatMessage(ChatMessageRole::assistant, QStringLiteral("Error: restart the app"));
            runs().failActiveUserTaskSubmission(QStringLiteral("DUZIVE models are not loaded — restart the app."));
            co_return;
        }
    }
    const QString& effective = reading.effectivePrompt;
    const QString effectiveLower = effective.toLower();

    // 3: the context block: chat project, caller's context, attachments.
    QString contextBlock = chatProjectContextBlock();
    if (!request.context.isEmpty())
        contextBlock += QStringLiteral("\n\n") + request.context;
    if (!reading.attachmentBlock.isEmpty())
        contextBlock += QStringLiteral("\n\n") + reading.attachmentBlock;

    // 4: the folder the run works in, and the chat's lock on it.
    const std::optional<QString> root = settleRunRoot(request, chatRoot, effective, reading.inferred);

    // 5: leftover background work of earlier prompts.
    runs().cancelStaleBackgroundJobsForNewPrompt(effective);

    const ModelRegistry& registry = *m_state.registry;
    const bool autoRoute = StudioPreferences::shared().autoModelRoute();

    // 6–7: the base mode and the reading of the effective prompt.
    const AgentMode baseMode = RequestModeRules::requestedMode(request.mode, registry.agentMode(), autoRoute, effective);
    const PromptIntentRouter::Kind coarse = PromptIntentRouter::classify(effective);
    const MasterTaskIntent intent = MasterTaskIntent::resolve(effective, root);

    // 8: a chat-only request after all.
    if (request.attachments.isEmpty() && LocalIntentRouter::isInstantChatOnlyPublic(effective)) {
        handleInstantChatReply(effective);
        runs().finishUserTaskQueueIfSendReturnedSync();
        co_return;
    }

    // 9: the route taken, for the log.
    if (intent.kind.tag == MasterTaskIntent::KindTag::imageCreate)
        LocalIntentRouter::logIntentRoute(QStringLiteral("imageTask"), effective);
    else if (intent.kind.tag == MasterTaskIntent::KindTag::directScaffold)
        LocalIntentRouter::logIntentRoute(QStringLiteral("directScaffold (skip image/hyper)"), effective);

    // 10–13: the run mode and the profile.
    RequestModeRules::RunModeInputs modeInputs;
    modeInputs.prompt = effective;
    modeInputs.projectRoot = root;
    modeInputs.imageAttached = RequestModeRules::hasImageAttachment(request.attachments);
    modeInputs.intentKind = intent.kind.tag;
    modeInputs.promptKind = coarse;
    modeInputs.resolvedMode = baseMode;
    modeInputs.skipArmy = intent.skipHyperArmy() || (reading.inferred && reading.inferred->requiresCodeFix)
                          || ProjectNameSanitizer::calculatorFolderName(effectiveLower).has_value();
    modeInputs.hyperArmyEnabled = StudioPreferences::shared().hyperArmyEnabled();
    const AgentMode runMode = RequestModeRules::effectiveMode(modeInputs);
    const ModelProfile runProfile =
        RequestModeRules::profile(request.profile, registry, effective, runMode, autoRoute, root);

    // 14: say so when the automatic route raised the mode.
    if (autoRoute && runMode == AgentMode::max && registry.agentMode() != AgentMode::max) {
        m_activity->logActivity(QStringLiteral("bolt.fill"), QStringLiteral("Auto Max mode"),
                                AutoModeRouter::isImageIntent(effectiveLower) ? QStringLiteral("Image / photo task")
                                                                  : QStringLiteral("Code / build task"));
    }

    PreparedRequest prepared;
    prepared.prompt = effective;
    prepared.context = contextBlock;
    prepared.projectRoot = root;
    prepared.intent = intent;
    prepared.mode = runMode;
    prepared.profile = runProfile;
    prepared.attachments = request.attachments;
    prepared.inferred = reading.inferred;
    prepared.queueJob = request.queueJob;
    runs().dispatchPrepared(prepared);
}
