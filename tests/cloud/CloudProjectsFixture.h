#pragma once

#include "platform/WorkPool.h"
#include "services/account/DuziveServerProfile.h"
#include "services/account/DuziveServerStore.h"
#include "services/cloud/CloudProjectSync.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/StudioLog.h"
#include "support/FakeVendorCloud.h"
#include "support/EventLoopWait.h"
#include "support/TestClock.h"
#include "support/TestHome.h"

#include <QCoroTask>
#include <algorithm>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

// A home of its own whose two built-in API bases are the vendor cloud fake (`vendor`,
// first) and a second fake (`spare`), which answers only when the first did not.
class CloudProjectsFixture : public TestHomeFixture {
protected:
    void SetUp() override
    {
        DuziveInstallLayout::resetForTesting();
        CloudProjectSync::shared().resetForTesting();
        StudioLog::clear();
        DuziveServerBases::lanServer.set(vendor.baseUrl());
        DuziveServerBases::cloud.set(spare.baseUrl());
        useBuiltInServers();
        scratch = DuziveInstallLayout::cloudTempRoot();
        QDir().mkpath(scratch);
    }
    void TearDown() override
    {
        WorkPool::pool()->waitForDone();
        QCoreApplication::processEvents();
        CloudProjectSync::shared().resetForTesting();
        DuziveInstallLayout::resetForTesting();
    }

    // Only the vendor: the spare base is left out.
    void vendorOnly()
    {
        DuziveServerBases::cloud.set(vendor.baseUrl());
        useBuiltInServers();
    }
    // The server list is built once per process from the bases of its time: built
    // again, the active profile's base is one of this test's.
    static void useBuiltInServers()
    {
        DuziveServerStore::shared().setServers({DuziveServerProfile::builtInCloud(), DuziveServerProfile::builtInLan()});
    }

    // A line of the in-memory log holds `text`.
    static bool logged(const QString& text)
    {
        const QList<StudioLogEntry> entries = StudioLog::entries();
        return std::any_of(entries.cbegin(), entries.cend(),
                           [&](const StudioLogEntry& entry) { return entry.message.contains(text); });
    }
    static QByteArray readAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    static QStringList filesBelow(const QString& root)
    {
        QStringList found;
        QDir dir(root);
        for (const QString& entry :
             dir.entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System, QDir::Name)) {
            const QString full = root + "/" + entry;
            if (QFileInfo(full).isDir() && !QFileInfo(full).isSymLink()) {
                for (const QString& inner : filesBelow(full))
                    found << entry + "/" + inner;
            } else {
                found << entry;
            }
        }
        return found;
    }
    QList<QJsonObject> bodies(const QString& endpoint) const
    {
        QList<QJsonObject> found;
        for (const auto& request : vendor.requests("POST", "/api/studio/cloud/projects/" + endpoint))
            found << QJsonDocument::fromJson(request.body).object();
        return found;
    }
    // Every later request to the endpoint gets this answer in place of the route's own.
    static void script(FakeVendorCloud& cloud, const QString& endpoint, int status, const QJsonObject& body)
    {
        cloud.server().setReply("POST", "/api/studio/cloud/projects/" + endpoint,
                                FakeHttpServer::json(QJsonDocument(body).toJson(QJsonDocument::Compact), status));
    }

    // The flush timer and the meta file's time stamps run on it.
    TestClock::Scope clock;
    FakeVendorCloud vendor{QStringLiteral("127.0.0.2")};
    FakeVendorCloud spare{QStringLiteral("127.0.0.1")};
    QString scratch;
};
