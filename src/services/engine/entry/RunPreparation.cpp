#include "services/engine/entry/RunPreparation.h"

#include "platform/CancelToken.h"
#include "platform/RunBlocking.h"
#include "platform/Text.h"
#include "services/chat/ChatAttachmentContext.h"
#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/runs/RunFlows.h"
#include "services/engine/runs/RunWatchdogs.h"
#include "services/engine/runs/TodoQueueDriver.h"
#include "services/jobs/UserTaskQueue.h"
#include "services/engine/sessions/ChatSessionController.h"
#include "services/engine/entry/EntryRequest.h"
#include "services/engine/entry/InstantReply.h"
#include "services/engine/entry/RequestModeRules.h"
#include "services/engine/runs/WorkableProjectPath.h"
#include "services/foundation/StudioPreferences.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/foundation/WorkspacePath.h"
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

} // namespace

RunPreparation::RunPreparation(const LiveState& live, ActivityRecorder& activity, ChatSessionController& sessions,
                               RunFlows& runs, RunWatchdogs& watchdogs, TodoQueueDriver& todos,
                               InstantReply& instantReply,
                               std::function<ModelRegistry*()> registry, QObject& context)
    : m_live(live)
    , m_activity(activity)
    , m_sessions(sessions)
    , m_runs(runs)
    , m_watchdogs(watchdogs)
    , m_todos(todos)
    , m_instantReply(instantReply)
    , m_registry(std::move(registry))
    , m_context(context)
{
}

QCoro::Task<RunPreparation::AttachmentReading> RunPreparation::readAttachments(QString text,
                                                                               QList<ChatAttachment> attachments)
{
    // Blocking, so it runs on the work pool; the engine guards the await.
    auto read = [text, attachments](const CancelToken& cancel) {
        AttachmentReading reading;
        reading.inferred = ChatAttachmentContext::inferTask(text, attachments, &cancel);
        const QString base = text.isEmpty() ? QStringLiteral("Review the attached files and folders.") : text;
        if (reading.inferred && Text::length(text) <= kRunPrepShortTextLength)
            reading.effectivePrompt = reading.inferred->suggestedPrompt(base);
        else
            reading.effectivePrompt = base;
        reading.attachmentBlock
            = ChatAttachmentContext::build(attachments, reading.effectivePrompt, reading.inferred, &cancel);
        return reading;
    };
    co_return co_await runBlocking(&m_context, std::move(read));
}

std::optional<QString> RunPreparation::givenRoot(const EntryRequest& request, const std::optional<QString>& chatRoot,
                                                 const QString& effectivePrompt)
{
    const bool directScaffold = request.reading.intent.kind.tag == MasterTaskIntent::KindTag::directScaffold;
    const std::optional<QString> given = chatRoot ? chatRoot : request.projectRoot;
    if (!given || given->isEmpty())
        return given;

    const WorkspacePath normalized(*given);
    if (!LocalIntentRouter::isOpenScaffoldProject(normalized) && !directScaffold) {
        const std::optional<QString> workable
            = WorkableProjectPath::resolveWorkableChatProjectPath(normalized, effectivePrompt);
        if (workable && LocalIntentRouter::isOpenScaffoldProject(*workable))
            return workable;
    }
    if (!QFileInfo::exists(normalized) || LocalIntentRouter::isLockableProjectFolder(normalized) || directScaffold
        || request.aiNewAppBuild)
        return given;
    m_watchdogs.recoverInvalidActiveProjectIfNeeded(true);
    return std::nullopt;
}

std::optional<QString> RunPreparation::settleRunRoot(const EntryRequest& request,
                                                     const std::optional<QString>& chatRoot,
                                                     const QString& effectivePrompt,
                                                     const std::optional<ChatAttachmentContext::InferredTask>& inferred)
{
    std::optional<QString> root = givenRoot(request, chatRoot, effectivePrompt);

    // An attached folder is where the user wants the work done.
    if (const auto folder = RequestModeRules::firstDirectoryAttachment(request.attachments)) {
        const std::optional<QString> clamped = WorkspaceBoundaryGuard::clampChatProjectPath(folder->url.toLocalFile());
        root = clamped ? clamped : (chatRoot ? chatRoot : request.projectRoot);
    } else if (!root && inferred && inferred->suggestedRoot) {
        root = WorkspaceBoundaryGuard::clampChatProjectPath(inferred->suggestedRoot);
    }

    // The built-in sample projects a request names, unless the chat must stay where it is.
    const std::optional<QString> locked = chatRoot ? chatRoot : m_live.activeChatProjectPath();
    const bool keepLock = ProjectNameSanitizer::shouldPreserveLockedProjectPath(locked, effectivePrompt);
    for (const std::optional<QString>& sample : {ProjectNameSanitizer::calculatorProjectPath(effectivePrompt),
                                                 ProjectNameSanitizer::torrentProjectPath(effectivePrompt),
                                                 LocalIntentRouter::browserFeatureProjectPath(effectivePrompt)}) {
        if (sample && !keepLock)
            root = sample;
    }

    if (request.aiNewAppBuild && request.projectRoot && !request.projectRoot->isEmpty())
        root = WorkspaceBoundaryGuard::normalizeWorkspacePath(*request.projectRoot);

    m_sessions.projectLock().syncActiveProjectPath(root);
    return root;
}

RequestReading RunPreparation::readRequest(const EntryRequest& request, const QString& effectivePrompt,
                                           const std::optional<QString>& root)
{
    // The entry read the typed text for the chat's folder; the run may work elsewhere, or
    // on the prompt its attachments suggest, which is read as a request of its own.
    return RequestReading::of(effectivePrompt, root, &request.reading);
}

AgentMode RunPreparation::runMode(const EntryRequest& request, const AttachmentReading& attached,
                                  const RequestReading& reading, AgentMode baseMode) const
{
    RequestModeRules::RunModeInputs modeInputs;
    modeInputs.prompt = reading.prompt;
    modeInputs.projectRoot = reading.root;
    modeInputs.imageAttached = RequestModeRules::hasImageAttachment(request.attachments);
    modeInputs.intentKind = reading.intent.kind.tag;
    modeInputs.promptKind = reading.promptKind;
    modeInputs.resolvedMode = baseMode;
    modeInputs.skipArmy = reading.intent.skipHyperArmy() || (attached.inferred && attached.inferred->requiresCodeFix)
        || ProjectNameSanitizer::calculatorFolderName(reading.lower).has_value();
    modeInputs.hyperArmyEnabled = StudioPreferences::shared().hyperArmyEnabled();
    return RequestModeRules::effectiveMode(modeInputs);
}

QCoro::Task<void> RunPreparation::prepareAndDispatch(EntryRequest request)
{
    // The chat session, rotated when full, and the chat's folder once it is open.
    m_sessions.maybeRotateChatIfFull();
    {
        const std::optional<QString> sessionRoot
            = m_sessions.projectLock().chatProjectRoot(request.projectRoot);
        m_sessions.ensureChatSession(sessionRoot ? sessionRoot : request.projectRoot);
    }
    const std::optional<QString> chatRoot = m_sessions.projectLock().chatProjectRoot(request.projectRoot);

    // The effective prompt and what the attachments say.
    AttachmentReading reading;
    if (request.attachments.isEmpty()) {
        reading.effectivePrompt = request.text;
    } else {
        reading = co_await readAttachments(request.text, request.attachments);
        // The models may have been unloaded while the files were read.
        if (!m_registry()) {
            m_sessions.appendAppMessage(QStringLiteral("Error: restart the app"), ChatFailureKind::quiet);
            m_todos.failActiveUserTaskSubmission(QStringLiteral("DUZIVE models are not loaded — restart the app."));
            co_return;
        }
    }
    const QString& effective = reading.effectivePrompt;

    // The context block: chat project, caller's context, attachments.
    QString contextBlock = m_sessions.projectLock().chatProjectContextBlock();
    if (!request.context.isEmpty())
        contextBlock += QStringLiteral("\n\n") + request.context;
    if (!reading.attachmentBlock.isEmpty())
        contextBlock += QStringLiteral("\n\n") + reading.attachmentBlock;

    // The folder the run works in, and the chat's lock on it.
    const std::optional<QString> root = settleRunRoot(request, chatRoot, effective, reading.inferred);

    // Leftover background work of earlier prompts.
    m_watchdogs.cancelStaleBackgroundJobsForNewPrompt(effective);

    const ModelRegistry& registry = *m_registry();
    const bool autoRoute = StudioPreferences::shared().autoModelRoute();

    // The base mode and the reading of the effective prompt.
    const AgentMode baseMode
        = RequestModeRules::requestedMode(request.mode, registry.agentMode(), autoRoute, effective);
    const RequestReading requestReading = readRequest(request, effective, root);
    const MasterTaskIntent& intent = requestReading.intent;

    // A chat-only request after all.
    if (request.attachments.isEmpty() && LocalIntentRouter::isInstantChatOnlyPublic(effective)) {
        m_instantReply.handleInstantChatReply(effective);
        m_todos.finishUserTaskQueueIfSendReturnedSync();
        co_return;
    }

    // The route taken, for the log.
    if (intent.kind.tag == MasterTaskIntent::KindTag::imageCreate)
        LocalIntentRouter::logIntentRoute(QStringLiteral("imageTask"), effective);
    else if (intent.kind.tag == MasterTaskIntent::KindTag::directScaffold)
        LocalIntentRouter::logIntentRoute(QStringLiteral("directScaffold (skip image/hyper)"), effective);

    // The run mode and the profile.
    const AgentMode mode = runMode(request, reading, requestReading, baseMode);
    // Whose model answers follows the mode the user set (or the automatic route chose),
    // not the run's own raise to max for a worker army or an image: that raise changes how
    // hard the run works, never which server it asks.
    const ModelProfile profile
        = RequestModeRules::profile(request.profile, registry, effective, baseMode, autoRoute, root);

    // Say so when the automatic route raised the mode.
    if (autoRoute && mode == AgentMode::max && registry.agentMode() != AgentMode::max) {
        m_activity.logActivity(QStringLiteral("bolt.fill"), QStringLiteral("Auto Max mode"),
                                        AutoModeRouter::isImageIntent(effective.toLower())
                                            ? QStringLiteral("Image / photo task")
                                            : QStringLiteral("Code / build task"));
    }

    PreparedRequest prepared;
    prepared.prompt = effective;
    prepared.context = contextBlock;
    prepared.projectRoot = WorkspacePath::from(root);
    prepared.reading = requestReading;
    prepared.mode = mode;
    prepared.profile = profile;
    prepared.attachments = request.attachments;
    prepared.inferred = reading.inferred;
    prepared.queueJob = request.queueJob;
    prepared.origin = request.origin;
    m_runs.dispatchPrepared(prepared);
}
