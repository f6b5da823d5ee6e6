#include "support/FakeModelProviders.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

namespace FakeModelProviders {

namespace {

FakeHttpServer::Reply jsonReply(const QJsonObject& object)
{
    return FakeHttpServer::json(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

FakeHttpServer::Reply choice(const QJsonObject& message)
{
    return jsonReply({{"id", "chatcmpl-1"},
                      {"object", "chat.completion"},
                      {"choices", QJsonArray{QJsonObject{{"index", 0}, {"message", message}, {"finish_reason", "stop"}}}}});
}

} // namespace

QJsonObject bodyOf(const FakeHttpServer::RecordedRequest& request)
{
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

FakeHttpServer::Reply openAIToolCall(const QString& id, const QString& name, const QString& argumentsText,
                                     const QString& content)
{
    const QJsonObject call{{"id", id}, {"type", "function"},
                           {"function", QJsonObject{{"name", name}, {"arguments", argumentsText}}}};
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
    FakeHttpServer::Reply reply = FakeHttpServer::json(
        QJsonDocument(QJsonObject{{"message", QJsonObject{{"role", "assistant"}, {"content", text}}}, {"done", true}})
            .toJson(QJsonDocument::Compact));
    reply.delay = delay;
    return reply;
}

FakeHttpServer::Reply gatewayText(const QString& text)
{
    return jsonReply({{"ok", true}, {"content", text}});
}

FakeHttpServer::Reply gatewayStatus(bool ok)
{
    return jsonReply({{"ok", ok}});
}

FakeHttpServer::Reply errorReply(int status, const QByteArray& body)
{
    FakeHttpServer::Reply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

} // namespace FakeModelProviders
