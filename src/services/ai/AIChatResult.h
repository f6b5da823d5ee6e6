#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <optional>

// The outcome of one model turn: either a tool call or the reply text.
struct AIChatResult {
    QString content; // trimmed; empty when the reply was a native tool call
    std::optional<QString> toolName;
    std::optional<QJsonObject> toolArgs;
    std::optional<QString> rawToolCallID;
    QString connectedVia; // the route that answered; empty when the leg set none

    bool operator==(const AIChatResult&) const = default;

    // The same result, answered through `route`.
    AIChatResult withConnectedVia(const QString& route) const;
};

// The conversation of a turn: "role" ("system", "user", "assistant") and "content"
// per message, system prompt first.
using AIMessages = QList<QMap<QString, QString>>;
// Receives text: the whole reply (onDelta) or one route message (onRoute).
using AITextCallback = std::function<void(const QString&)>;

namespace AIClient {

// The result of a text reply: the trimmed text, and the first tool call written in it.
AIChatResult parseContent(const QString& text);

} // namespace AIClient
