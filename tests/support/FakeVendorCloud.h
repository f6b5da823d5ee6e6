#pragma once

#include "support/FakeHttpServer.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

// The vendor cloud as the desktop meets it, on a loopback address: the thirteen routes
// of chat sync, cloud projects, pairing, live frames, desktop wake and the workspace
// session copy, with the state behind them. A push becomes the payload the next pull
// serves (the device envelope left out); the phone's tasks are served once to a pull that
// consumes them; each project keeps its files and version; a live grant and a wake flag
// wait for the desktop to ask. Any route can be made to fail, to answer late or never,
// and every request is logged (FakeHttpServer's record).
//
// With control routes on, "/__control/..." lets another process (a person driving the
// application, a script) set the same state over HTTP; see FakeVendorCloud.cpp.
//
// Thread-safe: the server answers on its own threads.
class FakeVendorCloud {
public:
    // How a route misbehaves: an answer with `status` (and `body`), after `delay`, or no
    // answer at all until the server ends (`silent`); for the next `times` requests
    // (negative: every one).
    struct Fault {
        int status = 500;
        QJsonObject body;
        std::chrono::milliseconds delay{0};
        bool silent = false;
        int times = -1;
    };

    struct Project {
        QString id;
        QString name;
        QString platform;
        int version = 0;
        QMap<QString, QString> files;
    };

    // One stored workspace session copy, as pushed.
    struct SessionCopy {
        QString machineId;
        QJsonObject body;
    };

    explicit FakeVendorCloud(const QString& host = QStringLiteral("127.0.0.1"), int port = 0,
                             bool controlRoutes = false);
    ~FakeVendorCloud();
    FakeVendorCloud(const FakeVendorCloud&) = delete;
    FakeVendorCloud& operator=(const FakeVendorCloud&) = delete;

    QString baseUrl() const;
    int port() const;
    FakeHttpServer& server();

    // --- chat sync -------------------------------------------------------------------
    // What the pull serves (the push keys); a push replaces it. Without a payload the
    // pull answers {"ok": true} with no "payload".
    void setPayload(const QJsonObject& payload);
    std::optional<QJsonObject> payload() const;
    // Every push body received, in order, envelope included.
    QList<QJsonObject> pushes() const;
    // A request the phone queued; served once, to the first pull that consumes tasks.
    void addRemoteTask(const QJsonObject& task);
    int pendingRemoteTaskCount() const;

    // --- cloud projects --------------------------------------------------------------
    void addProject(const Project& project);
    std::optional<Project> project(const QString& id) const;

    // --- pairing, live frames, wake ---------------------------------------------------
    // The answer to a registration; by default 200 with the relay on 127.0.0.1.
    void setPairingReply(int status, const QJsonObject& body);
    QStringList registeredCodes() const;
    // The phone watches `machineId` from `authorizedAt` (seconds since 1970) on.
    void grantLive(const QString& machineId, double authorizedAt);
    int framesReceived() const;
    // The phone asks the desktop to wake; the next wake poll reports it once.
    void requestWake();
    bool wakePending() const;

    // --- workspace session copies -----------------------------------------------------
    QList<SessionCopy> sessionCopies() const;

    // --- misbehaviour -----------------------------------------------------------------
    // For every request whose path begins with `pathPrefix` (the first fault that
    // matches wins).
    void setFault(const QString& pathPrefix, const Fault& fault);
    void clearFaults();

    // The request log.
    QList<FakeHttpServer::RecordedRequest> requests(const QString& method, const QString& path) const;

private:
    struct State;
    FakeHttpServer::Reply answer(const FakeHttpServer::RecordedRequest& request);
    std::optional<FakeHttpServer::Reply> control(const FakeHttpServer::RecordedRequest& request);

    std::unique_ptr<State> d;
    bool m_controlRoutes;
    FakeHttpServer m_server;
};
