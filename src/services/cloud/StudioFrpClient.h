#pragma once

#include <QObject>
#include <QString>

// The tunnel client that makes the local companion bridge reachable from the phone
// through the vendor's relay. It runs the "frpc" program, which this system does not
// ship: without it on PATH the tunnel stays down and says so. Main thread only.
class StudioFrpClient : public QObject {
    Q_OBJECT
public:
    static StudioFrpClient& shared();

    // The relay settings that pairing hands over; absent ones keep their values.
    QString frpHost;
    int frpControlPort = 7001;
    int remotePort = 0;

    // The last outcome of a (re)start, for the pairing card.
    QString lastMessage() const { return m_lastMessage; }

    // (Re)starts the tunnel with the current settings. Without "frpc" it only records
    // "frpc is not installed".
    void restartFrpc();
    // Ends the tunnel and removes it from the process registry; nothing when it is down.
    void stop();
    bool isRunning() const { return false; }

private:
    StudioFrpClient() = default;
    QString m_lastMessage;
};
