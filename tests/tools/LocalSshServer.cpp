#include "LocalSshServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

bool accepts(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(quint16(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return ok;
}

bool writeFile(const QString& path, const QByteArray& content, QFile::Permissions permissions)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return false;
    file.close();
    return file.setPermissions(permissions);
}

} // namespace

LocalSshServer::LocalSshServer()
{
    start();
}

LocalSshServer::~LocalSshServer()
{
    if (m_sshd.state() != QProcess::NotRunning) {
        m_sshd.terminate();
        if (!m_sshd.waitForFinished(3000))
            m_sshd.kill();
        m_sshd.waitForFinished(3000);
    }
}

QString LocalSshServer::currentUser()
{
    const passwd* entry = ::getpwuid(::getuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

QString LocalSshServer::binFolder() const
{
    return m_dir.filePath(QStringLiteral("bin"));
}

QString LocalSshServer::clientKey() const
{
    return m_dir.filePath(QStringLiteral("client_key"));
}

QString LocalSshServer::knownHostsName() const
{
    return QStringLiteral("[127.0.0.1]:%1").arg(m_port);
}

QString LocalSshServer::otherHostKeyLine() const
{
    QFile file(m_dir.filePath(QStringLiteral("other_host_key.pub")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> parts = file.readAll().trimmed().split(' ');
    return parts.size() >= 2 ? QString::fromUtf8(parts.at(0) + ' ' + parts.at(1)) : QString();
}

bool LocalSshServer::run(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        m_error = program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAllStandardError());
        return false;
    }
    return true;
}

void LocalSshServer::start()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    // sshd refuses keys and configs that others can write; the folder is ours only.
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther
                                            | QFile::ReadOther);
    for (const char* name : {"host_key", "other_host_key", "client_key"}) {
        if (!run(QStringLiteral("ssh-keygen"), {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
                                               QStringLiteral("-N"), QString(), QStringLiteral("-f"),
                                               m_dir.filePath(QLatin1String(name))}))
            return;
    }
    QFile::copy(clientKey() + QStringLiteral(".pub"), m_dir.filePath(QStringLiteral("authorized_keys")));

    m_port = freePort();
    const QByteArray config = QStringLiteral("Port %1\n"
                                             "ListenAddress 127.0.0.1\n"
                                             "HostKey %2\n"
                                             "PidFile %3\n"
                                             "AuthorizedKeysFile %4\n"
                                             "StrictModes no\n"
                                             "UsePAM no\n"
                                             "PasswordAuthentication yes\n"
                                             "KbdInteractiveAuthentication no\n"
                                             "PermitRootLogin yes\n"
                                             "PubkeyAuthentication yes\n"
                                             "PrintMotd no\n")
                                  .arg(m_port)
                                  .arg(m_dir.filePath(QStringLiteral("host_key")), m_dir.filePath(QStringLiteral("sshd.pid")),
                                       m_dir.filePath(QStringLiteral("authorized_keys")))
                                  .toUtf8();
    if (!writeFile(m_dir.filePath(QStringLiteral("sshd_config")), config, QFile::ReadOwner | QFile::WriteOwner)) {
        m_error = QStringLiteral("cannot write sshd_config");
        return;
    }

    QDir().mkpath(binFolder());
    const QByteArray wrapper = QStringLiteral("#!/bin/sh\nexec /usr/bin/ssh -F /dev/null -p %1 \"$@\"\n").arg(m_port).toUtf8();
    writeFile(QDir(binFolder()).filePath(QStringLiteral("ssh")), wrapper,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);

    if (::getuid() == 0)
        QDir().mkpath(QStringLiteral("/run/sshd")); // sshd's privilege separation folder

    m_sshd.setProcessChannelMode(QProcess::MergedChannels);
    m_sshd.start(QStringLiteral("/usr/sbin/sshd"),
                 {QStringLiteral("-D"), QStringLiteral("-e"), QStringLiteral("-f"), m_dir.filePath(QStringLiteral("sshd_config"))});
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
        if (accepts(m_port))
            return;
        if (m_sshd.state() == QProcess::NotRunning || m_sshd.waitForFinished(20)) {
            m_error = QStringLiteral("sshd exited: ") + QString::fromLocal8Bit(m_sshd.readAll());
            return;
        }
    }
    m_error = QStringLiteral("sshd did not listen on port %1").arg(m_port);
}
