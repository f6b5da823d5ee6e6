#pragma once

#include "support/FakeHttpServer.h"

#include <QJsonObject>
#include <chrono>
#include <QList>
#include <QString>

// Replies in the wire formats of the remote model services, for a FakeHttpServer that
// plays one of them: Anthropic's Messages API, the OpenAI-compatible chat completions
// and model list, and the vendor chat gateway.
namespace FakeModelProviders {

// One native tool call a scripted reply makes.
struct ScriptedCall {
    QString name;
    QJsonObject arguments;
};

// The JSON body a server received.
QJsonObject bodyOf(const FakeHttpServer::RecordedRequest& request);

// {"content": [{"type": "text", "text": ...}], ...}
FakeHttpServer::Reply anthropicText(const QString& text);
// A "tool_use" block (after a text block, as the API often sends one first).
FakeHttpServer::Reply anthropicToolUse(const QString& id, const QString& name, const QJsonObject& input);

// {"choices": [{"message": {"role": "assistant", "content": ..., "refusal": null},
// "finish_reason": "stop"}], "usage": ...}
FakeHttpServer::Reply openAIText(const QString& text);
// One native tool call whose "arguments" is the given text.
FakeHttpServer::Reply openAIToolCall(const QString& id, const QString& name, const QString& argumentsText,
                                     const QString& content = QString());
// Several native calls at once ("content" null, "finish_reason" "tool_calls").
FakeHttpServer::Reply openAIToolCalls(const QList<ScriptedCall>& calls);
// The answer with DeepSeek's "reasoning_content" beside it.
FakeHttpServer::Reply openAIReasoning(const QString& reasoning, const QString& text);
// Stopped at the length limit ("finish_reason" "length").
FakeHttpServer::Reply openAICutOff(const QString& text);
// A refusal: "content" null and the "refusal" text.
FakeHttpServer::Reply openAIRefusal(const QString& refusal);
// {"data": [{"id": ...}, ...]}
FakeHttpServer::Reply openAIModels(const QStringList& ids);

// An Ollama "/api/chat" answer {"message": {"role": "assistant", "content": ...}, "done":
// true, "done_reason": "stop", timings}, sent after `delay`.
FakeHttpServer::Reply ollamaChat(const QString& text, std::chrono::milliseconds delay = std::chrono::milliseconds(0));

// Several native calls at once, arguments as objects.
FakeHttpServer::Reply ollamaToolCalls(const QList<ScriptedCall>& calls);
// The answer with the "thinking" field beside it.
FakeHttpServer::Reply ollamaThinking(const QString& thinking, const QString& text);
// Stopped at the length limit ("done_reason" "length").
FakeHttpServer::Reply ollamaCutOff(const QString& text);

// The gateway's chat answer {"ok": true, "content": ...}.
FakeHttpServer::Reply gatewayText(const QString& text);
// The status answer {"ok": ok}.
FakeHttpServer::Reply gatewayStatus(bool ok);

// A status with a body of text, as a provider's error page.
FakeHttpServer::Reply errorReply(int status, const QByteArray& body);

} // namespace FakeModelProviders
