/*
 * Builds the error values the model client passes around and sorts them by their wording. An error
 * starts as a plain message, a transport failure or a JSON parse error, and each builder fills
 * domain, code and transport kind together, so that isCancelled() and friendly() can rely on them.
 * The three classifiers look at nothing but the description, so the text chosen where an error is
 * raised also decides how it is classified.
 */
#include "services/ai/AIClientError.h"

#include <QJsonParseError>

namespace AIClient {

namespace {

bool containsAnyIgnoringCase(const QString& text, std::initializer_list<const char*> needles)
{
    // Only the text is lowered, so each needle must be written in lower case or it can never
    // match.
    const QString lower = text.toLower();
    for (const char* needle : needles) {
        if (lower.contains(QLatin1String(needle)))
            return true;
    }
    return false;
}

} // namespace

AIClientError aiError(const QString& text)
{
    return AIClientError{AIClientError::Domain::AIClient, 1, HttpClient::TransportError::None, text};
}

AIClientError transportError(HttpClient::TransportError kind, const QString& text)
{
    // The kind is stored twice, as the code and as itself; friendly() and isCancelled() read the
    // second.
    return AIClientError{AIClientError::Domain::Transport, int(kind), kind,
                         text.isEmpty() ? HttpClient::describe(kind) : text};
}

AIClientError transportError(const HttpClient::Response& response)
{
    return transportError(response.error, response.errorText);
}

AIClientError jsonError(const QJsonParseError& error)
{
    return AIClientError{AIClientError::Domain::Json, int(error.error),
                         HttpClient::TransportError::None,
                         QStringLiteral("The data couldn’t be read because it isn’t in the correct format. (")
                             + error.errorString() + QLatin1Char(')')};
}

QString friendly(const AIClientError& error)
{
    // Kinds without a wording here, and errors of the other domains, fall through to their own
    // description.
    if (error.domain == AIClientError::Domain::Transport) {
        switch (error.transport) {
        case HttpClient::TransportError::TimedOut:
            return QStringLiteral("timed out");
        case HttpClient::TransportError::ConnectionRefused:
            return QStringLiteral("cannot connect to server");
        case HttpClient::TransportError::ConnectionLost:
            return QStringLiteral("network connection lost — retry or use local tools");
        default:
            break;
        }
    }
    return error.description;
}

bool isOllamaBusyError(const AIClientError& error)
{
    return containsAnyIgnoringCase(error.description, {"503", "server busy", "maximum sending requests"});
}

bool isRateLimitError(const AIClientError& error)
{
    // A description such as "Anthropic HTTP 429: slow down" matches through "http 429".
    return containsAnyIgnoringCase(error.description, {"http 413", "http 429", "tokens per minute", "tpm",
                                           "request too large", "rate limit", "rate_limit"});
}

bool isAuthFailure(const AIClientError& error)
{
    return containsAnyIgnoringCase(error.description, {"api key", "http 401", "http 403", "unauthorized",
                                                       "invalid_api_key", "authentication"});
}

} // namespace AIClient
