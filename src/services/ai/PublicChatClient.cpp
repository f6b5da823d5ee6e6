/*
 * Talks to a chat gateway that needs no key: a short status probe and a single blocking chat turn,
 * both built on the address from publicChatBase(). A turn runs from the wire messages through the
 * POST to a chain of checks (transport, HTTP status, JSON, the answer's own "ok"), and the first
 * one that fails decides the error returned. The two functions share no state and neither calls
 * the other, so a probe is no precondition of a turn.
 */
#include "services/ai/PublicChatClient.h"

#include "platform/Text.h"
#include "services/ai/AIEndpoints.h"
#include "services/ai/AIHttp.h"
#include "services/ai/RemoteChatWire.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace AIClient {

using namespace std::chrono_literals;

bool isPublicChatReachable(const CancelToken* cancel)
{
    const auto url = endpointURL(publicChatBase(), QStringLiteral("/api/chat/status"));
    if (!url)
        return false;
    const HttpClient::Response response = get(*url, 4s, cancel);
    if (response.error != HttpClient::TransportError::None || response.status != 200)
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(response.body);
    if (!document.isObject())
        return false;
    // Just an explicit false counts as down: {"ok":false} gives false, while {} or {"ok":1} gives
    // true.
    const QJsonValue ok = document.object().value(QStringLiteral("ok"));
    return !(ok.isBool() && !ok.toBool());
}

AIOutcome<AIChatResult> publicChat(AgentMode, const AIMessages& messages, const std::optional<QJsonArray>& tools,
                                   const AITextCallback& onDelta, const CancelToken* cancel)
{
    const QString base = publicChatBase();
    const auto url = endpointURL(base, QStringLiteral("/api/chat"));
    if (!url)
        return aiError(QStringLiteral("Bad public chat URL"));

    QJsonArray wire = roleContentMessages(messages);
    // An empty conversation is sent as one user message, so the request's "messages" array always
    // has an entry.
    if (wire.isEmpty())
        wire.append(QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                {QStringLiteral("content"), QStringLiteral("Hello")}});
    const QJsonObject body{{QStringLiteral("messages"), wire}, {QStringLiteral("stream"), false}};
    const HttpClient::Response response
        = postJson(*url, QJsonDocument(body).toJson(QJsonDocument::Compact), 45s, cancel);

    if (response.error != HttpClient::TransportError::None)
        return transportError(response);
    if (response.status != 200)
        return aiError(QStringLiteral("Public chat HTTP ") + QString::number(response.status) + QStringLiteral(": ")
                       + Text::prefix(bodyText(response.body), 200));
    const AIOutcome<QJsonValue> json = parseJsonBody(response.body);
    if (!json.ok())
        return json.error();
    if (!json.value().isObject())
        return aiError(QStringLiteral("Bad public chat JSON"));
    const QJsonObject answer = json.value().toObject();
    const QJsonValue ok = answer.value(QStringLiteral("ok"));
    // A 200 answer can still carry a failure. A missing or non-boolean "ok" passes on to the
    // content.
    if (ok.isBool() && !ok.toBool()) {
        const QJsonValue error = answer.value(QStringLiteral("error"));
        return aiError(error.isString() ? error.toString() : QStringLiteral("Public chat failed"));
    }
    // With "stream" false the text arrives whole, so the callback gets it in one piece, and gets
    // nothing when the content is missing, empty or not a string.
    const QString text = answer.value(QStringLiteral("content")).toString();
    if (!text.isEmpty() && onDelta)
        onDelta(text);
    // The gateway is sent no tools, but the model may still write calls to those the
    // prompt offers.
    return textReply(text, tools).withConnectedVia(base);
}

} // namespace AIClient
