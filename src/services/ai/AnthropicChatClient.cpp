/*
 * Carries one chat turn over Anthropic's Messages API. anthropicChat() settles the URL, has
 * requestBody() translate messages and tools into the wire form, sends the request and hands the
 * response to readAnthropicReply(). That function checks transport, status and JSON shape in turn
 * before it gathers the content blocks into either tool calls or a text reply. Failures at any of
 * these stages return as an error, and a successful result is marked with the model that answered.
 */
#include "services/ai/AnthropicChatClient.h"

#include "platform/Text.h"
#include "platform/UrlText.h"
#include "services/ai/AIHttp.h"
#include "services/ai/StreamedReplies.h"
#include "services/ai/OfferedTools.h"
#include "services/ai/RemoteChatWire.h"
#include "services/ai/ReplyReasoning.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace AIClient {

namespace {

using namespace std::chrono_literals;

// Rebuilds each tool in Anthropic's flat shape of name, description and input_schema. An entry
// without a string name is left out, as a call could not refer to it.
QJsonArray anthropicTools(const QJsonArray& tools)
{
    QJsonArray converted;
    for (const QJsonValue& entry : tools) {
        const QJsonObject source = toolFunction(entry);
        const QJsonValue name = source.value(QStringLiteral("name"));
        if (!name.isString())
            continue;
        QJsonObject tool{{QStringLiteral("name"), name}};
        const QJsonValue description = source.value(QStringLiteral("description"));
        if (description.isString())
            tool.insert(QStringLiteral("description"), description);
        const QJsonValue parameters = source.value(QStringLiteral("parameters"));
        // The schema is a required field, so a tool without parameters gets an object schema with
        // no properties.
        tool.insert(QStringLiteral("input_schema"),
                    parameters.isObject() ? parameters.toObject()
                                          : QJsonObject{{QStringLiteral("type"), QStringLiteral("object")},
                                                        {QStringLiteral("properties"), QJsonObject()}});
        converted.append(tool);
    }
    return converted;
}

// The Messages API takes system text as a field of its own and not as a message role, so it is
// collected apart from the conversation while the other messages keep their order.
QJsonObject requestBody(const QString& model, AgentMode mode, const AIMessages& messages,
                        const std::optional<QJsonArray>& tools)
{
    QString system;
    QJsonArray wire;
    for (const auto& message : messages) {
        const QString role = message.value(QStringLiteral("role"));
        const QString content = message.value(QStringLiteral("content"));
        if (role == QLatin1String("system")) {
            // System messages "A" and "B" become "A", a blank line, then "B"; an empty first one
            // leaves no leading gap.
            system = system.isEmpty() ? content : system + QStringLiteral("\n\n") + content;
            continue;
        }
        // Only "user" and "assistant" go out as roles, so a message with the role "tool", for
        // example, is sent as "user".
        wire.append(QJsonObject{
            {QStringLiteral("role"), role == QLatin1String("assistant") ? role : QStringLiteral("user")},
            {QStringLiteral("content"), content}});
    }
    // The API refuses an empty message list, which a conversation of system messages alone would
    // produce.
    if (wire.isEmpty())
        wire.append(QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                {QStringLiteral("content"), QStringLiteral("Hello")}});

    QJsonObject body{{QStringLiteral("model"), model}, {QStringLiteral("messages"), wire}};
    insertRemoteSampling(body, mode);
    if (!system.isEmpty())
        body.insert(QStringLiteral("system"), system);
    if (tools && !tools->isEmpty())
        body.insert(QStringLiteral("tools"), anthropicTools(*tools));
    return body;
}

// Turns the response into a result or an error. onDelta is called at most once, with the complete
// text, and only for a text reply; text that accompanies tool calls goes into the result alone.
AIOutcome<AIChatResult> readAnthropicReply(const HttpClient::Response& response, const AITextCallback& onDelta,
                                           const std::optional<QJsonArray>& tools, const AIKeyOwner& keyOwner)
{
    // The status and body mean something only once the exchange completed, so the transport
    // failure is tested first.
    if (response.error != HttpClient::TransportError::None)
        return transportError(response);
    if (response.status != 200) {
        const QString text = bodyText(response.body);
        const QString status = QString::number(response.status);
        // The words "invalid API key" make isAuthFailure() recognise the error, and the key
        // owner's field, when known, tells the user where to look.
        if (response.status == 401 || response.status == 403)
            return aiError(QStringLiteral("Anthropic HTTP ") + status + QStringLiteral(" — invalid API key: ")
                           + Text::prefix(text, 200)
                           + (keyOwner.keyField.isEmpty() ? QString() : QStringLiteral(" — check ") + keyOwner.keyField));
        // Unlike the key rejection above, this error carries the server's requested wait, which
        // matters for a 429.
        return httpStatusError(QStringLiteral("Anthropic HTTP "), response, 300);
    }
    const AIOutcome<QJsonValue> json = parseReplyBody(response.body, &StreamedReplies::foldAnthropicEvents);
    if (!json.ok())
        return json.error();
    const QJsonValue content = json.value().toObject().value(QStringLiteral("content"));
    // A missing "content" is no array and ends here as well. An empty list passes and leads to a
    // reply with empty text.
    if (!json.value().isObject() || !isListOfObjects(content))
        return aiError(QStringLiteral("Bad Anthropic JSON"));
    AIReplyEnd end = replyEndOf(json.value().toObject().value(QStringLiteral("stop_reason")).toString());

    QString text;
    QString reasoning;
    QList<ToolExecutor::ParsedToolCall> calls;
    std::optional<QString> firstID;
    for (const QJsonValue& entry : content.toArray()) {
        const QJsonObject block = entry.toObject();
        const QString type = block.value(QStringLiteral("type")).toString();
        if (type == QLatin1String("text")) {
            text += block.value(QStringLiteral("text")).toString();
        } else if (type == QLatin1String("thinking")) {
            // Reasoning is kept apart from the answer, so it never reaches onDelta.
            reasoning = ReplyReasoning::joined(reasoning, block.value(QStringLiteral("thinking")).toString());
        } else if (type == QLatin1String("tool_use") && block.value(QStringLiteral("name")).isString()) {
            // Only the first call's id is kept, so this test must run before the append below. If
            // the first call has no string id, the id of a later one is not taken in its place.
            if (calls.isEmpty() && block.value(QStringLiteral("id")).isString())
                firstID = block.value(QStringLiteral("id")).toString();
            const QJsonValue input = block.value(QStringLiteral("input"));
            // Input that is missing or no object becomes {}, so the call always carries an object
            // as its arguments.
            calls.append(nativeCall(block.value(QStringLiteral("name")).toString(),
                                    input.isObject() ? input : QJsonValue(QJsonObject())));
        }
    }
    // A refusal outranks tool calls: they are dropped and the turn continues as a text reply.
    if (!calls.isEmpty() && end != AIReplyEnd::refused)
        return nativeCallsReply(std::move(calls), std::move(firstID), text, reasoning, end)
            .withConnectedVia(QStringLiteral("anthropic"));
    // Filled in before onDelta runs, so that the streamed text and the returned text are the same.
    // A refusal that came with its own words keeps them.
    if (end == AIReplyEnd::refused && Text::trimmed(text).isEmpty())
        text = QStringLiteral("The model declined to answer this request.");

    if (!text.isEmpty() && onDelta)
        onDelta(text);
    return textReply(text, tools, reasoning, end);
}

} // namespace

AIOutcome<AIChatResult> anthropicChat(const QString& baseURL, const QString& model, const QString& apiKey,
                                      AgentMode mode, const AIMessages& messages,
                                      const std::optional<QJsonArray>& tools, const AITextCallback& onDelta,
                                      const CancelToken* cancel, const AIKeyOwner& keyOwner)
{
    const QString base = UrlText::trimSlashes(baseURL);
    const auto url = endpointURL(base, base.endsWith(QLatin1String("/v1")) ? QStringLiteral("/messages")
                                                                          : QStringLiteral("/v1/messages"));
    if (!url)
        return aiError(QStringLiteral("Bad Anthropic URL"));

    HttpClient::Request request;
    request.method = QStringLiteral("POST");
    request.url = *url;
    // The API requires a version header, which fixes the request and reply format this code reads.
    // The key passes through headerValue() because a line break in it would split the header.
    request.headers = {{"Content-Type", "application/json"},
                       {"x-api-key", headerValue(apiKey)},
                       {"anthropic-version", "2023-06-01"}};
    request.body = QJsonDocument(requestBody(model, mode, messages, tools)).toJson(QJsonDocument::Compact);
    request.timeout = 300s;
    request.cancel = cancel;
    AIOutcome<AIChatResult> outcome = readAnthropicReply(HttpClient::send(request), onDelta, tools, keyOwner);
    // Only a success is marked with the model; an error passes through unchanged, with its wait
    // and transport kind.
    return outcome.ok() ? AIOutcome<AIChatResult>(outcome.value().answeredBy(model)) : outcome;
}

} // namespace AIClient
