/*
 * Sends the model client's GET and JSON POST requests and reads what comes back. A successful body
 * goes through parseReplyBody(), which falls back to folding a streamed answer; a failed one goes
 * through httpStatusError(), which joins status, body text and the requested wait into one
 * AIClientError. Nothing here keeps state between calls, and failures come back as values.
 */
#include "services/ai/AIHttp.h"

#include "platform/Clock.h"
#include "platform/Text.h"
#include "platform/UrlText.h"

#include <QDateTime>
#include <QJsonObject>
#include <QRegularExpression>
#include <cmath>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringDecoder>
#include <algorithm>

namespace AIClient {

std::optional<QString> endpointURL(const QString& baseURL, const QString& path)
{
    return UrlText::httpEndpoint(baseURL, path);
}

HttpClient::Response get(const QString& url, std::chrono::milliseconds timeout,
                         const CancelToken* cancel)
{
    HttpClient::Request request;
    request.url = url;
    request.timeout = timeout;
    request.cancel = cancel;
    return HttpClient::send(request);
}

HttpClient::Response postJson(const QString& url, const QByteArray& body,
                              std::chrono::milliseconds timeout, const CancelToken* cancel)
{
    HttpClient::Request request;
    request.method = QStringLiteral("POST");
    request.url = url;
    request.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    request.body = body;
    request.timeout = timeout;
    request.cancel = cancel;
    return HttpClient::send(request);
}

QByteArray headerValue(const QString& text)
{
    QByteArray value = text.toUtf8();
    value.removeIf([](char c) { return c == '\r' || c == '\n' || c == '\0'; });
    return value;
}

QString bodyText(const QByteArray& body)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoder does its work on conversion to QString, so the text must be a QString before
    // hasError() is asked. One invalid sequence discards the whole text.
    const QString text = decoder(body);
    return decoder.hasError() ? QString() : text;
}

AIOutcome<QJsonValue> parseJsonBody(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return jsonError(error);
    if (document.isObject())
        return QJsonValue(document.object());
    // A document that parsed without error and is no object is an array.
    return QJsonValue(document.array());
}

AIOutcome<QJsonValue> parseReplyBody(const QByteArray& body, std::optional<QJsonObject> (*fold)(const QByteArray&))
{
    // A provider under load may answer 200 with nothing in it.
    if (body.trimmed().isEmpty())
        return aiError(QStringLiteral("The server sent an empty reply (no body)"));
    // Plain JSON is tried first, so `fold` sees only bodies that failed to parse. When folding
    // fails too, the caller gets the original parse error.
    AIOutcome<QJsonValue> json = parseJsonBody(body);
    if (json.ok())
        return json;
    if (const std::optional<QJsonObject> folded = fold(body))
        return QJsonValue(*folded);
    return json;
}

std::optional<int> retryAfterSeconds(const HttpClient::Response& response)
{
    const QString header = QString::fromLatin1(response.header("retry-after")).trimmed();
    if (!header.isEmpty()) {
        bool number = false;
        const double seconds = header.toDouble(&number);
        // The cap comes before the conversion, so that a huge number cannot overflow int.
        // Fractions round up: "1.5" waits 2 seconds. A negative number is not accepted here and
        // goes on to the date reading.
        if (number && seconds >= 0)
            return int(std::ceil(std::min(seconds, 86400.0)));
        const QDateTime at = QDateTime::fromString(header, Qt::RFC2822Date);
        // A date already past gives 0, not a negative wait.
        if (at.isValid())
            return int(std::clamp<qint64>(Clock::shared().now().secsTo(at), 0, 86400));
    }
    // Google's APIs put the wait into the error's details as a duration text.
    static const QRegularExpression delay(QStringLiteral(R"("retryDelay"\s*:\s*"(\d{1,6})(?:\.\d+)?s")"));
    // Only the first 64 KiB are searched, which bounds the work on a large body.
    const QRegularExpressionMatch match = delay.match(QString::fromUtf8(response.body.left(64 * 1024)));
    // The pattern captures whole seconds and drops the fraction, so one is added to avoid waiting
    // too short: "27.5s" and "27s" both give 28. Six digits at most keep toInt() within range.
    if (match.hasMatch())
        return std::min(match.captured(1).toInt() + 1, 86400);
    return std::nullopt;
}

AIClientError httpStatusError(const QString& prefix, const HttpClient::Response& response, qsizetype bodyCharacters)
{
    // The classifiers search this text: the prefix "Anthropic HTTP " with status 429 gives
    // "Anthropic HTTP 429: …", which isRateLimitError() recognises. A prefix without "HTTP "
    // before the status would lose that match.
    AIClientError error = aiError(prefix + QString::number(response.status) + QStringLiteral(": ")
                                  + Text::prefix(bodyText(response.body), bodyCharacters));
    // Read from the full response, since the description holds only a shortened body and no
    // headers.
    error.retryAfterSeconds = retryAfterSeconds(response);
    return error;
}

QString providerMessage(const QByteArray& body)
{
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    const QJsonValue error = object.value(QStringLiteral("error"));
    // The most specific place comes first. An "error" that is an object fails the isString() test
    // and the search moves on; a body that is no JSON object yields no candidate and falls through
    // to its raw text.
    for (const QJsonValue& candidate : {error.toObject().value(QStringLiteral("message")), error,
                                        object.value(QStringLiteral("message"))}) {
        if (candidate.isString() && !Text::trimmed(candidate.toString()).isEmpty())
            return Text::prefix(Text::trimmed(candidate.toString()), 300);
    }
    return Text::prefix(Text::trimmed(bodyText(body)), 300);
}

} // namespace AIClient

namespace AIClient {

bool isListOfObjects(const QJsonValue& value)
{
    if (!value.isArray())
        return false;
    const QJsonArray list = value.toArray();
    // Checking the whole list up front lets a caller use toObject() on every element without
    // testing each one.
    return std::all_of(list.begin(), list.end(), [](const QJsonValue& item) { return item.isObject(); });
}

} // namespace AIClient
