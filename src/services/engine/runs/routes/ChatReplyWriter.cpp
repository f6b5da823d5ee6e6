/*
 * Turns a prompt into a message list, picks the models that may answer, calls them and cleans the
 * text that comes back. The conversational path has a fixed order: conversationFor assembles the
 * messages, replyCandidates lists the models with the preferred one first, and a loop asks them in
 * turn until one gives text. The writing path asks a single model under a time limit. An empty
 * optional covers a stop, a failure and a missing registry alike, while AwaitingObjectGone is
 * thrown when the owner is found destroyed after an await. Neither path adds its reply to the
 * chat.
 */
#include "services/engine/runs/routes/ChatReplyWriter.h"

#include "models/ModelAnswer.h"
#include "platform/RunBlocking.h"
#include "platform/Text.h"
#include "services/ai/AIClient.h"
#include "services/chat/ChatSelfLearnStore.h"
#include "services/chat/ChatWebSearch.h"
#include "services/chat/MessageFormatting.h"
#include "services/engine/live/ActivityRecorder.h"
#include "services/engine/live/ConnectionCheck.h"
#include "services/engine/live/ProgressReporter.h"
#include "services/engine/loop/AgentLoop.h"
#include "services/engine/loop/ModelFailure.h"
#include "services/engine/loop/ModelStepCaller.h"
#include "services/engine/runs/ChatReplyCleanup.h"
#include "services/engine/runs/ChatReplyWording.h"
#include "services/foundation/PlatformWords.h"
#include "services/foundation/StudioPreferences.h"
#include "services/prompts/AppConfig.h"
#include "services/routing/ModelAvailabilityCache.h"
#include "services/routing/ModelRegistry.h"
#include "services/understanding/LocalIntentRouter.h"

#include <QPointer>
#include <algorithm>

// The two replies made of text alone: a conversational reply and a piece of writing.
// Each is a plain model call without tool definitions; a failure gives no reply, and the
// caller moves on to another route.

namespace {

// conversationFor joins the learned hints directly to this text, which is why it ends in a newline
// and why its last point can say "(below)". The LIVE WEB DATA block it mentions comes later, as a
// system message of its own.
QString chatReplyPersona()
{
    return QStringLiteral("You are DUZIVE — a thoughtful partner on ") + PlatformWords::usersMachine()
           + QStringLiteral(
               ". Talk like a skilled colleague, not a robot.\n"
               "- Match their energy: casual for small talk, structured for plans, precise for technical questions.\n"
               "- Use short paragraphs; bullets only when listing options.\n"
               "- For ideas and \"what if\" chats: explore trade-offs, ask one clarifying question at most, never "
               "jump to scaffolding.\n"
               "- LIVE WEB DATA: for weather, news, prices, sports, facts, and current events you HAVE live web "
               "search ")
           + PlatformWords::onThisMachine()
           + QStringLiteral(
               ".\n"
               "  When a LIVE WEB DATA block is injected below, use it directly — never say you cannot browse or lack "
               "real-time data.\n"
               "- Do NOT output tool JSON. Do NOT say you cannot run tools unless they explicitly asked you to build "
               "something.\n"
               "- Do NOT create projects or run builds unless the user clearly says create/make/build/scaffold a "
               "project or app.\n"
               "- Remember patterns from past chats ")
           + PlatformWords::onThisMachine() + QStringLiteral(" (below) and reply in the same natural tone.\n");
}

// The raw literal starts with a line break and an empty line, so that once appended to the persona
// and the hints it reads as a separate section.
const QString kChatReplyCodeGenerator = QStringLiteral(R"TXT(

CODE GENERATOR (mandatory for this request):
- You are a code generator. When the user asks for code, scripts, servers, configs, or "full code", WRITE complete runnable files — never tell them to "go set it up", "install manually", or "follow these steps instead of code".
- Shell/server/install requests: reply with ONE complete ```bash fenced block containing the full install.sh (#!/usr/bin/env bash, set -euo pipefail, error handling, comments). Do NOT write numbered setup steps or prose instructions instead of code. At most one short intro line, then ```bash immediately.
- Python/Node/etc.: output complete files with imports, main guard, and CLI entry when relevant.
- No lazy placeholders like "add your API key here" without showing the exact variable line, e.g. TWITTER_API_KEY="${TWITTER_API_KEY:-}".
- Use markdown fenced code blocks (```bash, ```python, etc.) for every file.
- Do not truncate or summarize code with "..." — output the full implementation the user asked for.
- NEVER refuse, defer, or claim a request is "too large" or limited to ~8k tokens. Write the ENTIRE answer in one reply. No "Note:" disclaimers about token limits or follow-ups.)TXT");

// Unlike the chat persona, this prompt is sent without learned hints or web data, so the writing
// depends on the request alone.
QString writingReplyPrompt()
{
    return QStringLiteral("You are DUZIVE on ") + PlatformWords::usersMachine()
           + QStringLiteral(". Write exactly what they asked — full text, complete sentences.\n"
                            "No tool JSON. No \"I will create\" — output the actual writing. Match length they "
                            "asked for (e.g. one page ≈ 300-500 words).");
}

// The role and content keys are the usual shape of a chat-completion message; the callers here use
// the roles system and user.
QMap<QString, QString> chatReplyMessage(const QString& role, const QString& content)
{
    return {{QStringLiteral("role"), role}, {QStringLiteral("content"), content}};
}

// The step time-out has no text of its own; this wording keeps it recognisable as a
// slow model ("timed out") wherever the line is read again.
QString writingReplyFailure(const ModelStepOutcome& outcome)
{
    // get_if gives null when the outcome holds something else, so the time-out case falls through
    // without an exception. The caller has already ruled out a real answer.
    if (const auto* error = std::get_if<AIClientError>(&outcome))
        return error->description;
    // The cast drops any fraction: a limit of 90.5 would read "90 s".
    return QStringLiteral("The model timed out after %1 s").arg(qint64(ChatReplyWording::kWritingReplyTimeoutSeconds));
}

} // namespace

// Returns the first non-empty text. If A fails, B answers and C is still waiting, A leaves a log
// line, B's text is returned and C is not called. The learned store gets one entry per request,
// not one per model, and none after a stop. The parameters are values because the coroutine
// outlives the call expression that started it.
QCoro::Task<std::optional<QString>> ChatReplyWriter::conversationalReply(QString prompt, ModelProfile profile,
                                                                         MasterTaskIntent::Kind masterKind,
                                                                         CancelToken stop)
{
    const Parts& parts = m_parts;
    // The cheap refusal first: a long prompt costs no registry, network or progress work.
    if (Text::length(prompt) > ChatReplyWording::kConversationalPromptLimit || !parts.registry())
        co_return std::nullopt;
    // QPointer clears itself when the owner is destroyed, so the code after an await can find out
    // before it touches parts that belong to it.
    const QPointer<QObject> self(&parts.owner);

    ModelRegistry* registry = parts.registry();
    const std::optional<ModelProfile> asked = profile;
    const ModelProfile preferred = co_await registry->resolveUsableProfile(asked);
    if (!self)
        throw AwaitingObjectGone{};

    parts.progress.apply(0.15, QStringLiteral("Thinking"), preferred.name, preferred.name);
    parts.activity.pushThinking(QStringLiteral("Chat via ") + preferred.name, AgentThinkingLineKind::thought);
    // Worked out once, so the success and the failure entry are filed under the same kind.
    const QString intentKind = ChatReplyWording::learnedIntentKind(masterKind);
    // Built before the loop and sent unchanged to each candidate: however many models are tried,
    // the hints are read once and the web is searched at most once.
    const AIMessages messages = co_await conversationFor(prompt, stop);
    // The list holds at least the preferred profile, so without a stop one call is made even when
    // routing to other models is off.
    const QList<ModelProfile> candidates = co_await replyCandidates(preferred);

    for (qsizetype i = 0; i < candidates.size(); ++i) {
        // Stopped: no call starts, and a stop is no failed reply to learn from.
        if (stop.isCancelled())
            co_return std::nullopt;
        const ModelProfile candidate = candidates[i];
        const AITextCallback onRoute = parts.agentLoop.modelStep().aiRouteLogger();
        const AITextCallback noDelta;
        const std::optional<QJsonArray> noTools;
        const AIOutcome<AIChatResult> outcome
            = co_await AIClient::chatTask(&parts.owner, candidate, AgentMode::fast, messages, noTools, noDelta, onRoute,
                                          stop);
        if (!self)
            throw AwaitingObjectGone{};
        // Tested before the outcome is read: a reply that arrives along with a stop is dropped,
        // and an error brought about by the stop is not logged as the model's failure.
        if (stop.isCancelled())
            co_return std::nullopt;
        if (!outcome.ok()) {
            parts.activity.appendLog(QStringLiteral("Chat via ") + candidate.name + QStringLiteral(": ")
                                        + outcome.error().description);
            continue;
        }
        // Only a reply that ended normally is cleaned. Any other ending goes to failedAnswer, and
        // non-empty text from either branch ends the loop.
        const QString text = outcome.value().end == AIReplyEnd::complete
            ? ChatReplyCleanup::clean(outcome.value().content)
            : ModelFailure::failedAnswer(outcome.value());
        // Cleaning can leave nothing of a reply; that counts as no answer and the next model is
        // asked.
        if (text.isEmpty())
            continue;
        // Uses the candidate that answered, which may differ from the preferred model named on the
        // progress bar.
        parts.connectionCheck.showAnswer({outcome.value().connectedVia, outcome.value().model, candidate.id});
        const std::optional<QString> tone = LocalIntentRouter::looksLikeCasualChat(prompt.toLower())
            ? std::optional<QString>(QStringLiteral("casual"))
            : std::nullopt;
        // The lambda holds copies, since it runs on another thread.
        const auto recordSuccess = [prompt, intentKind, tone] {
            ChatSelfLearnStore::record(prompt, intentKind, true, tone);
        };
        co_await runBlocking(&parts.owner, recordSuccess);
        co_return text;
    }

    // Reached when each candidate failed or gave empty text; stops have returned earlier.
    const auto recordFailure = [prompt, intentKind] {
        ChatSelfLearnStore::record(prompt, intentKind, false, std::nullopt);
    };
    co_await runBlocking(&parts.owner, recordFailure);
    co_return std::nullopt;
}

// The order is persona with hints, then web data if needed, then the user's prompt last. A request
// that needs a search gives three messages, others two.
QCoro::Task<AIMessages> ChatReplyWriter::conversationFor(QString prompt, CancelToken stop)
{
    const Parts& parts = m_parts;
    // The learned store reads its file: off the main thread.
    const auto readHints = [] { return ChatSelfLearnStore::systemHintsBlock(); };
    const QString hints = co_await runBlocking(&parts.owner, readHints);
    QString system = chatReplyPersona() + hints;
    if (AppConfig::looksLikeCodeScriptInstallRequest(prompt))
        system += kChatReplyCodeGenerator;
    AIMessages messages{chatReplyMessage(QStringLiteral("system"), system)};

    if (ChatWebSearch::needsWebSearch(prompt)) {
        parts.activity.pushThinking(QStringLiteral("Searching the web for live data…"), AgentThinkingLineKind::thought);
        // The worker receives the stop token, so a stop can reach a search already under way. It
        // returns its thinking lines instead of recording them, and they are written after the
        // await.
        const auto fetchLive = [prompt](const CancelToken& cancel) {
            return ChatWebSearch::liveWebContext(prompt, &cancel);
        };
        const ChatWebSearch::LiveContext live = co_await runBlocking(&parts.owner, fetchLive, stop);
        for (const QString& line : live.thinking)
            parts.activity.appendThought(line, AgentThoughtPhase::reasoning);
        // Even an empty context goes in: the model should see that a search ran.
        messages.append(chatReplyMessage(QStringLiteral("system"), live.context));
    }
    messages.append(chatReplyMessage(QStringLiteral("user"), prompt));
    co_return messages;
}

// With preferred B and listed profiles A, B and C, of which C is offline, the result is B, A. When
// both routing preferences are off it is B alone.
QCoro::Task<QList<ModelProfile>> ChatReplyWriter::replyCandidates(ModelProfile preferred)
{
    const Parts& parts = m_parts;
    const QPointer<QObject> self(&parts.owner);
    QList<ModelProfile> candidates{preferred};
    const StudioPreferences& preferences = StudioPreferences::shared();
    if (!(preferences.autoModelRoute() || preferences.useAllModelsEnabled()) || !parts.registry())
        co_return candidates;

    ModelRegistry* registry = parts.registry();
    // One refresh serves the whole list: it would answer the same for each profile.
    const QSet<QUuid> online = co_await registry->availabilityCache().refresh(registry);
    if (!self)
        throw AwaitingObjectGone{};
    QList<ModelProfile> kept;
    // A local copy keeps the indexes valid if the registry's list changes while a profile is being
    // resolved.
    const QList<ModelProfile> listed = registry->profiles();
    for (qsizetype i = 0; i < listed.size(); ++i) {
        const ModelProfile candidate = listed[i];
        // The registry is fetched afresh each round, because it may have gone during the previous
        // await; a null one skips the remaining profiles.
        if (!online.contains(candidate.id) || !parts.registry())
            continue;
        const ModelProfile resolved = co_await parts.registry()->resolvedProfile(candidate);
        if (!self)
            throw AwaitingObjectGone{};
        kept.append(resolved);
    }
    for (const ModelProfile& candidate : kept) {
        // Compared by id, so the preferred profile is not asked a second time when the registry
        // lists it too.
        const bool known = std::any_of(candidates.cbegin(), candidates.cend(),
                                       [&candidate](const ModelProfile& c) { return c.id == candidate.id; });
        if (!known)
            candidates.append(candidate);
    }
    co_return candidates;
}

// One attempt with one model: no other candidate is tried and nothing is written to the learned
// store.
QCoro::Task<std::optional<QString>> ChatReplyWriter::creativeWritingReply(QString prompt, ModelProfile profile,
                                                                      CancelToken stop)
{
    const Parts& parts = m_parts;
    if (!parts.registry())
        co_return std::nullopt;
    const QPointer<QObject> self(&parts.owner);

    const ModelProfile resolved = co_await parts.registry()->resolvedProfile(profile);
    if (!self)
        throw AwaitingObjectGone{};
    parts.activity.pushThinking(QStringLiteral("Calling ") + resolved.modelID + QStringLiteral(" for writing"),
                                   AgentThinkingLineKind::thought);

    const AIMessages messages{chatReplyMessage(QStringLiteral("system"), writingReplyPrompt()),
                              chatReplyMessage(QStringLiteral("user"), prompt)};
    QObject* context = &parts.owner;
    AgentLoop* loop = &parts.agentLoop;
    // The call listens to the token that withStepTimeout hands in, not to the outer stop directly,
    // so the time limit can end it as well.
    const ModelTurn turn = [context, loop, resolved, messages](CancelToken token) {
        return AIClient::chatTask(context, resolved, AgentMode::fast, messages, std::nullopt, AITextCallback(),
                                  loop->modelStep().aiRouteLogger(), std::move(token));
    };
    const ModelStepOutcome outcome
        = co_await parts.agentLoop.modelStep().withStepTimeout(ChatReplyWording::kWritingReplyTimeoutSeconds, turn,
                                                                  stop);
    if (!self)
        throw AwaitingObjectGone{};
    // Stopped: the run says so; a stop is no failed reply.
    if (stop.isCancelled())
        co_return std::nullopt;

    const auto* answer = std::get_if<AIChatResult>(&outcome);
    if (!answer) {
        parts.activity.appendLog(QStringLiteral("Writing reply failed: ") + writingReplyFailure(outcome));
        co_return std::nullopt;
    }
    // A reply made only of tool JSON is empty after stripping and trimming, and so gives no reply.
    const QString text = answer->end == AIReplyEnd::complete
        ? MessageFormatting::stripToolJSON(answer->content).trimmed()
        : ModelFailure::failedAnswer(*answer);
    if (text.isEmpty())
        co_return std::nullopt;
    parts.connectionCheck.showAnswer({answer->connectedVia, answer->model, resolved.id});
    co_return text;
}
