#include "services/engine/loop/ToolCallRunner.h"

#include "platform/NotificationHub.h"
#include "platform/RunBlocking.h"
#include "platform/Text.h"
#include "services/files/PathOpener.h"
#include "services/engine/loop/AgentToolArgumentRepair.h"
#include "services/engine/common/ToolResultReading.h"
#include "services/engine/live/ToolCallWording.h"
#include "services/engine/loop/AgentLoop.h"
#include "services/engine/loop/AgentLoopHost.h"
#include "services/engine/loop/AgentLoopObserver.h"
#include "services/engine/loop/PostBuildRepairs.h"
#include "services/engine/loop/ToolLiveStatus.h"
#include "services/engine/live/ChatMessageFactory.h"
#include "services/foundation/KeywordMatch.h"
#include "services/foundation/StudioLog.h"
#include "services/jobs/AgentWorkStatus.h"
#include "services/jobs/JobProgress.h"
#include "services/resources/RemoteOffloadService.h"
#include "services/resources/ResourceStabilityMonitor.h"
#include "services/routing/ModelRegistry.h"
#include "services/tools/ToolCallText.h"
#include "services/tools/ToolContext.h"
#include "services/tools/ToolDispatcher.h"
#include "services/tools/ToolRegistry.h"
#include "services/tools/ToolRemoteConfirmation.h"
#include "services/understanding/RequestReading.h"
#include "services/workspace/ProjectMemoryStore.h"
#include "services/workspace/SyntaxLanguage.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

// One agent tool call, whoever asks for it: announced everywhere, guarded, run (remote
// offload or the dispatcher), reflected into the engine and the chat, and added
// to the caller's conversation as a call and its result.

namespace {

// The declared traits of the called name; an unknown name has none of them.
ToolSpec toolCallTraits(const QString& name)
{
    return ToolRegistry::shared().tool(name).value_or(ToolSpec{});
}

// Calls that end with the max-mode reminder: writes, edits and project builds.
bool toolCallGetsMaxModeReminder(ToolKind kind)
{
    return kind == ToolKind::fileWrite || kind == ToolKind::fileEdit || kind == ToolKind::build;
}


// A call that may put a question to the user before it runs: a delete, or a marked tool
// of a run that works for another device. Its row waits for the outcome, because the
// row's line says what was done ("Deleted …"), which is not so while the question is open.
bool toolCallMayAsk(const QString& name, const ToolSpec& traits, RequestOrigin origin)
{
    return traits.guard == ToolGuard::deletePath || ToolExecutor::confirmsHere(name, origin);
}

// The assistant message that records a call: "name" before "arguments", compact. The
// name goes through the JSON writer so that a quote in it cannot break the object.
QString toolCallMessage(const QString& name, const QJsonObject& args)
{
    const QByteArray quotedArray = QJsonDocument(QJsonArray{name}).toJson(QJsonDocument::Compact);
    const QByteArray quotedName = quotedArray.mid(1, quotedArray.size() - 2);
    QByteArray arguments = QJsonDocument(args).toJson(QJsonDocument::Compact);
    if (arguments.isEmpty())
        arguments = "{}";
    return QStringLiteral("{\"name\":") + QString::fromUtf8(quotedName) + QStringLiteral(",\"arguments\":")
        + QString::fromUtf8(arguments) + QLatin1Char('}');
}

QMap<QString, QString> toolCallConversationMessage(const char* role, const QString& content)
{
    return {{QStringLiteral("role"), QLatin1String(role)}, {QStringLiteral("content"), content}};
}

// Tells the progress panel that a GPU tool is connecting to its server.
void postGpuConnectNotice(const QString& name, const ToolSpec& traits)
{
    if (!traits.usesGpu)
        return;
    NotificationHub::shared().post(JobProgress::updatedNotification(),
                                   {{QStringLiteral("fraction"), 0.12},
                                    {QStringLiteral("phase"), JobProgress::toolLabel(name)},
                                    {QStringLiteral("detail"), QStringLiteral("Connecting to GPU server…")},
                                    {QStringLiteral("model"), QString()}});
}

// Where a tool's findings reach the run: the live feed and the thoughts (as situation
// lines). Called on the handler's thread, they queue a copy to the main thread; the
// application object outlives every engine, so the queued call is always delivered, and
// the observer is used there only while the loop's context lives.
struct ToolFindings {
    std::function<void(LiveActivityFeedKind, const QString&, const QString&)> feed;
    std::function<void(const QString&)> thought;
};

ToolFindings toolFindings(const QPointer<QObject>& self, AgentLoopObserver& observer)
{
    AgentLoopObserver* const target = &observer;
    return {
        [self, target](LiveActivityFeedKind kind, const QString& title, const QString& detail) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, target, kind, title, detail] {
                    if (self)
                        target->appendLiveFeed(kind, title, detail);
                },
                Qt::QueuedConnection);
        },
        [self, target](const QString& text) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, target, text] {
                    if (self)
                        target->appendThought(text, AgentThoughtPhase::situation);
                },
                Qt::QueuedConnection);
        },
    };
}

// Ends the streaming scope of one call on every path after it opened, the unwinding of
// a vanished context included (then there is nothing left to end).
class ToolCallStreamScope {
public:
    ToolCallStreamScope(QObject& context, AgentLoopObserver& observer, bool active)
        : m_context(&context), m_observer(observer), m_active(active)
    {
        if (m_active)
            observer.activateTerminalStreaming(true);
    }
    ~ToolCallStreamScope()
    {
        if (m_active && m_context)
            m_observer.endTerminalStreaming();
    }
    ToolCallStreamScope(const ToolCallStreamScope&) = delete;
    ToolCallStreamScope& operator=(const ToolCallStreamScope&) = delete;

private:
    QPointer<QObject> m_context;
    AgentLoopObserver& m_observer;
    bool m_active;
};

} // namespace

ToolCallRunner::ToolCallRunner(AgentLoop& loop)
    : m_loop(loop), m_context(loop.context()), m_observer(loop.observer()), m_host(loop.host())
{
}

QString ToolCallRunner::maxModeWriteHint(const QString& name) const
{
    if (!m_host.registry() || m_host.registry()->agentMode() != AgentMode::max)
        return QString();
    if (toolCallGetsMaxModeReminder(ToolRegistry::shared().kindOf(name)))
        return QStringLiteral("\n\nMax mode: code must include agent-readable comments on every function and "
                              "non-obvious constant. After build_project use run_project_tests.");
    return QString();
}

void ToolCallRunner::answerUnrunnableCall(const ToolExecutor::ParsedToolCall& call, AIMessages& apiMessages)
{
    m_observer.appendThought(QStringLiteral("Tool call not run: ") + call.problem, AgentThoughtPhase::diagnosis);
    apiMessages.append(toolCallConversationMessage("assistant", toolCallMessage(call.name, call.arguments)));
    apiMessages.append(toolCallConversationMessage(
        "user", QStringLiteral("Tool call not run: ") + call.problem
            + QStringLiteral(". Write this call again, complete and valid, if it is still needed.")));
}

QString ToolCallRunner::unrunnableCallsCorrection(const QList<ToolExecutor::ParsedToolCall>& calls)
{
    QStringList problems;
    for (const ToolExecutor::ParsedToolCall& call : calls)
        problems.append(QStringLiteral("- ") + call.problem);
    return QStringLiteral("None of your tool calls was run:\n") + problems.join(u'\n')
        + QStringLiteral("\n\nWrite each call again as one complete JSON object: {\"name\": \"TOOL\", "
                         "\"arguments\": {…}}.");
}

QString ToolCallRunner::callsAsWritten(const QList<ToolExecutor::ParsedToolCall>& calls)
{
    QStringList lines;
    for (const ToolExecutor::ParsedToolCall& call : calls)
        lines.append(toolCallMessage(call.name, call.arguments));
    return lines.join(u'\n');
}

void ToolCallRunner::publishStats(const AgentRunContext& run)
{
    if (run.publishesStats)
        m_observer.sessionStatsChanged(run.stats);
}

void ToolCallRunner::recordBuildError(AgentRunContext& run, const std::optional<QString>& error)
{
    run.lastBuildError = error;
    if (run.publishesBuildState)
        m_observer.setLastBuildError(error);
}

ToolCallRunner::CallWords ToolCallRunner::announceTool(const QString& name, const ToolSpec& traits, const QJsonObject& args,
                                                       bool logToChat, AgentRunContext& run, bool recordWork)
{
    // A call counts whatever happens next, refused ones included.
    run.stats.record(traits.kind);
    publishStats(run);
    CallWords words{ToolCallWording::derozuStyleLine(name, args), ToolCallWording::humanSummary(name, args)};
    const QString liveStatus = m_loop.toolStatus().liveStatusForTool(name, args, run);
    {
        const std::optional<ParsedUserJob> job = m_loop.toolStatus().liveParsedJob(run.taskRow);
        m_observer.touchLiveActivityForRow(run.taskRow, liveStatus,
                                           job ? std::optional<QString>(job->workerProjectTitle()) : std::nullopt);
    }
    m_observer.appendThought(QStringLiteral("STEP: ") + words.cursor, AgentThoughtPhase::step);
    m_observer.appendLog(QStringLiteral("▶ ") + words.cursor + QStringLiteral(": ") + words.summary);
    if (recordWork)
        m_observer.recordRunWork(run.taskRow, name, words.cursor, words.summary, args, logToChat);
    return words;
}

std::optional<QString> ToolCallRunner::refuseMediaTool(const QString& name, const ToolSpec& traits,
                                                       const AgentRunContext& run)
{
    if (traits.kind != ToolKind::media)
        return std::nullopt;
    // The request the user typed last decides, read without a folder: the run's own
    // reading when the run works on it.
    const QString task = ToolCallWording::extractUserTask(m_host.lastUserPrompt());
    const MasterTaskIntent intent = RequestReading::of(task, std::nullopt, &run.reading).intentWithoutRoot;
    if (intent.kind.tag == MasterTaskIntent::KindTag::imageCreate)
        return std::nullopt;
    // A request for a clip, a 3D model or a story video is media work too. Every request
    // that names a picture is answered by the local image plan before a model is asked,
    // so the picture rule alone would leave the video, 3D and story tools unreachable.
    if (KeywordMatch::containsAny(intent.lower, {"video", "clip", "movie", "3d model", "3d asset", ".glb"}))
        return std::nullopt;
    const QString refusal = QStringLiteral("❌ ") + name
        + QStringLiteral(" blocked — this task is code/build/scaffold, not media generation. Use "
                         "scaffold_project, write_file, or build_project.");
    StudioLog::info(QStringLiteral("Intent route: blockedMediaTool.") + name + QStringLiteral(" — ")
                    + Text::prefix(m_host.lastUserPrompt(), 120));
    m_observer.appendLog(refusal);
    return refusal;
}

std::optional<QString> ToolCallRunner::refuseByProjectMemory(const QString& name, const ToolSpec& traits,
                                                             const QJsonObject& args,
                                                             const std::optional<QString>& projectRoot,
                                                             AIMessages& apiMessages, bool logToChat,
                                                             const QString& summary)
{
    const std::optional<QString> refusal = ProjectMemoryStore::blockingCheck(traits.kind, args, projectRoot);
    if (!refusal)
        return std::nullopt;
    m_observer.appendLog(*refusal);
    if (logToChat) {
        // A refusal, whatever its words: the row says the edit was not made.
        m_observer.appendMessage(ChatMessageFactory::newAssistantMessage(*refusal, ChatFailureKind::failed));
        m_observer.logActivity(QStringLiteral("exclamationmark.shield"), QStringLiteral("Memory block"), summary);
    }
    apiMessages.append(toolCallConversationMessage("assistant", toolCallMessage(name, args)));
    apiMessages.append(toolCallConversationMessage(
        "user", QStringLiteral("Tool blocked by project memory:\n") + *refusal
            + QStringLiteral("\n\nRespond to the user — do not retry this edit until they confirm override.")));
    return refusal;
}

std::optional<QString> ToolCallRunner::reflectResult(const QString& name, const ToolSpec& traits,
                                   const std::optional<QString>& projectRoot, const ToolResult& result, bool logToChat,
                                   bool streaming, const std::optional<QUuid>& jobID, const CallWords& words,
                                   AgentRunContext& run)
{
    const QString& output = result.text;
    const bool errorMarked = ToolResultReading::errorMarked(result, traits);
    if (errorMarked) {
        recordBuildError(run, Text::prefix(output, 120));
        if (traits.failureSetsBuildError) {
            const std::optional<ParsedUserJob> job = m_loop.toolStatus().liveParsedJob(run.taskRow);
            m_observer.touchLiveActivityForRow(run.taskRow, AgentWorkStatus::buildDiagnosisLine(run.lastBuildError),
                                               job ? std::optional<QString>(job->workerProjectTitle()) : std::nullopt);
        }
    } else if (traits.successClearsBuildError && ToolResultReading::buildSucceeded(result).value_or(result.ok)) {
        recordBuildError(run, std::nullopt);
    }

    run.stats.recordSuccess(traits, result);
    publishStats(run);

    if (streaming) {
        m_observer.appendLog(errorMarked ? QStringLiteral("— failed: ") + Text::prefix(output, 160)
                                              : QStringLiteral("— done"));
    } else {
        m_observer.appendLog(output);
    }
    m_observer.appendThought(words.cursor + QStringLiteral(" → ") + Text::prefix(output, 800),
                  !result.ok ? AgentThoughtPhase::diagnosis : AgentThoughtPhase::tool);

    // Every tool step may move the worker counts; one that made a file counts for its
    // worker mission at once.
    if (result.ok)
        m_observer.instantSliceFinished(name, jobID);
    m_observer.workerProgressChanged();

    if (logToChat) {
        if (result.ok) {
            m_observer.appendMessage(ChatMessageFactory::newChatMessage(ChatMessageRole::toolLog, words.cursor));
            m_observer.logActivity(ToolCallWording::activityIcon(name), words.cursor, words.summary);
        } else {
            m_observer.logActivity(QStringLiteral("xmark.circle.fill"), words.cursor, words.summary);
            return projectRoot.value_or(m_host.activeChatProjectPath().value_or(QString()));
        }
    }
    return std::nullopt;
}

void ToolCallRunner::reflectToolEffects(const QString& name, const QList<ToolEffect>& effects,
                                        const std::optional<QString>& projectRoot, const QString& summary)
{
    for (const ToolEffect& effect : effects) {
        if (const auto* written = std::get_if<ToolEffects::FileWritten>(&effect)) {
            // An empty file has nothing to show.
            if (!written->content.isEmpty()) {
                ChatMessage row = ChatMessageFactory::newChatMessage(ChatMessageRole::canvas, written->path);
                row.canvasPath = written->path;
                row.canvasContent = written->content;
                m_observer.appendMessage(row);
                m_observer.showCanvas(written->path, written->content, label(syntaxLanguageFrom(written->path)));
            }
            m_observer.fileMutated(written->path);
        } else if (const auto* changed = std::get_if<ToolEffects::FileChanged>(&effect)) {
            m_observer.fileMutated(changed->path);
        } else if (const auto* opened = std::get_if<ToolEffects::ProjectOpened>(&effect)) {
            m_observer.openProject(opened->folder, false);
        } else if (const auto* scaffolded = std::get_if<ToolEffects::ProjectScaffolded>(&effect)) {
            m_observer.openProject(scaffolded->folder, true);
            m_observer.fileMutated(projectRoot.value_or(QString()));
        } else if (const auto* media = std::get_if<ToolEffects::MediaCreated>(&effect)) {
            ChatMessage row = ChatMessageFactory::newChatMessage(ChatMessageRole::media, summary);
            row.mediaPath = media->path;
            m_observer.appendMessage(row);
            m_observer.mediaGenerated(media->path, name);
        } else if (const auto* browsed = std::get_if<ToolEffects::BrowserNavigated>(&effect)) {
            m_observer.browserAction(browsed->url);
        }
    }
}

QCoro::Task<ToolResult> ToolCallRunner::runOneTool(QString name, QJsonObject args, std::optional<QString> projectRoot,
                                             AIMessages& apiMessages, bool logToChat, std::optional<QUuid> jobID,
                                             AgentRunContext& run)
{
    std::optional<WorkspacePath> folder = WorkspacePath::from(projectRoot);
    return runTool(std::move(name), std::move(args), std::move(projectRoot), std::move(folder), apiMessages,
                   logToChat, jobID, run);
}

QCoro::Task<ToolResult> ToolCallRunner::runOneToolInFolder(QString name, QJsonObject args,
                                                           std::optional<WorkspacePath> folder, AIMessages& apiMessages,
                                                           bool logToChat, std::optional<QUuid> jobID,
                                                           AgentRunContext& run)
{
    std::optional<QString> projectRoot = folder ? std::optional<QString>(folder->text()) : std::nullopt;
    return runTool(std::move(name), std::move(args), std::move(projectRoot), std::move(folder), apiMessages,
                   logToChat, jobID, run);
}

QCoro::Task<ToolResult> ToolCallRunner::runTool(QString name, QJsonObject args, std::optional<QString> projectRoot,
                                                std::optional<WorkspacePath> folder, AIMessages& apiMessages,
                                                bool logToChat, std::optional<QUuid> jobID, AgentRunContext& run)
{
    const QPointer<QObject> self(&m_context);
    const ToolSpec traits = toolCallTraits(name);

    const bool mayAsk = toolCallMayAsk(name, traits, run.origin);
    const CallWords words = announceTool(name, traits, args, logToChat, run, !mayAsk);

    // A media tool on a task that asks for no image: refused before anything reaches the
    // conversation or the chat.
    if (const std::optional<QString> refusal = refuseMediaTool(name, traits, run))
        co_return ToolResult::refusedBy(ToolRefusal::runRules, *refusal);

    postGpuConnectNotice(name, traits);

    if (const std::optional<QString> refusal
        = refuseByProjectMemory(name, traits, args, projectRoot, apiMessages, logToChat, words.summary))
        co_return ToolResult::refusedBy(ToolRefusal::runRules, *refusal);

    // Run.
    const bool streaming = traits.streamsTerminal;
    const ToolCallStreamScope streamScope(m_context, m_observer, streaming);

    if (traits.showsTerminal)
        m_observer.showTerminal();

    ToolResult result;
    const QString prompt = m_host.lastUserPrompt();
    // A call the user here must confirm first is never moved to another host: the
    // dispatcher asks before it runs.
    std::optional<ToolResult> remote;
    if (!ToolExecutor::confirmsHere(name, run.origin)) {
        remote = co_await m_host.offloadTool(name, args.toVariantMap(), projectRoot, prompt, run.cancel);
        if (!self)
            throw AwaitingObjectGone{};
    }
    if (remote) {
        m_loop.toolStatus().appendRouteThought(
            RemoteOffloadService::banner(ResourceStabilityMonitor::shared().bestRemoteHost()));
        // A step on the other machine has no effects here.
        result = std::move(*remote);
    } else {
        // The repaired arguments serve the dispatch only; everything after it,
        // the conversation included, keeps what the model wrote.
        const QVariantMap callArgs
            = AgentToolArgumentRepair::repairedToolArgs(name, args, projectRoot, prompt).toVariantMap();
        // The call carries the run's origin: a marked tool asks the user here first
        // when the run works for another device.
        const RequestOrigin origin = run.origin;
        const ToolFindings findings = toolFindings(self, m_observer);
        const auto dispatch = [name, callArgs, folder, origin, findings](const CancelToken& cancel) {
            return ToolExecutor::callInFolder(name, callArgs, folder,
                                              ToolContext{QString(), cancel, {}, origin, findings.feed, findings.thought});
        };
        ToolResult dispatched = co_await runBlocking(&m_context, dispatch, run.cancel);
        result = std::move(dispatched);
    }

    // The row of a call that asked first: what was done, or that it was not.
    if (mayAsk) {
        const QString line = !result.ok
            ? QStringLiteral("Not done: ") + ToolCallText::nameAsWords(name) + QLatin1Char(' ')
                + ToolCallText::fileName(args)
            : words.cursor;
        m_observer.recordRunWork(run.taskRow, name, line, words.summary, args, logToChat);
    }

    // Reflect the result.
    const std::optional<QString> quietFailureRoot
        = reflectResult(name, traits, projectRoot, result, logToChat, streaming, jobID, words, run);
    if (quietFailureRoot) {
        // The repair may build or scaffold; the run waits for it, the window does not.
        co_await m_observer.appendToolFailureSilently(result.text, *quietFailureRoot, run.cancel);
        if (!self)
            throw AwaitingObjectGone{};
    }
    reflectToolEffects(name, result.effects, projectRoot, words.summary);

    if (traits.kind == ToolKind::build) {
        QString repaired = co_await m_loop.postBuild().runPostBuildRepairs(args, projectRoot, logToChat, result);
        if (!self)
            throw AwaitingObjectGone{};
        result.text = repaired;
    }

    apiMessages.append(toolCallConversationMessage("assistant", toolCallMessage(name, args)));
    apiMessages.append(toolCallConversationMessage(
        "user", QStringLiteral("Tool result:\n") + result.text
            + QStringLiteral("\n\nKeep going — run more tools until DONE, then short plain-English summary for the "
                             "user (no JSON).")
            + maxModeWriteHint(name)));
    co_return result;
}
