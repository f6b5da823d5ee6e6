#pragma once

#include "services/cloud/CompanionChild.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

// The tunnel client that makes the local companion bridge reachable from the phone
// through the vendor's relay: frpc (which this system does not ship; found through
// Executables::find) with a configuration written here, and the relay token that the
// user keeps in "~/.duzive_ops/frp_duzive.token". The token goes only into the
// configuration, which lives owner-only in CompanionRuntimeFolder, and never into a log.
// Main thread; the file work and the start of frpc run on the work pool.
class StudioFrpClient : public QObject {
    Q_OBJECT
public:
    static StudioFrpClient& shared();
    explicit StudioFrpClient(QObject* parent = nullptr);

    // The relay settings that pairing hands over. An empty host is the vendor cloud's.
    QString frpHost;
    int frpControlPort = 7001;
    int remotePort = 0;

    // Writes the configuration and (re)starts frpc when a remote port, a token and frpc
    // are all there; else logs why not and leaves a running tunnel as it is. Calls that
    // come while a restart runs are folded into one more restart after it, so one frpc
    // runs at most.
    void restartFrpc();
    // Ends frpc and forgets it.
    void stop();
    bool isRunning() const { return m_child.isHeld(); }
    qint64 pid() const { return m_child.pid(); }
    // True from restartFrpc() until that restart has finished.
    bool isRestarting() const { return m_restarting; }

    // The host the configuration names: `frpHost`, or the vendor cloud's host.
    QString effectiveHost() const;
    // The folder of the configuration (tests use their own); empty is CompanionRuntimeFolder's.
    void setFolder(const QString& folder) { m_folder = folder; }
    QString configurationPath() const;

    // 8000 + (the first 32 bits of SHA-256 of code + ":" + machineId + ":duzive-suite") mod 1001.
    static int portForCode(const QString& code, const QString& machineId);
    // A host name (letters, digits, hyphens, dots) or an IP address, and nothing else.
    static bool isPlainHost(const QString& host);
    // The ten lines of the configuration; host and token as escaped TOML strings.
    static QString configurationText(const QString& host, int controlPort, const QString& token, int remotePort);
    // "~/.duzive_ops/frp_duzive.token" under the home folder.
    static QString tokenFilePath();

Q_SIGNALS:
    void runningChanged();

private:
    QCoro::Task<void> runRestarts();

    CompanionChild m_child{QStringLiteral("frpc tunnel")};
    QString m_folder;
    bool m_restarting = false;
    bool m_restartAgain = false;
    quint64 m_generation = 0;
};
