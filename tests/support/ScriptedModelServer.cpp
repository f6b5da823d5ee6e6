/*
 * Scripts a fake model server that speaks one of two wire formats, fixed at construction. The
 * format decides the chat path, the shape of the reply bodies and the provider in the profile, so
 * a test can run the same script against both. Replies are either queued one by one or set as the
 * route's standing reply. Afterwards the conversations are read back from the requests recorded on
 * that same chat path.
 */
#include "support/ScriptedModelServer.h"

#include "support/FakeModelProviders.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

ScriptedModelServer::ScriptedModelServer(const QString& host, const QString& model, WireFormat format)
    : m_server(host), m_model(model), m_format(format)
{
    // The model list is served on this route for both formats, and names the same model that the
    // profile asks for.
    const QJsonObject tags{{"models", QJsonArray{QJsonObject{{"name", model}}}}};
    m_server.setReply("GET", "/api/tags", FakeHttpServer::json(QJsonDocument(tags).toJson(QJsonDocument::Compact)));
}

FakeHttpServer::Reply ScriptedModelServer::textReply(const QString& text) const
{
    return m_format == WireFormat::ollama ? FakeModelProviders::ollamaChat(text) : FakeModelProviders::openAIText(text);
}

FakeHttpServer::Reply ScriptedModelServer::toolCallsReply(const QList<FakeModelProviders::ScriptedCall>& calls) const
{
    return m_format == WireFormat::ollama ? FakeModelProviders::ollamaToolCalls(calls)
                                          : FakeModelProviders::openAIToolCalls(calls);
}

// Replies are registered and requests looked up through this one path, so the two cannot drift
// apart.
QString ScriptedModelServer::chatPath() const
{
    return m_format == WireFormat::ollama ? QStringLiteral("/api/chat") : QStringLiteral("/v1/chat/completions");
}

void ScriptedModelServer::replyText(const QString& text, std::chrono::milliseconds delay)
{
    // The reply is a local copy, so the delay applies to this one queued answer only.
    FakeHttpServer::Reply reply = textReply(text);
    reply.delay = delay;
    m_server.enqueue("POST", chatPath(), reply);
}

void ScriptedModelServer::replyTextHeld(const QString& text)
{
    FakeHttpServer::Reply reply = textReply(text);
    // Marked on this reply alone; replies queued before or after it are not held.
    reply.held = true;
    m_server.enqueue("POST", chatPath(), reply);
}

void ScriptedModelServer::replyToolCall(const QString& name, const QJsonObject& arguments)
{
    // A single call is a list of one, so it takes the same route as several calls in one reply.
    replyToolCalls({{name, arguments}});
}

void ScriptedModelServer::replyToolCalls(const QList<FakeModelProviders::ScriptedCall>& calls)
{
    m_server.enqueue("POST", chatPath(), toolCallsReply(calls));
}

void ScriptedModelServer::replyThinking(const QString& reasoning, const QString& text)
{
    m_server.enqueue("POST", chatPath(),
                     m_format == WireFormat::ollama ? FakeModelProviders::ollamaThinking(reasoning, text)
                                                    : FakeModelProviders::openAIReasoning(reasoning, text));
}

void ScriptedModelServer::replyCutOff(const QString& text)
{
    m_server.enqueue("POST", chatPath(),
                     m_format == WireFormat::ollama ? FakeModelProviders::ollamaCutOff(text)
                                                    : FakeModelProviders::openAICutOff(text));
}

void ScriptedModelServer::replyRefusal(const QString& refusal)
{
    m_server.enqueue("POST", chatPath(), FakeModelProviders::openAIRefusal(refusal));
}

void ScriptedModelServer::alwaysText(const QString& text)
{
    // Set on the route rather than added to the queue, unlike the reply methods above.
    m_server.setReply("POST", chatPath(), textReply(text));
}

void ScriptedModelServer::alwaysToolCall(const QString& name, const QJsonObject& arguments)
{
    m_server.setReply("POST", chatPath(), toolCallsReply({{name, arguments}}));
}

ModelProfile ScriptedModelServer::profile(const QString& name) const
{
    ModelProfile profile;
    // A fresh id on each call, so two profiles made with the same name are still different
    // profiles.
    profile.id = QUuid::createUuid();
    profile.name = name;
    profile.provider = m_format == WireFormat::ollama ? AIProviderKind::ollama : AIProviderKind::openAICompatible;
    profile.modelID = m_model;
    // Points at the fake server, so the profile must not be used after this object is destroyed.
    profile.baseURL = m_server.baseUrl();
    // The OpenAI-compatible route is taken only with a key.
    if (m_format == WireFormat::openAICompatible)
        profile.apiKey = QStringLiteral("scripted-key");
    return profile;
}

// Gives one list per chat request, each holding the role and content of its messages in the order
// sent.
QList<QList<QMap<QString, QString>>> ScriptedModelServer::conversations() const
{
    QList<QList<QMap<QString, QString>>> all;
    for (const FakeHttpServer::RecordedRequest& request : m_server.requests("POST", chatPath())) {
        QList<QMap<QString, QString>> conversation;
        const QJsonArray messages = FakeModelProviders::bodyOf(request).value("messages").toArray();
        for (const QJsonValue& value : messages) {
            const QJsonObject message = value.toObject();
            // A missing or non-string value reads as an empty string, so a message whose content
            // is null or a list of parts shows empty content here.
            conversation.append({{"role", message.value("role").toString()},
                                 {"content", message.value("content").toString()}});
        }
        // Added even when the body has no messages, so the index of a conversation matches the
        // index of its request.
        all.append(conversation);
    }
    return all;
}
