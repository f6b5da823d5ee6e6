/*
 * Runs one chat turn against an Ollama server and turns the answer into a result or an error. The
 * retry loop in ollamaChat() hands ToolsInPrompt a send function, which builds the body, takes a
 * gate slot and posts; readOllamaReply() then interprets the response. The attempts share one
 * deadline, and an error that does not mean "busy" ends the loop at once.
 */
#include "services/ai/OllamaChatClient.h"

#include "platform/CancelToken.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "services/ai/AIEndpoints.h"
#include "services/ai/AIHttp.h"
#include "services/ai/StreamedReplies.h"
#include "services/ai/GPUComputePolicy.h"
#include "services/ai/GPUIdleCoordinator.h"
#include "services/ai/OllamaRequestGate.h"
#include "services/ai/ToolsInPrompt.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace AIClient {

namespace {

using namespace std::chrono_literals;

constexpr int kAttempts = 5;
// The ceiling for a single post; the time left for the turn can shorten it.
constexpr std::chrono::milliseconds kRequestTimeout = 300s;

QJsonObject chatBody(const QString& model, AgentMode mode, const AIMessages& messages,
                     const std::optional<QJsonArray>& tools)
{
    QJsonArray wireMessages;
    for (const auto& message : messages) {
        QJsonObject entry;
        for (auto it = message.cbegin(); it != message.cend(); ++it)
            entry.insert(it.key(), it.value());
        wireMessages.append(entry);
    }

    QJsonObject options{{QStringLiteral("num_ctx"), 4096},
                        {QStringLiteral("temperature"), mode == AgentMode::max ? 0.12 : 0.35}};
    const QJsonObject gpu = GPUComputePolicy::ollamaOptions();
    // Inserted after the fixed options, so a GPU option with the same key replaces the value set
    // above.
    for (auto it = gpu.constBegin(); it != gpu.constEnd(); ++it)
        options.insert(it.key(), it.value());

    // A keep_alive of 0 makes Ollama drop the model right after the reply, while "30m" keeps it
    // loaded for the next turn.
    const bool quiet = GPUComputePolicy::Settings::gpuIsQuietIdle.value();
    QJsonObject body{{QStringLiteral("model"), model},
                     {QStringLiteral("messages"), wireMessages},
                     {QStringLiteral("stream"), false},
                     {QStringLiteral("options"), options},
                     {QStringLiteral("keep_alive"), quiet ? QJsonValue(0) : QJsonValue(QStringLiteral("30m"))}};
    const QString lowerModel = model.toLower();
    // Other models get no "think" key at all: "qwen2.5-coder:7b" contains neither word, so its
    // body goes without one.
    if (lowerModel.contains(QLatin1String("qwen3")) || lowerModel.contains(QLatin1String("deepseek")))
        body.insert(QStringLiteral("think"), false);
    // An empty list is still sent; the key is missing just when the caller passed no list.
    if (tools)
        body.insert(QStringLiteral("tools"), *tools);
    return body;
}

// Rules out failures from the outside in (transport, status, JSON, message shape) before it reads
// the message. Native calls take precedence over text, and a reply that has them does not reach
// onDelta.
AIOutcome<AIChatResult> readOllamaReply(const HttpClient::Response& response, const AITextCallback& onDelta,
                                        const std::optional<QJsonArray>& tools)
{
    if (response.error != HttpClient::TransportError::None)
        return transportError(response);
    if (response.status != 200)
        return aiError(QStringLiteral("Ollama HTTP %1: %2")
                           .arg(response.status)
                           .arg(bodyText(response.body).left(200)));
    const AIOutcome<QJsonValue> json = parseReplyBody(response.body, &StreamedReplies::foldOllamaLines);
    if (!json.ok())
        return json.error();
    const QJsonObject answer = json.value().toObject();
    const QJsonValue message = answer.value(QStringLiteral("message"));
    if (!message.isObject())
        return aiError(QStringLiteral("Bad Ollama response"));
    const QJsonObject reply = message.toObject();
    const AIReplyEnd end = replyEndOf(answer.value(QStringLiteral("done_reason")).toString());
    const QString text = reply.value(QStringLiteral("content")).toString();
    // Where the model thinks apart ("think" on, or a server that always splits it).
    const QString reasoning = reply.value(QStringLiteral("thinking")).toString();

    QList<ToolExecutor::ParsedToolCall> calls;
    std::optional<QString> firstID;
    const QJsonValue callList = reply.value(QStringLiteral("tool_calls"));
    if (isListOfObjects(callList)) {
        for (const QJsonValue& entry : callList.toArray()) {
            const QJsonObject call = entry.toObject();
            const QJsonValue function = call.value(QStringLiteral("function"));
            const QJsonValue name = function.toObject().value(QStringLiteral("name"));
            // An entry without a function map or a text name is skipped. If that leaves no calls,
            // the reply is read as text.
            if (!function.isObject() || !name.isString())
                continue;
            // The id can come from the first accepted call alone; if that one has none, a later
            // call's id is not used in its place.
            if (calls.isEmpty() && call.value(QStringLiteral("id")).isString())
                firstID = call.value(QStringLiteral("id")).toString();
            calls.append(nativeCall(name.toString(), function.toObject().value(QStringLiteral("arguments"))));
        }
    }
    if (!calls.isEmpty())
        return nativeCallsReply(std::move(calls), std::move(firstID), text, reasoning, end);

    // The reply is not streamed, so the callback gets the whole text in one piece.
    if (!text.isEmpty() && onDelta)
        onDelta(text);
    return textReply(text, tools, reasoning, end);
}

} // namespace

AIOutcome<AIChatResult> ollamaChat(const QString& baseURL, const QString& model, AgentMode mode,
                                   const AIMessages& messages,
                                   const std::optional<QJsonArray>& tools,
                                   const AITextCallback& onDelta, const CancelToken* cancel,
                                   std::chrono::milliseconds timeLimit)
{
    const auto url = endpointURL(baseURL, QStringLiteral("/api/chat"));
    if (!url)
        return aiError(QStringLiteral("Bad Ollama URL"));

    GPUIdleCoordinator::recordActivityFromAnyThread(QStringLiteral("ollama chat"));
    const int slotLimit = isLanHost(baseURL) ? 1 : 2;
    Clock& clock = Clock::shared();
    // Fixed before the first attempt on a monotonic clock, so waits for a slot and pauses between
    // attempts use up the same budget, and a change of the wall clock does not move it.
    const qint64 deadline = clock.monotonicMs() + timeLimit.count();

    for (int attempt = 0;; ++attempt) {
        const std::chrono::milliseconds remaining(deadline - clock.monotonicMs());
        if (remaining <= 0ms)
            return transportError(HttpClient::TransportError::TimedOut);
        // Builds the body from its own arguments rather than the outer messages and tools, so that
        // ToolsInPrompt decides what is sent. The slot lives as long as one call of this function,
        // so none is held during the pause before a retry.
        const auto send = [&](const AIMessages& turn, const std::optional<QJsonArray>& turnTools) {
            const QByteArray body = QJsonDocument(chatBody(model, mode, turn, turnTools)).toJson(QJsonDocument::Compact);
            OllamaRequestGate::Slot slot(OllamaRequestGate::shared(), slotLimit, cancel);
            // The wait for a slot was cancelled and nothing was sent. The made-up response lets
            // readOllamaReply() report this like any other transport error.
            if (!slot.held()) {
                HttpClient::Response stopped;
                stopped.error = HttpClient::TransportError::Cancelled;
                return stopped;
            }
            // Measured again because the wait for a slot may have been long. With 400 s left the
            // post gets 300 s, with 20 s left it gets 20 s, and past the deadline the lower bound
            // still gives a positive 1 ms.
            const std::chrono::milliseconds left(deadline - clock.monotonicMs());
            return postJson(*url, body, std::clamp(left, 1ms, kRequestTimeout), cancel);
        };
        const HttpClient::Response response = ToolsInPrompt::send(baseURL, model, messages, tools, send);
        AIOutcome<AIChatResult> outcome = readOllamaReply(response, onDelta, tools);
        if (outcome.ok())
            return outcome.value().answeredBy(model);
        // The last attempt hands back its own error, busy or not.
        if (attempt == kAttempts - 1 || !isOllamaBusyError(outcome.error()))
            return outcome;
        // Attempts 0 to 3 are followed by pauses of 0.5, 1, 2 and 4 seconds, 7.5 seconds together.
        // A pause cut short by the token ends the turn as cancelled.
        if (!clock.sleepFor(500ms * (1 << attempt), cancel))
            return transportError(HttpClient::TransportError::Cancelled);
    }
}

} // namespace AIClient
