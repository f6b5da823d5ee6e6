/*
 * Builds canned answers of several model services as Reply values, opening no connection and
 * keeping no state. Each reply builder assembles a JSON object and ends in jsonReply, apart from
 * errorReply, which fills a Reply by hand. The OpenAI chat builders go through choice and the
 * Ollama ones through ollamaMessage, so an envelope field is changed once for its whole family.
 * bodyOf goes the other way and parses what the server received.
 */
#include "support/FakeModelProviders.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

namespace FakeModelProviders {

namespace {

FakeHttpServer::Reply jsonReply(const QJsonObject& object)
{
    // Status 200 comes from the default of FakeHttpServer::json. QJsonObject keeps its keys
    // sorted, so the bytes do not follow the order written in the builders.
    return FakeHttpServer::json(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// As the API sends it: "refusal" and "logprobs" null, usage counted.
FakeHttpServer::Reply choice(QJsonObject message, const QString& finishReason = QStringLiteral("stop"))
{
    // The message is a copy, so it can be completed here. One that brings its own "refusal", as
    // openAIRefusal's does, keeps it.
    if (!message.contains("refusal"))
        message.insert("refusal", QJsonValue::Null);
    return jsonReply({{"id", "chatcmpl-1"},
                      {"object", "chat.completion"},
                      {"created", 1735689600},
                      {"model", "scripted"},
                      {"choices", QJsonArray{QJsonObject{{"index", 0},
                                                         {"message", message},
                                                         {"logprobs", QJsonValue::Null},
                                                         {"finish_reason", finishReason}}}},
                      {"usage", QJsonObject{{"prompt_tokens", 10}, {"completion_tokens", 5}, {"total_tokens", 15}}}});
}

QJsonArray openAICalls(const QList<ScriptedCall>& calls)
{
    QJsonArray list;
    for (qsizetype i = 0; i < calls.size(); ++i) {
        // This format carries the arguments as a string holding JSON, not as an object: {"path":
        // "a"} is sent as "{\"path\":\"a\"}".
        const QString arguments = QString::fromUtf8(QJsonDocument(calls[i].arguments).toJson(QJsonDocument::Compact));
        // Ids count from 1, so two calls get call_1 and call_2, and the numbering restarts with
        // every reply.
        list.append(QJsonObject{{"id", QStringLiteral("call_%1").arg(i + 1)},
                                {"type", "function"},
                                {"function", QJsonObject{{"name", calls[i].name}, {"arguments", arguments}}}});
    }
    return list;
}

// As Ollama sends it, with its timings and "done_reason".
FakeHttpServer::Reply ollamaMessage(const QJsonObject& message, const QString& doneReason = QStringLiteral("stop"))
{
    // "done" is true because the whole answer is one object, not a stream of pieces. The cast
    // picks the qint64 overload, as the value does not fit in 32 bits.
    return jsonReply({{"model", "scripted"},
                      {"created_at", "2025-01-01T00:00:00.000000Z"},
                      {"message", message},
                      {"done_reason", doneReason},
                      {"done", true},
                      {"total_duration", qint64(4883583458)},
                      {"eval_count", 7}});
}

} // namespace

QJsonObject bodyOf(const FakeHttpServer::RecordedRequest& request)
{
    // A body that is not JSON, or whose top level is not an object, gives an empty object instead
    // of an error.
    return QJsonDocument::fromJson(request.body).object();
}

FakeHttpServer::Reply anthropicText(const QString& text)
{
    return jsonReply({{"id", "msg_1"},
                      {"type", "message"},
                      {"role", "assistant"},
                      {"content", QJsonArray{QJsonObject{{"type", "text"}, {"text", text}}}},
                      {"stop_reason", "end_turn"}});
}

FakeHttpServer::Reply anthropicToolUse(const QString& id, const QString& name, const QJsonObject& input)
{
    // The tool call is the second content block, so a reader that looks only at the first finds
    // just text.
    return jsonReply({{"id", "msg_2"},
                      {"type", "message"},
                      {"role", "assistant"},
                      {"content", QJsonArray{QJsonObject{{"type", "text"}, {"text", "Let me look."}},
                                             QJsonObject{{"type", "tool_use"}, {"id", id}, {"name", name}, {"input", input}}}},
                      {"stop_reason", "tool_use"}});
}

FakeHttpServer::Reply openAIText(const QString& text)
{
    return choice({{"role", "assistant"}, {"content", text}});
}

FakeHttpServer::Reply openAIToolCalls(const QList<ScriptedCall>& calls)
{
    return choice({{"role", "assistant"}, {"content", QJsonValue::Null}, {"tool_calls", openAICalls(calls)}},
                  QStringLiteral("tool_calls"));
}

FakeHttpServer::Reply openAIReasoning(const QString& reasoning, const QString& text)
{
    return choice({{"role", "assistant"}, {"reasoning_content", reasoning}, {"content", text}});
}

FakeHttpServer::Reply openAICutOff(const QString& text)
{
    return choice({{"role", "assistant"}, {"content", text}}, QStringLiteral("length"));
}

FakeHttpServer::Reply openAIRefusal(const QString& refusal)
{
    return choice({{"role", "assistant"}, {"content", QJsonValue::Null}, {"refusal", refusal}});
}

FakeHttpServer::Reply openAIToolCall(const QString& id, const QString& name, const QString& argumentsText,
                                     const QString& content)
{
    // The text goes in unparsed, so a test can also send arguments that are not valid JSON.
    const QJsonObject call{{"id", id}, {"type", "function"},
                           {"function", QJsonObject{{"name", name}, {"arguments", argumentsText}}}};
    // A default QJsonValue is null, so empty content is sent as null, never as "".
    return choice({{"role", "assistant"},
                   {"content", content.isEmpty() ? QJsonValue() : QJsonValue(content)},
                   {"tool_calls", QJsonArray{call}}});
}

FakeHttpServer::Reply openAIModels(const QStringList& ids)
{
    QJsonArray data;
    for (const QString& id : ids)
        data.append(QJsonObject{{"id", id}, {"object", "model"}});
    return jsonReply({{"object", "list"}, {"data", data}});
}

FakeHttpServer::Reply ollamaChat(const QString& text, std::chrono::milliseconds delay)
{
    FakeHttpServer::Reply reply = ollamaMessage({{"role", "assistant"}, {"content", text}});
    // The server does the waiting; building the reply does not block.
    reply.delay = delay;
    return reply;
}

FakeHttpServer::Reply ollamaToolCalls(const QList<ScriptedCall>& calls)
{
    QJsonArray list;
    // Unlike in openAICalls, the arguments stay an object and the calls get no id.
    for (const ScriptedCall& call : calls)
        list.append(QJsonObject{{"function", QJsonObject{{"name", call.name}, {"arguments", call.arguments}}}});
    return ollamaMessage({{"role", "assistant"}, {"content", ""}, {"tool_calls", list}});
}

FakeHttpServer::Reply ollamaThinking(const QString& thinking, const QString& text)
{
    return ollamaMessage({{"role", "assistant"}, {"content", text}, {"thinking", thinking}});
}

FakeHttpServer::Reply ollamaCutOff(const QString& text)
{
    return ollamaMessage({{"role", "assistant"}, {"content", text}}, QStringLiteral("length"));
}

FakeHttpServer::Reply gatewayText(const QString& text)
{
    return jsonReply({{"ok", true}, {"content", text}});
}

FakeHttpServer::Reply gatewayStatus(bool ok)
{
    // A false `ok` still travels with HTTP status 200, so the client has to read the body.
    return jsonReply({{"ok", ok}});
}

FakeHttpServer::Reply errorReply(int status, const QByteArray& body)
{
    // contentType keeps its default, application/json, even when `body` is plain text.
    FakeHttpServer::Reply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

} // namespace FakeModelProviders
