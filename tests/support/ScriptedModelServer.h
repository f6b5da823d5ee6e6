#pragma once

#include "models/ModelProfile.h"
#include "support/FakeHttpServer.h"
#include "support/FakeModelProviders.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <chrono>

// A model server that plays a model through a scripted conversation: each chat request
// takes the next scripted reply (a text, or a native tool call), and once the script is
// spent the standing reply answers. Every request is recorded, so a test reads the
// conversation the model was shown at each step. It speaks Ollama's chat API or, as a
// profile's own server, the OpenAI-compatible chat completions.
class ScriptedModelServer {
public:
    enum class WireFormat { ollama, openAICompatible };

    explicit ScriptedModelServer(const QString& host = QStringLiteral("127.0.0.1"),
                                 const QString& model = QStringLiteral("scripted-model"),
                                 WireFormat format = WireFormat::ollama);

    // The next reply: the text as the model wrote it (tool JSON in it included).
    void replyText(const QString& text, std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    // The next reply, sent only once http().releaseHeld() is called; the server sees a
    // client that gives up meanwhile (http().droppedConnections()).
    void replyTextHeld(const QString& text);
    // The next reply: one native tool call, in the server's wire format.
    void replyToolCall(const QString& name, const QJsonObject& arguments);
    // The next reply: several native calls at once, as models make them routinely.
    void replyToolCalls(const QList<FakeModelProviders::ScriptedCall>& calls);
    // The next reply: the answer with the model's reasoning in the wire format's field
    // ("thinking", "reasoning_content").
    void replyThinking(const QString& reasoning, const QString& text);
    // The next reply: stopped at the length limit.
    void replyCutOff(const QString& text);
    // The next reply: a refusal (OpenAI-compatible only; Ollama has no such field).
    void replyRefusal(const QString& refusal);
    // The answer to every request once the script is spent.
    void alwaysText(const QString& text);
    void alwaysToolCall(const QString& name, const QJsonObject& arguments);

    // A profile of this server's model: an Ollama one, or an OpenAI-compatible one with a
    // key of its own.
    ModelProfile profile(const QString& name = QStringLiteral("Scripted")) const;
    // The "messages" of each chat request received, in order.
    QList<QList<QMap<QString, QString>>> conversations() const;
    // The path chat requests arrive on.
    QString chatPath() const;

    FakeHttpServer& http() { return m_server; }

private:
    FakeHttpServer::Reply textReply(const QString& text) const;
    FakeHttpServer::Reply toolCallsReply(const QList<FakeModelProviders::ScriptedCall>& calls) const;

    FakeHttpServer m_server;
    QString m_model;
    WireFormat m_format;
};
