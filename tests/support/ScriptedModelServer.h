#pragma once

#include "models/ModelProfile.h"
#include "support/FakeHttpServer.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <chrono>

// An Ollama server that plays a model through a scripted conversation: each chat
// request takes the next scripted reply (a text, or a native tool call), and once the
// script is spent the standing reply answers. Every request is recorded, so a test reads
// the conversation the model was shown at each step.
class ScriptedModelServer {
public:
    explicit ScriptedModelServer(const QString& host = QStringLiteral("127.0.0.1"),
                                 const QString& model = QStringLiteral("scripted-model"));

    // The next reply: the text as the model wrote it (tool JSON in it included).
    void replyText(const QString& text, std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    // The next reply: one native tool call.
    void replyToolCall(const QString& name, const QJsonObject& arguments);
    // The answer to every request once the script is spent.
    void alwaysText(const QString& text);
    void alwaysToolCall(const QString& name, const QJsonObject& arguments);

    // An Ollama profile of this server's model.
    ModelProfile profile(const QString& name = QStringLiteral("Scripted")) const;
    // The "messages" of each chat request received, in order.
    QList<QList<QMap<QString, QString>>> conversations() const;

    FakeHttpServer& http() { return m_server; }

private:
    FakeHttpServer m_server;
    QString m_model;
};
