#pragma once

#include "services/account/DuziveServerProfile.h"
#include "services/cloud/StudioCompanionBridge.h"
#include "services/cloud/StudioFrpClient.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "support/FakeHttpServer.h"
#include "support/TestHome.h"

#include <QJsonDocument>
#include <QJsonObject>

// A home of its own with both built-in cloud bases on fake servers: the LAN server on
// 127.0.0.1, the vendor cloud on 127.0.0.2, so that nothing leaves the loopback network.
class CloudServersFixture : public TestHomeFixture {
protected:
    void SetUp() override
    {
        DuziveInstallLayout::resetForTesting();
        DuziveServerBases::lanServer.set(lan.baseUrl());
        DuziveServerBases::cloud.set(cloud.baseUrl());
    }
    void TearDown() override
    {
        // A registration that took the code may have started the bridge or the tunnel.
        StudioFrpClient::shared().stop();
        StudioCompanionBridge::stop();
        DuziveInstallLayout::resetForTesting();
    }

    // Nothing listens there.
    static inline const QString closedBase = QStringLiteral("http://127.0.0.1:9");

    static FakeHttpServer::Reply reply(int status, const QJsonObject& body)
    {
        return FakeHttpServer::json(QJsonDocument(body).toJson(QJsonDocument::Compact), status);
    }
    static QJsonObject bodyOf(const FakeHttpServer::RecordedRequest& request)
    {
        return QJsonDocument::fromJson(request.body).object();
    }

    FakeHttpServer lan{QStringLiteral("127.0.0.1")};
    FakeHttpServer cloud{QStringLiteral("127.0.0.2")};
};
