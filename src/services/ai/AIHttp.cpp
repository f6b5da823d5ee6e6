#include "services/ai/AIHttp.h"

#include "platform/UrlText.h"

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
    return QJsonValue(document.array());
}

} // namespace AIClient

namespace AIClient {

bool isListOfObjects(const QJsonValue& value)
{
    if (!value.isArray())
        return false;
    const QJsonArray list = value.toArray();
    return std::all_of(list.begin(), list.end(), [](const QJsonValue& item) { return item.isObject(); });
}

} // namespace AIClient
