#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A real sshd on 127.0.0.1 and a free port, with its own host key, config and an
// authorized client key, and an "ssh" wrapper that points the client at its port.
// Put binFolder() in front of PATH so the tool layer's ssh reaches this server.
class LocalSshServer {
public:
    LocalSshServer();
    ~LocalSshServer();

    // Empty when the server runs, else why it could not start.
    QString startError() const { return m_error; }

    int port() const { return m_port; }
    QString binFolder() const;
    QString clientKey() const;
    // "[127.0.0.1]:port", as known_hosts names this server.
    QString knownHostsName() const;
    // The public line of a host key that is not this server's.
    QString otherHostKeyLine() const;

    static QString currentUser();

private:
    bool run(const QString& program, const QStringList& args);
    void start();

    QTemporaryDir m_dir;
    QProcess m_sshd;
    int m_port = 0;
    QString m_error;
};
