#pragma once

#include "platform/HttpClient.h"

#include <QString>
#include <optional>
#include <utility>
#include <variant>

class QJsonParseError;

// A failed model-client operation. `description` is what the error says of itself;
// the user sees AIClient::friendly() of it.
struct AIClientError {
    enum class Domain {
        AIClient,  // raised by the client itself (code 1)
        Transport, // the HTTP client could not complete the request
        Json,      // a reply body that is no JSON
    };

    Domain domain = Domain::AIClient;
    int code = 1;
    HttpClient::TransportError transport = HttpClient::TransportError::None;
    QString description;
    // How long the server asked to be left alone ("retry-after"), when it said.
    std::optional<int> retryAfterSeconds = std::nullopt;

    bool isCancelled() const
    {
        return domain == Domain::Transport && transport == HttpClient::TransportError::Cancelled;
    }
};

// The value of an operation, or the error that ended it.
template <typename T>
class AIOutcome {
public:
    AIOutcome(T value) : m_state(std::move(value)) {}
    AIOutcome(AIClientError error) : m_state(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(m_state); }
    const T& value() const { return std::get<T>(m_state); }
    T& value() { return std::get<T>(m_state); }
    const AIClientError& error() const { return std::get<AIClientError>(m_state); }

private:
    std::variant<T, AIClientError> m_state;
};

namespace AIClient {

// An error the client raises itself, with `text` as its description.
AIClientError aiError(const QString& text);
// The transport failure of a response that carries one.
AIClientError transportError(const HttpClient::Response& response);
AIClientError transportError(HttpClient::TransportError kind, const QString& text = {});
AIClientError jsonError(const QJsonParseError& error);

// A short text for the user.
QString friendly(const AIClientError& error);

// The server said it is busy: worth trying again shortly.
bool isOllamaBusyError(const AIClientError& error);
bool isRateLimitError(const AIClientError& error);
// The provider refused the key ("api key", "http 401", "http 403", "unauthorized",
// "invalid_api_key" or "authentication" in the description): no other attempt helps.
bool isAuthFailure(const AIClientError& error);

} // namespace AIClient
