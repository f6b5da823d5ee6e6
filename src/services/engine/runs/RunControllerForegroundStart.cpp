// The start of the one foreground run: the folder it works in, the project rules the
// request states, the four requests answered at once without a run, and otherwise the
// user's row, the busy state, the live panel, what vision read from attached screenshots
// and the run's task, kept in the task set. Also the road every background job takes
// through the agent loop.

#include "services/engine/runs/RunController.h"

#include "services/engine/live/ChatPanelActions.h"
#include "services/engine/live/ChatRows.h"
#include "services/engine/live/LiveState.h"
#include "services/engine/live/ProgressReporter.h"

#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/RunStatusLine.h"
#include "services/engine/sessions/ChatSessionController.h"
#include "services/engine/common/AgentRunContext.h"
#include "services/engine/common/LocalPlanActions.h"

#include "platform/CancelToken.h"
#include "platform/Clock.h"
#include "platform/RunBlocking.h"
#include "platform/Text.h"
#include "platform/WorkPool.h"
#include "services/chat/ChatFailureNotice.h"
#include "services/chat/GeminiVisionService.h"
#include "services/engine/runs/ForegroundRun.h"
#include "services/engine/runs/ForegroundRunRoot.h"
#include "services/engine/runs/ForegroundWalk.h"
#include "services/engine/loop/ModelFailure.h"
#include "services/engine/runs/DispatchedRun.h"
#include "services/engine/live/ChatMessageFactory.h"
#include "services/foundation/PlatformWords.h"
#include "services/foundation/SandboxManager.h"
#include "services/foundation/RemoteWorkConfirmation.h"
#include "services/foundation/SecretRedactor.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/jobs/CrashResumeRouter.h"
#include "services/workspace/ProjectMemoryStore.h"
#include "services/foundation/VaultRequestIntent.h"
#include "services/workspace/VaultUpdater.h"
#include "services/engine/loop/AgentLoop.h"

#include <QMetaObject>
#include <QPointer>
#include <exception>

namespace {

constexpr qsizetype kStartTitleLength = 80;
constexpr qsizetype kStartVisionExcerptLength = 1200;
constexpr qsizetype kStartVisionExcerpts = 2;

const QString& startDoneStatus()
{
    static const QString status = QStringLiteral("Done — press ↩ to send next task");
    return status;
}

// The requests answered at once, in the order they are tested.
enum class StartDirectAnswer { none, memory, applySandbox, vaultList, credential };

StartDirectAnswer startDirectAnswerFor(const QString& prompt, const QString& lower)
{
    if (lower.contains(QLatin1String("project memory")) || lower.contains(QLatin1String("what do you remember"))
        || lower.contains(QLatin1String("show memory")))
        return StartDirectAnswer::memory;
    if (SandboxManager::looksLikeApplyToMaster(lower))
        return StartDirectAnswer::applySandbox;
    if (VaultRequestIntent::looksLikeVaultListIntent(lower))
        return StartDirectAnswer::vaultList;
    if (VaultUpdater::handsOverCredential(prompt))
        return StartDirectAnswer::credential;
    return StartDirectAnswer::none;
}

// The answer of a direct request and the status line after it. Blocking: the memory
// file, a whole-tree copy, the keyring and an ssh login all wait here.
struct StartAnswerText {
    QString text;
    QString status;
    ChatFailureKind failure = ChatFailureKind::none;
};

// The built-in action a direct answer carries out, whose confirmation it asks for when
// the run works for another device; empty for the answers that only read.
QString startActionSummary(StartDirectAnswer kind)
{
    if (kind == StartDirectAnswer::applySandbox)
        return QStringLiteral("Apply sandbox to master");
    if (kind == StartDirectAnswer::credential)
        return QStringLiteral("Save credential to vault");
    return QString();
}

StartAnswerText startAnswerBlocking(StartDirectAnswer kind, const QString& prompt, const QString& root,
                                    bool captureFirst, RequestOrigin origin, const CancelToken& cancel)
{
    // The rules this same request states are saved before the answer reads the memory.
    if (captureFirst)
        (void)ProjectMemoryStore::capture(prompt, root);
    if (const std::optional<RemoteWorkConfirmation::Work> work
        = LocalPlanActions::confirmationFor(startActionSummary(kind), root)) {
        if (const std::optional<QString> refusal = RemoteWorkConfirmation::refusalUnlessAllowed(origin, *work, &cancel))
            return {RemoteWorkConfirmation::refusalForChat(*refusal), startDoneStatus(), ChatFailureKind::failed};
    }
    switch (kind) {
    case StartDirectAnswer::memory: {
        const std::optional<QString> block = ProjectMemoryStore::contextBlock(root);
        return {block.value_or(QStringLiteral("No project memory yet. Say \"memorize this: …\" or \"do not change X\" in "
                                              "any chat for this project.")),
                startDoneStatus()};
    }
    case StartDirectAnswer::applySandbox: {
        const SandboxManager::ApplyResult applied = SandboxManager::applyChangesToMaster();
        return {applied.text, startDoneStatus(),
                applied.applied ? ChatFailureKind::none : ChatFailureNotice::failureKind(applied.text)};
    }
    case StartDirectAnswer::vaultList:
        return {VaultUpdater::formatVaultList(root), QStringLiteral("Vault listed")};
    case StartDirectAnswer::credential: {
        const std::optional<VaultUpdater::UpdateResult> result =
            VaultUpdater::processIfCredentialIntent(prompt, root, true, &cancel);
        const QString message = result ? result->message : QStringLiteral("❌ Failed to save credential to vault.");
        const bool stored = result && result->stored;
        return {message, QStringLiteral("Credential saved to vault"),
                stored ? ChatFailureKind::none : ChatFailureNotice::failureKind(message)};
    }
    case StartDirectAnswer::none:
        break;
    }
    return {};
}

// Finishes a direct answer once its blocking part is done: the assistant's row, the
// session saved for the folder, the status. The engine stays idle throughout.
QCoro::Task<void> startAnswerDirectly(const RunParts* parts, StartDirectAnswer kind, QString prompt, QString root,
                                      bool captureFirst, RequestOrigin origin)
{
    const QPointer<QObject> self(&parts->owner);
    auto work = [kind, prompt, root, captureFirst, origin](const CancelToken& cancel) {
        return startAnswerBlocking(kind, prompt, root, captureFirst, origin, cancel);
    };
    const StartAnswerText answer = co_await runBlocking(&parts->owner, std::move(work));
    if (!self)
        co_return;
    parts->sessions.appendAppMessage(answer.text, answer.failure);
    if (kind == StartDirectAnswer::memory)
        parts->sessions.setLastSessionProjectPath(root);
    parts->sessions.persistCurrentSession(root);
    parts->runStatusLine.post(StatusSource::run, answer.status, StatusKind::done);
}

QString startComposedPrompt(const QString& context, const QString& root, const QString& prompt)
{
    if (context.isEmpty())
        return prompt;
    return context + QStringLiteral("\n\nProject folder: ") + root + QStringLiteral("\n\nUser task:\n") + prompt;
}

// What vision read from the attached screenshots, before any route is chosen.
void startReportVision(const RunParts& parts, const ChatAttachmentContext::InferredTask& inferred)
{
    for (const QString& summary : inferred.visionSummaries)
        parts.activity.appendThought(QStringLiteral("Screenshot OCR/analysis:\n") + summary, AgentThoughtPhase::vision);

    if (inferred.issueType) {
        QString diagnosis = QStringLiteral("Diagnosis: ")
            + ChatAttachmentContext::InferredTask::toRaw(*inferred.issueType).replace(QLatin1Char('_'), QLatin1Char(' '));
        if (inferred.projectName)
            diagnosis += QStringLiteral(" in ") + *inferred.projectName;
        parts.activity.appendThought(diagnosis, AgentThoughtPhase::diagnosis);
        const QString project = inferred.suggestedRoot ? *inferred.suggestedRoot
            : inferred.projectName                     ? *inferred.projectName
                                                       : QStringLiteral("auto-detect");
        parts.activity.appendThought(QStringLiteral("I will treat this as a local Xcode/code fix — not browser repair. Project: ")
                          + project + QLatin1Char('.'),
                      AgentThoughtPhase::reasoning);
    } else if (inferred.requiresCodeFix) {
        parts.activity.appendThought(QStringLiteral("Diagnosis: code fix required from screenshot context"),
                      AgentThoughtPhase::diagnosis);
    }

    const QStringList steps = inferred.planSteps();
    if (!steps.isEmpty()) {
        parts.activity.appendThought(QStringLiteral("Plan (") + QString::number(steps.size()) + QStringLiteral(" steps):"),
                      AgentThoughtPhase::plan);
        for (qsizetype i = 0; i < steps.size(); ++i)
            parts.activity.appendThought(QString::number(i + 1) + QStringLiteral(". ") + steps.at(i), AgentThoughtPhase::plan);
    } else if (inferred.requiresCodeFix) {
        parts.activity.appendThought(QStringLiteral("Plan: fix code in ") + inferred.projectName.value_or(QStringLiteral("detected project"))
                          + QStringLiteral(" — edit Swift files, xcodebuild, report. No browser_fix_suggest."),
                      AgentThoughtPhase::plan);
    }
    if (inferred.suggestedRoot)
        parts.activity.appendThought(QStringLiteral("Auto-located project root: ") + *inferred.suggestedRoot, AgentThoughtPhase::route);

    const QStringList& summaries = inferred.visionSummaries;
    if (summaries.isEmpty())
        return;
    parts.activity.pushThinking(QStringLiteral("Vision analyzed ") + QString::number(summaries.size())
                     + QStringLiteral(" photo(s) before routing"),
                 AgentThinkingLineKind::planning);
    QStringList excerpts;
    for (qsizetype i = 0; i < summaries.size() && i < kStartVisionExcerpts; ++i)
        excerpts.append(Text::prefix(summaries.at(i), kStartVisionExcerptLength));
    const QString engineName = GeminiVisionService::apiKey().isEmpty()
        ? PlatformWords::localTextRecognition()
            + QStringLiteral(" (add Gemini key in Settings → Media for full vision)")
        : QStringLiteral("Gemini Vision");
    parts.sessions.appendChatMessage(ChatMessageRole::assistant,
                      QStringLiteral("👁 **Read your photo(s)** — vision before acting:\n\n")
                          + excerpts.join(QStringLiteral("\n\n---\n\n")) + QStringLiteral("\n\n_Using ") + engineName
                          + QStringLiteral(" + agent tools next._"));
    if (inferred.requiresCodeFix)
        parts.activity.pushThinking(QStringLiteral("Code-fix path — editing project files (not browser)"), AgentThinkingLineKind::action);
}

} // namespace

void RunController::runNow(const QString& prompt, const QString& context, const std::optional<QString>& projectRoot,
                         AgentMode mode, const ModelProfile& profile, const QList<ChatAttachment>& attachments,
                         const std::optional<ChatAttachmentContext::InferredTask>& inferred, RequestOrigin origin,
                         const RequestReading* reading)
{
    const QString lower = prompt.toLower();
    const QString root = ForegroundRunRoot::effective(prompt, projectRoot);

    // Rules the request states are confirmed at once; the file is written on the pool.
    std::optional<QString> saved;
    if (!WorkspaceBoundaryGuard::normalizeWorkspacePath(root).isEmpty())
        saved = ProjectMemoryStore::confirmationLines(prompt);
    if (saved) {
        m_parts.sessions.appendAppMessage(
            QStringLiteral("📝 Saved to project memory (all future chats in this project):\n") + *saved);
        m_parts.activity.logActivity(QStringLiteral("brain.head.profile"), QStringLiteral("Project memory updated"),
                                Text::prefix(*saved, kStartTitleLength));
    }

    // No row of the chat file may carry a secret the user typed, the memory question
    // included.
    const QString redacted = SecretRedactor::redact(prompt);
    ChatMessage userRow = ChatMessageFactory::newChatMessage(ChatMessageRole::user, redacted);
    userRow.attachments = attachments;

    if (const StartDirectAnswer direct = startDirectAnswerFor(prompt, lower); direct != StartDirectAnswer::none) {
        QList<ChatMessage> rows = m_parts.live.messages();
        rows.append(userRow);
        m_parts.chatRows.setMessages(rows);
        m_tasks.start(RunTaskKind::followUp, std::nullopt, nullptr,
                      startAnswerDirectly(&m_parts, direct, prompt, root, saved.has_value(), origin));
        return;
    }
    if (saved) {
        (void)WorkPool::run([prompt, root] { (void)ProjectMemoryStore::capture(prompt, root); });
    }

    QList<ChatMessage> rows = m_parts.live.messages();
    rows.append(userRow);
    m_parts.chatRows.setMessages(rows);
    m_parts.sessions.persistCurrentSession(root);
    m_parts.chatPanel.rememberUserPrompt(redacted);
    CrashResumeRouter::rememberActionable(redacted, root);

    // Stop and the watchdogs must see the run, and reach its token, from its first moment.
    const auto token = std::make_shared<CancelToken>();
    m_foreground.begin(token, origin, Clock::shared().now());
    m_parts.runStatusLine.setRunning(true);

    m_build.recordStats(AgentSessionStats());
    m_parts.activity.setWorkTrace({});
    m_parts.activity.setThoughtLog({});
    m_parts.activity.setTraceEvents({});
    syncWorkerProgress();
    m_parts.runStatusLine.update();
    // What the request is, for the run's folder: the live panel, the walk and its routes
    // decide by this one reading.
    RequestReading runReading = RequestReading::of(prompt, std::optional<QString>(root), reading);
    m_thinking.beginThinking(prompt, attachments, root, &runReading);

    if (m_foreground.taskID()) {
        QList<ChatMessage> stamped = m_parts.live.messages();
        for (qsizetype i = stamped.size() - 1; i >= 0; --i) {
            if (stamped.at(i).role == ChatMessageRole::user && !stamped.at(i).jobID) {
                stamped[i].jobID = *m_foreground.taskID();
                m_parts.chatRows.setMessages(stamped);
                break;
            }
        }
    }
    m_parts.progress.setLiveActiveModelName(profile.name);
    m_parts.activity.syncWorkingTasks();
    m_parts.activity.logActivity(QStringLiteral("sparkles"), m_foreground.activeParsedJob() ? m_foreground.activeParsedJob()->activityTitle()
                                                                     : Text::prefix(prompt, kStartTitleLength));

    if (inferred)
        startReportVision(m_parts, *inferred);

    auto run = std::make_shared<ForegroundRun>();
    run->prompt = prompt;
    run->lower = lower;
    run->context = context;
    run->mode = mode;
    run->profile = profile;
    run->attachments = attachments;
    run->inferred = inferred;
    run->token = token;
    run->origin = origin;
    run->root = root;
    run->reading = std::move(runReading);
    run->composedPrompt = startComposedPrompt(context, root, prompt);
    // The task starts on the next turn of the event loop, as its own task: the request
    // entry finishes first, and a run that needs no wait does not end inside runNow.
    // Stop reaches it through the token meanwhile, and through the task set once it runs.
    QMetaObject::invokeMethod(
        &m_parts.owner,
        [this, run = std::move(run)] {
            m_tasks.start(RunTaskKind::foreground, m_foreground.taskID(), run->token, m_walk->runForegroundBody(run));
        },
        Qt::QueuedConnection);
}

QCoro::Task<DispatchedRunEnd> RunController::awaitDispatchedRun(
    QString prompt, std::optional<QString> projectRoot, AgentMode mode, ModelProfile profile,
    std::optional<QUuid> jobID, QList<ChatAttachment> attachments,
    std::optional<ChatAttachmentContext::InferredTask> inferred, std::shared_ptr<AgentSessionStats> statsOut)
{
    using Kind = DispatchedRunEnd::Kind;
    DispatchedRunEnd end;
    try {
        QString answer = co_await m_parts.agentLoop.runLoop(prompt, projectRoot, mode, profile, jobID, attachments,
                                                               inferred, statsOut);
        end = {Kind::answered, answer};
    } catch (const AwaitingObjectGone&) {
        end = {Kind::engineGone, QString()};
    } catch (const AgentRunCancelled&) {
        end = {Kind::cancelled, QString()};
    } catch (const StepFailedError& error) {
        end = {error.code == StepFailedError::kPlanUnmetCode ? Kind::unfinished : Kind::failed, error.description};
    } catch (const std::exception& error) {
        end = {Kind::failed, QString::fromUtf8(error.what())};
    } catch (...) {
        end = {Kind::failed, QStringLiteral("The agent run ended with an unknown error")};
    }
    co_return end;
}
