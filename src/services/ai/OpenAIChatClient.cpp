/*
 * Speaks the OpenAI chat protocol: one non-streamed chat turn, and the listing of a server's model
 * ids. openAIChat() prepares the request once and lets ToolsInPrompt send it through a function
 * that fills in the body. The response goes to readOpenAIReply(), which checks transport, status
 * and shape in that order and then settles on a refusal, native tool calls or text. Failures come
 * back as error values the caller has to test for.
 */
#include "services/ai/OpenAIChatClient.h"

#include "platform/Text.h"
#include "platform/UrlText.h"
#include "services/ai/AIEndpoints.h"
#include "services/ai/AIHttp.h"
#include "services/ai/StreamedReplies.h"
#include "services/ai/RemoteChatWire.h"
#include "services/ai/ToolsInPrompt.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace AIClient {

namespace {

using namespace std::chrono_literals;

// Such a base already ends in its version or compatibility segment, so the callers append the bare
// endpoint path instead of one that starts with "/v1".
bool endsWithVersionOrOpenAI(const QString& base)
{
    return base.endsWith(QLatin1String("/v1")) || base.endsWith(QLatin1String("/openai"));
}

// Takes a base in any of three forms: "host" and "host/v1" both become "host/v1/chat/completions",
// and an address that already ends in "/chat/completions" is used as it is.
std::optional<QString> completionsURL(const QString& baseURL)
{
    const QString base = UrlText::trimSlashes(baseURL);
    if (base.endsWith(QLatin1String("/chat/completions")))
        return endpointURL(base, QString());
    return endpointURL(base, endsWithVersionOrOpenAI(base) ? QStringLiteral("/chat/completions")
                                                            : QStringLiteral("/v1/chat/completions"));
}

void addBearer(HttpClient::Request& request, const QString& apiKey)
{
    // Without a key the header is left out altogether, for servers that ask for none.
    if (!apiKey.isEmpty())
        request.headers.append(qMakePair(QByteArray("Authorization"), "Bearer " + headerValue(apiKey)));
}

QJsonObject requestBody(const QString& model, AgentMode mode, const AIMessages& messages,
                        const std::optional<QJsonArray>& tools)
{
    QJsonObject body{{QStringLiteral("model"), model},
                     {QStringLiteral("messages"), roleContentMessages(messages)},
                     {QStringLiteral("stream"), false}};
    insertRemoteSampling(body, mode);
    if (tools) {
        QJsonArray wireTools;
        for (const QJsonValue& entry : *tools) {
            const QJsonValue function = entry.toObject().value(QStringLiteral("function"));
            // A wrapped definition is rebuilt from its function map, so "type" is present even if
            // the source lacked it and other keys beside the map are not sent. An entry without
            // such a map goes out unchanged.
            if (function.isObject())
                wireTools.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("function")},
                                             {QStringLiteral("function"), function}});
            else
                wireTools.append(entry);
        }
        // Sent also for an empty list, as the servers we speak to accept it.
        body.insert(QStringLiteral("tools"), wireTools);
        body.insert(QStringLiteral("tool_choice"), QStringLiteral("auto"));
    }
    return body;
}

std::optional<QJsonObject> firstChoice(const QJsonValue& reply)
{
    const QJsonValue list = reply.toObject().value(QStringLiteral("choices"));
    const QJsonArray choices = list.toArray();
    // A missing or mistyped "choices" turns into an empty array above, so this one test also
    // covers those cases and guards first() below.
    if (choices.isEmpty() || !isListOfObjects(list))
        return std::nullopt;
    const QJsonObject choice = choices.first().toObject();
    // Just the first choice is looked at; without a message map the whole reply counts as
    // malformed.
    if (!choice.value(QStringLiteral("message")).isObject())
        return std::nullopt;
    return choice;
}

// A text, or the joined "text" of a list of parts.
QString partText(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    QString text;
    // A value that is neither a text nor a list gives an empty array, and so an empty text.
    for (const QJsonValue& part : value.toArray())
        text += part.toObject().value(QStringLiteral("text")).toString();
    return text;
}

// The text of "content", which some servers send as a list of parts; parts of thought
// ("thinking", "reasoning": a text, or parts of their own) are reasoning.
void readContent(const QJsonValue& content, QString& text, QString& reasoning)
{
    // Plain text is assigned and leaves the reasoning alone. The parts below are appended instead,
    // behind whatever the caller already put into both strings.
    if (content.isString()) {
        text = content.toString();
        return;
    }
    for (const QJsonValue& entry : content.toArray()) {
        const QJsonObject part = entry.toObject();
        const QString type = part.value(QStringLiteral("type")).toString();
        // Parts of other types add nothing. A thought part is read from the key named like its
        // type, or from "text" when that key is missing: {"type": "thinking", "text": "a"} adds
        // "a" to the reasoning.
        if (type == QLatin1String("text"))
            text += part.value(QStringLiteral("text")).toString();
        else if (type == QLatin1String("thinking") || type == QLatin1String("reasoning"))
            reasoning += partText(part.value(type).isUndefined() ? part.value(QStringLiteral("text")) : part.value(type));
    }
}

// The message's reasoning field: "reasoning_content" (DeepSeek, vLLM, Qwen) or
// "reasoning" (OpenRouter, Groq, Ollama's compatible endpoint).
QString reasoningField(const QJsonObject& message)
{
    // The first key that holds a text wins, even an empty one; the second is then not looked at.
    for (const char* key : {"reasoning_content", "reasoning"}) {
        const QJsonValue value = message.value(QLatin1String(key));
        if (value.isString())
            return value.toString();
    }
    return QString();
}

// Every native call of the message, in order: "tool_calls", or the older single
// "function_call". An entry may carry its name and arguments itself, without the
// "function" object (llama.cpp's server documentation, and its older builds); an entry
// that names nothing is still a call, answered with what is wrong and never run.
QList<ToolExecutor::ParsedToolCall> nativeCalls(const QJsonObject& message, std::optional<QString>& firstID)
{
    QList<ToolExecutor::ParsedToolCall> calls;
    QJsonArray list = message.value(QStringLiteral("tool_calls")).toArray();
    // The older field counts only when "tool_calls" gave nothing. Wrapping it in an entry of the
    // same shape lets the loop below handle both.
    if (list.isEmpty() && message.value(QStringLiteral("function_call")).isObject())
        list.append(QJsonObject{{QStringLiteral("function"), message.value(QStringLiteral("function_call"))}});
    for (const QJsonValue& entry : list) {
        const QJsonObject call = entry.toObject();
        // Falls back to the entry itself, which then has to carry "name" and "arguments".
        const QJsonObject function = call.value(QStringLiteral("function")).isObject()
            ? call.value(QStringLiteral("function")).toObject()
            : call;
        const QString name = function.value(QStringLiteral("name")).toString();
        // The placeholder makes the list non-empty, so a message with nothing but nameless calls
        // still goes back as a tool-call reply and not as text.
        if (Text::trimmed(name).isEmpty()) {
            calls.append({QString(), {}, QStringLiteral("a tool call named no tool")});
            continue;
        }
        // Only the first entry of the list can supply the id. After a nameless entry, or a first
        // call without an id, firstID stays unset even if later calls have one.
        if (calls.isEmpty() && call.value(QStringLiteral("id")).isString())
            firstID = call.value(QStringLiteral("id")).toString();
        calls.append(nativeCall(name, function.value(QStringLiteral("arguments"))));
    }
    return calls;
}

// Reads the reply in an order that matters: the reasoning field before the content, whose thought
// parts are added to it, and the refusal before the tool calls, since a refused reply must not
// lead to any.
AIOutcome<AIChatResult> readOpenAIReply(const HttpClient::Response& response, const AITextCallback& onDelta,
                                        const std::optional<QJsonArray>& tools, const AIKeyOwner& keyOwner)
{
    if (response.error != HttpClient::TransportError::None)
        return transportError(response);
    // Handled apart from other statuses so that the message can say where to fix the key. With no
    // provider given it asks for a key for the public chat host; otherwise it names the provider,
    // its own explanation and the settings field.
    if (response.status == 401) {
        if (keyOwner.provider.isEmpty())
            return aiError(QStringLiteral("Need API key for ") + publicChatHost()
                           + QStringLiteral(" — paste in Settings → Models → Fallback API key"));
        return aiError(keyOwner.provider + QStringLiteral(" rejected the API key (HTTP 401: ")
                       + providerMessage(response.body) + QStringLiteral(") — check ") + keyOwner.keyField);
    }
    if (response.status != 200)
        return httpStatusError(QStringLiteral("OpenAI HTTP "), response, 300);
    const AIOutcome<QJsonValue> json = parseReplyBody(response.body, &StreamedReplies::foldOpenAIEvents);
    if (!json.ok())
        return json.error();
    const auto choice = firstChoice(json.value());
    // Valid JSON can still lack a usable choice, which is reported as a bad response rather than
    // as an empty answer.
    if (!choice)
        return aiError(QStringLiteral("Bad OpenAI response"));
    const QJsonObject message = choice->value(QStringLiteral("message")).toObject();

    AIReplyEnd end = replyEndOf(choice->value(QStringLiteral("finish_reason")).toString());
    QString text;
    QString reasoning = reasoningField(message);
    readContent(message.value(QStringLiteral("content")), text, reasoning);
    const QString refusal = message.value(QStringLiteral("refusal")).toString();
    // A refusal that is not blank overrides both the finish reason and any content that came with
    // it.
    if (!Text::trimmed(refusal).isEmpty()) {
        end = AIReplyEnd::refused;
        text = refusal;
    } else if (end == AIReplyEnd::refused && Text::trimmed(text).isEmpty()) {
        // Gives the user something to read when the filter left no text. Text that did arrive
        // before the stop is kept.
        text = QStringLiteral("The provider's content filter stopped the reply.");
    }

    std::optional<QString> firstID;
    QList<ToolExecutor::ParsedToolCall> calls = nativeCalls(message, firstID);
    // Calls in a refused reply are dropped here, and the reply goes on as text with its refused
    // end.
    if (!calls.isEmpty() && end != AIReplyEnd::refused)
        return nativeCallsReply(std::move(calls), std::move(firstID), text, reasoning, end);

    // The callback gets the complete text once, and is not called for a reply with native tool
    // calls.
    if (!text.isEmpty() && onDelta)
        onDelta(text);
    return textReply(text, tools, reasoning, end);
}

} // namespace

AIOutcome<AIChatResult> openAIChat(const QString& baseURL, const QString& model, const QString& apiKey,
                                   AgentMode mode, const AIMessages& messages,
                                   const std::optional<QJsonArray>& tools, const AITextCallback& onDelta,
                                   const CancelToken* cancel, const AIKeyOwner& keyOwner)
{
    const auto url = completionsURL(baseURL);
    if (!url)
        return aiError(QStringLiteral("Bad URL"));

    HttpClient::Request request;
    request.method = QStringLiteral("POST");
    request.url = *url;
    // This assignment replaces the whole header list, so it has to come before the key and the
    // other headers are appended.
    request.headers = {{"Content-Type", "application/json"}};
    addBearer(request, apiKey);
    request.headers.append(qMakePair(QByteArray("HTTP-Referer"), QByteArray(vendorWebAddress)));
    request.headers.append(qMakePair(QByteArray("X-Title"), QByteArray("DUZIVE")));
    request.timeout = 180s;
    request.cancel = cancel;
    // Works on the one request captured by reference: a call replaces the body and keeps address,
    // headers, time limit and token. The request must therefore outlive the function, which it
    // does as a local of this scope.
    const auto send = [&request, &model, mode](const AIMessages& turn, const std::optional<QJsonArray>& turnTools) {
        request.body = QJsonDocument(requestBody(model, mode, turn, turnTools)).toJson(QJsonDocument::Compact);
        return HttpClient::send(request);
    };
    // The reply is read against the caller's tools, whatever list the send function was given.
    AIOutcome<AIChatResult> outcome
        = readOpenAIReply(ToolsInPrompt::send(*url, model, messages, tools, send), onDelta, tools, keyOwner);
    // A success is marked with the model that was asked; an error passes through unchanged.
    return outcome.ok() ? AIOutcome<AIChatResult>(outcome.value().answeredBy(model)) : outcome;
}

// Blocks the calling thread for the request and returns the ids in sorted order, whatever order
// the server used.
AIOutcome<QStringList> listOpenAIModels(const QString& baseURL, const QString& apiKey, const CancelToken* cancel)
{
    const QString base = UrlText::trimSlashes(baseURL);
    // "host/openai" becomes "host/openai/models", and "host" becomes "host/v1/models".
    const auto url = endpointURL(base, endsWithVersionOrOpenAI(base) ? QStringLiteral("/models")
                                                                      : QStringLiteral("/v1/models"));
    if (!url)
        return aiError(QStringLiteral("Bad URL"));

    HttpClient::Request request;
    request.url = *url;
    addBearer(request, apiKey);
    // Much shorter than the limit of a chat turn, as no model has to generate anything for this
    // reply.
    request.timeout = 15s;
    request.cancel = cancel;
    const HttpClient::Response response = HttpClient::send(request);
    if (response.error != HttpClient::TransportError::None)
        return transportError(response);
    // A rejected or missing key gets its own hint instead of the bare status number.
    if (response.status == 401)
        return aiError(QStringLiteral("Need API key — Open WebUI → Settings → Account → API key"));
    if (response.status != 200)
        return aiError(QStringLiteral("OpenAI HTTP ") + QString::number(response.status));
    const AIOutcome<QJsonValue> json = parseJsonBody(response.body);
    if (!json.ok())
        return json.error();

    QStringList ids;
    const QJsonValue data = json.value().toObject().value(QStringLiteral("data"));
    // A reply without a proper "data" list is a success with no ids, so an empty result does not
    // prove that the server has no models.
    if (!isListOfObjects(data))
        return ids;
    for (const QJsonValue& entry : data.toArray()) {
        const QJsonValue id = entry.toObject().value(QStringLiteral("id"));
        // An entry whose id is missing or not a text is skipped; the others still count.
        if (id.isString())
            ids.append(id.toString());
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace AIClient
