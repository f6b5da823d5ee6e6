#pragma once

#include "platform/UserDefaults.h"
#include "services/ai/AIEndpoints.h"
#include "support/FakeHttpServer.h"
#include "support/TestHome.h"

#include <QJsonDocument>
#include <QJsonObject>

// Two fake Ollama servers: the local-network host on 127.0.0.2 and this machine's own
// on 127.0.0.1, with the endpoint settings pointed at them (and the vendor gateway at a
// closed loopback port), so that nothing leaves the loopback network.
class OllamaServersFixture : public TestHomeFixture {
protected:
    void SetUp() override
    {
        UserDefaults& defaults = UserDefaults::standard();
        defaults.setString(QLatin1String(AIClient::EndpointKeys::lanHost), lan.host());
        defaults.setInteger(QLatin1String(AIClient::EndpointKeys::lanOllamaPort), lan.port());
        defaults.setInteger(QLatin1String(AIClient::EndpointKeys::localOllamaPort), local.port());
        defaults.setString(QLatin1String(AIClient::EndpointKeys::publicChatBase),
                           QStringLiteral("http://127.0.0.1:9"));
        defaults.setString(QLatin1String(AIClient::EndpointKeys::legacyGatewayBase),
                           QStringLiteral("http://127.0.0.1:9/api/v1"));
        AIClient::installPresetEndpoints();
    }

    static QJsonObject bodyOf(const FakeHttpServer::RecordedRequest& request)
    {
        return QJsonDocument::fromJson(request.body).object();
    }

    static FakeHttpServer::Reply tags(const QStringList& names)
    {
        QJsonArray models;
        for (const QString& name : names)
            models.append(QJsonObject{{QStringLiteral("name"), name}});
        return FakeHttpServer::json(
            QJsonDocument(QJsonObject{{QStringLiteral("models"), models}}).toJson(QJsonDocument::Compact));
    }

    FakeHttpServer lan{QStringLiteral("127.0.0.2")};
    FakeHttpServer local{QStringLiteral("127.0.0.1")};
};
