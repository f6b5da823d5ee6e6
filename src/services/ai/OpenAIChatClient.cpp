#include "services/ai/OpenAIChatClient.h"

#include "platform/Text.h"
#include "platform/UrlText.h"
#include "services/ai/AIEndpoints.h"
#include "services/ai/AIHttp.h"
#include "services/ai/RemoteChatWire.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace AIClient {

namespace {

using namespace std::chrono_literals;

bool endsWithVersionOrOpenAI(const QString& base)
{
    return base.endsWith(QLatin1String("/v1")) || base.endsWith(QLatin1String("/openai"));
}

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

std::optional<QJsonObject> firstChoiceMessage(const QJsonValue& reply)
{
    const QJsonValue list = reply.toObject().value(QStringLiteral("choices"));
    const QJsonArray choices = list.toArray();
    if (choices.isEmpty() || !isListOfObjects(list))
        return std::nullopt;
    const QJsonValue message = choices.first().toObject().value(QStringLiteral("message"));
    if (!message.isObject())
        return std::nullopt;
    return message.toObject();
}

AIOutcome<AIChatResult> readOpenAIReply(const HttpClient::Response& response, const AITextCallback& onDelta)
{
    if (response.error != HttpClient::TransportError::None)
        return transportError(response);
    if (response.status == 401)
        return aiError(QStringLiteral("Need API key for ") + publicChatHost()
                       + QStringLiteral(" — paste in Settings → Models → Fallback API key"));
    if (response.status != 200)
        return aiError(QStringLiteral("OpenAI HTTP ") + QString::number(response.status) + QStringLiteral(": ")
                       + Text::prefix(bodyText(response.body), 300));
    const AIOutcome<QJsonValue> json = parseJsonBody(response.body);
    if (!json.ok())
        return json.error();
    const auto message = firstChoiceMessage(json.value());
    if (!message)
        return aiError(QStringLiteral("Bad OpenAI response"));

    const QJsonArray toolCalls = message->value(QStringLiteral("tool_calls")).toArray();
    if (!toolCalls.isEmpty()) {
        const QJsonObject call = toolCalls.first().toObject();
        const QJsonValue function = call.value(QStringLiteral("function"));
        const QJsonValue name = function.toObject().value(QStringLiteral("name"));
        if (function.isObject() && name.isString()) {
            const QJsonValue arguments = function.toObject().value(QStringLiteral("arguments"));
            const QString argumentText = arguments.isString() ? arguments.toString() : QStringLiteral("{}");
            AIChatResult result;
            result.toolName = name.toString();
            result.toolArgs = QJsonDocument::fromJson(argumentText.toUtf8()).object();
            const QJsonValue id = call.value(QStringLiteral("id"));
            if (id.isString())
                result.rawToolCallID = id.toString();
            return result;
        }
    }

    const QString text = message->value(QStringLiteral("content")).toString();
    if (!text.isEmpty() && onDelta)
        onDelta(text);
    return parseContent(text);
}

} // namespace

AIOutcome<AIChatResult> openAIChat(const QString& baseURL, const QString& model, const QString& apiKey,
                                   AgentMode mode, const AIMessages& messages,
                                   const std::optional<QJsonArray>& tools, const AITextCallback& onDelta,
                                   const CancelToken* cancel)
{
    const auto url = completionsURL(baseURL);
    if (!url)
        return aiError(QStringLiteral("Bad URL"));

    HttpClient::Request request;
    request.method = QStringLiteral("POST");
    request.url = *url;
    request.headers = {{"Content-Type", "application/json"}};
    addBearer(request, apiKey);
    request.headers.append(qMakePair(QByteArray("HTTP-Referer"), QByteArray(vendorWebAddress)));
    request.headers.append(qMakePair(QByteArray("X-Title"), QByteArray("DUZIVE")));
    request.body = QJsonDocument(requestBody(model, mode, messages, tools)).toJson(QJsonDocument::Compact);
    request.timeout = 180s;
    request.cancel = cancel;
    return readOpenAIReply(HttpClient::send(request), onDelta);
}

AIOutcome<QStringList> listOpenAIModels(const QString& baseURL, const QString& apiKey, const CancelToken* cancel)
{
    const QString base = UrlText::trimSlashes(baseURL);
    const auto url = endpointURL(base, endsWithVersionOrOpenAI(base) ? QStringLiteral("/models")
                                                                      : QStringLiteral("/v1/models"));
    if (!url)
        return aiError(QStringLiteral("Bad URL"));

    HttpClient::Request request;
    request.url = *url;
    addBearer(request, apiKey);
    request.timeout = 15s;
    request.cancel = cancel;
    const HttpClient::Response response = HttpClient::send(request);
    if (response.error != HttpClient::TransportError::None)
        return transportError(response);
    if (response.status == 401)
        return aiError(QStringLiteral("Need API key — Open WebUI → Settings → Account → API key"));
    if (response.status != 200)
        return aiError(QStringLiteral("OpenAI HTTP ") + QString::number(response.status));
    const AIOutcome<QJsonValue> json = parseJsonBody(response.body);
    if (!json.ok())
        return json.error();

    QStringList ids;
    const QJsonValue data = json.value().toObject().value(QStringLiteral("data"));
    if (!isListOfObjects(data))
        return ids;
    for (const QJsonValue& entry : data.toArray()) {
        const QJsonValue id = entry.toObject().value(QStringLiteral("id"));
        if (id.isString())
            ids.append(id.toString());
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace AIClient
