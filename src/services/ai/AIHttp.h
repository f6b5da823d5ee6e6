#pragma once

#include "platform/HttpClient.h"
#include "services/ai/AIClientError.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <chrono>
#include <optional>

class CancelToken;

// What the model client's HTTP requests share.
namespace AIClient {

// The trimmed base URL plus `path`, when that is an absolute http(s) URL with a host.
std::optional<QString> endpointURL(const QString& baseURL, const QString& path);

HttpClient::Response get(const QString& url, std::chrono::milliseconds timeout,
                         const CancelToken* cancel);
HttpClient::Response postJson(const QString& url, const QByteArray& body,
                              std::chrono::milliseconds timeout, const CancelToken* cancel);

// `text` as a header value, without the line breaks and NULs that would end the header
// early and start another (a pasted key often ends in a line feed).
QByteArray headerValue(const QString& text);

// The body read as UTF-8 (empty when it is not valid UTF-8).
QString bodyText(const QByteArray& body);
AIOutcome<QJsonValue> parseJsonBody(const QByteArray& body);
// The same for a chat answer, which may come in the streamed form all the same: a body
// that is no one JSON value is folded by `fold` (StreamedReplies) when it can be.
AIOutcome<QJsonValue> parseReplyBody(const QByteArray& body, std::optional<QJsonObject> (*fold)(const QByteArray&));
// The wait a refused answer asks for: its "retry-after" header (seconds or an HTTP
// date), else the "retryDelay" of a Google-style error body ("27s"). None when it says
// nothing usable.
std::optional<int> retryAfterSeconds(const HttpClient::Response& response);
// The error an HTTP answer other than success gives: `prefix` + status + ": " + the
// first `bodyCharacters` of its body, with the wait it asks for.
AIClientError httpStatusError(const QString& prefix, const HttpClient::Response& response, qsizetype bodyCharacters);
// The provider's own words in an error body ({"error": {"message": …}}, {"error": …} or
// {"message": …}), else the start of the body.
QString providerMessage(const QByteArray& body);
// A JSON list whose every element is an object (an empty list is one too).
bool isListOfObjects(const QJsonValue& value);

} // namespace AIClient
