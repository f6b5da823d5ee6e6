#pragma once

#include "services/tools/ToolCallParsing.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <optional>

// How a reply ended, as far as the server said.
enum class AIReplyEnd {
    complete, // the model finished, or the server did not say
    cutOff,   // stopped at the length limit: the text and any call in it may be partial
    stoppedMidStream, // the streamed reply ended before its end came (a cut connection): partial too
    refused,  // the model or the provider declined; `content` holds the words it gave
};

// The outcome of one model turn: the reply text, the tool calls the model made, or both.
struct AIChatResult {
    QString content; // trimmed, without the reasoning; empty when the reply was native tool calls
    // The first call of the reply (native, or written in the text).
    std::optional<QString> toolName;
    std::optional<QJsonObject> toolArgs;
    std::optional<QString> rawToolCallID;
    QString connectedVia; // the route that answered; empty when the leg set none
    // Every call of the reply in the order the model made them. A call that cannot be
    // run as written (cut-off or unreadable arguments) carries a `problem`.
    QList<ToolExecutor::ParsedToolCall> toolCalls = {};
    // What the model thought before it answered: a reasoning field of the wire format,
    // or the <think> block that opened its text. Never part of `content`.
    QString reasoning = {};
    AIReplyEnd end = AIReplyEnd::complete;
    // The model that answered, as the request named it; empty where the route names
    // none (the vendor gateway).
    QString model = {};

    bool operator==(const AIChatResult&) const = default;

    // The same result, answered through `route`.
    AIChatResult withConnectedVia(const QString& route) const;
    // The same result, answered by `name`.
    AIChatResult answeredBy(const QString& name) const;
};

// Whose key a remote request carries, for the words of a rejected key. Empty: the
// vendor's legacy gateway, whose key is the profile's fallback key.
struct AIKeyOwner {
    QString provider; // "Groq (FREE, fast)", a profile's name
    QString keyField; // where the user sets it: "Settings → Models → Frontier Model → API key"
};

// The conversation of a turn: "role" ("system", "user", "assistant") and "content"
// per message, system prompt first.
using AIMessages = QList<QMap<QString, QString>>;
// Receives text: the whole reply (onDelta) or one route message (onRoute).
using AITextCallback = std::function<void(const QString&)>;

namespace AIClient {

// The result of a text reply: the trimmed text, and the first tool call written in it
// (any name).
AIChatResult parseContent(const QString& text);

// The result of a reply whose text is `text`, with `reasoning` from the wire format's
// own field. A <think> block that opens the text is reasoning too; an unclosed one
// leaves no answer and marks the reply cut off. Calls written in the text count only
// when they name a tool of `tools` (every name when no tools were offered), and their
// arguments are read with that tool's parameter types.
AIChatResult textReply(const QString& text, const std::optional<QJsonArray>& tools, const QString& reasoning = {},
                       AIReplyEnd end = AIReplyEnd::complete);

// The result of a reply that made native tool calls (in the server's order); `text`
// and `reasoning` as for textReply, the calls themselves not searched for in the text.
AIChatResult nativeCallsReply(QList<ToolExecutor::ParsedToolCall> calls, std::optional<QString> firstCallID,
                              const QString& text, const QString& reasoning, AIReplyEnd end);

// How a reply ended, from the stop reason of any of the wire formats: "length" (OpenAI,
// Ollama) and "max_tokens" (Anthropic) are a cut-off, "refusal" (Anthropic) and
// "content_filter" (OpenAI) a refusal; anything else, a missing reason included, a
// reply that is complete.
AIReplyEnd replyEndOf(const QString& stopReason);

// One native call as a server sent it: arguments as an object or as JSON text (missing
// or null: none). Text that is no JSON object makes a call that cannot run.
ToolExecutor::ParsedToolCall nativeCall(const QString& name, const QJsonValue& arguments);

} // namespace AIClient
