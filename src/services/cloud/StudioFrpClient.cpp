#include "services/cloud/StudioFrpClient.h"

#include "platform/AtomicFileWriter.h"
#include "platform/Crypto.h"
#include "platform/PathText.h"
#include "platform/PlatformPaths.h"
#include "platform/ProcessRunner.h"
#include "platform/RunBlocking.h"
#include "platform/Text.h"
#include "services/account/DuziveServerProfile.h"
#include "services/cloud/CompanionQuoting.h"
#include "services/cloud/CompanionRuntimeFolder.h"
#include "services/cloud/StudioCompanionBridge.h"
#include "services/foundation/PlatformWords.h"
#include "services/foundation/StudioLog.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>

namespace {

const QString kFrpConfigName = QStringLiteral("duzive-frpc.toml");
constexpr qint64 kFrpTokenLimit = 4096;


std::optional<QString> frpLoadToken()
{
    QFile file(StudioFrpClient::tokenFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString token = Text::trimmed(QString::fromUtf8(file.read(kFrpTokenLimit)));
    if (token.isEmpty())
        return std::nullopt;
    return token;
}

struct FrpPrepared {
    QString frpc;       // empty: not prepared, `message` says why
    QString message;
};

// Steps 2 to 5 of a restart: token, frpc, configuration (a write error is ignored).
FrpPrepared frpPrepare(const QString& host, int controlPort, int remotePort, const QString& configPath)
{
    const std::optional<QString> token = frpLoadToken();
    if (!token)
        return {{}, QStringLiteral("Tunnel: no ops token — skipped")};
    const QString frpc = Executables::find(QStringLiteral("frpc"));
    if (frpc.isEmpty())
        return {{}, PlatformWords::forHost(QStringLiteral("Tunnel: frpc binary not found — install with brew install frp"))};
    if (CompanionRuntimeFolder::ensure(PathText::parent(configPath))) {
        (void)AtomicFileWriter::write(configPath,
                                      StudioFrpClient::configurationText(host, controlPort, *token, remotePort).toUtf8(),
                                      AtomicFileWriter::Mode::Private);
    }
    return {frpc, {}};
}

} // namespace

StudioFrpClient& StudioFrpClient::shared()
{
    static StudioFrpClient* instance = new StudioFrpClient();
    return *instance;
}

StudioFrpClient::StudioFrpClient(QObject* parent)
    : QObject(parent)
{
    m_child.setParent(this);
    connect(&m_child, &CompanionChild::exited, this, [this](int status) {
        StudioLog::info(QStringLiteral("Tunnel: frpc ended (status %1)").arg(status));
        Q_EMIT runningChanged();
    });
}

QString StudioFrpClient::effectiveHost() const
{
    return frpHost.isEmpty() ? QUrl(DuziveServerBases::cloudBase()).host() : frpHost;
}

QString StudioFrpClient::configurationPath() const
{
    return PathText::join(m_folder.isEmpty() ? CompanionRuntimeFolder::path() : m_folder, kFrpConfigName);
}

void StudioFrpClient::restartFrpc()
{
    if (remotePort < 1)
        return;
    if (m_restarting) {
        m_restartAgain = true;
        return;
    }
    (void)runRestarts();
}

QCoro::Task<void> StudioFrpClient::runRestarts()
{
    m_restarting = true;
    do {
        m_restartAgain = false;
        const quint64 generation = m_generation;
        const int port = remotePort;
        if (port < 1)
            continue;
        const QString host = effectiveHost();
        const int controlPort = frpControlPort;
        const QString configPath = configurationPath();
        auto prepare = [host, controlPort, port, configPath] { return frpPrepare(host, controlPort, port, configPath); };
        const FrpPrepared prepared = co_await runBlocking(this, std::move(prepare));
        if (generation != m_generation)
            continue;
        if (prepared.frpc.isEmpty()) {
            StudioLog::info(prepared.message);
            continue;
        }
        m_child.terminate();
        ProcessRunner::Options options;
        options.executable = prepared.frpc;
        options.arguments = {QStringLiteral("-c"), configPath};
        // The tunnel never outlives the application, however it ends.
        options.endWithApplication = true;
        auto launch = [options] { return ProcessRunner::startDetached(options); };
        const ProcessRunner::Detached started = co_await runBlocking(this, std::move(launch));
        if (generation != m_generation) {
            // Stopped meanwhile: this frpc is not wanted.
            if (started.pid > 0)
                (void)ProcessRunner::terminateDetached(started.pid);
            continue;
        }
        if (started.pid <= 0) {
            StudioLog::info(QStringLiteral("Tunnel: frpc start failed — ") + started.error);
            Q_EMIT runningChanged();
            continue;
        }
        m_child.adopt(started.pid);
        StudioLog::info(QStringLiteral("Tunnel: frpc active on port ") + QString::number(port));
        Q_EMIT runningChanged();
    } while (m_restartAgain);
    m_restarting = false;
}

void StudioFrpClient::stop()
{
    ++m_generation;
    m_restartAgain = false;
    const bool wasRunning = m_child.isHeld();
    m_child.terminate();
    if (wasRunning)
        Q_EMIT runningChanged();
}

int StudioFrpClient::portForCode(const QString& code, const QString& machineId)
{
    const QByteArray digest = Crypto::sha256((code + QLatin1Char(':') + machineId + QStringLiteral(":duzive-suite")).toUtf8());
    if (digest.size() < 4)
        return 8000;
    const quint32 value = (quint32(quint8(digest[0])) << 24) | (quint32(quint8(digest[1])) << 16)
        | (quint32(quint8(digest[2])) << 8) | quint32(quint8(digest[3]));
    return 8000 + int(value % 1001);
}

bool StudioFrpClient::isPlainHost(const QString& host)
{
    if (host.isEmpty() || host.size() > 253)
        return false;
    static const QRegularExpression ipv6(QStringLiteral("\\A[0-9A-Fa-f:.]*:[0-9A-Fa-f:.]*\\z"));
    if (ipv6.match(host).hasMatch())
        return true;
    static const QRegularExpression name(QStringLiteral(
        "\\A[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*\\.?\\z"));
    return name.match(host).hasMatch();
}

QString StudioFrpClient::configurationText(const QString& host, int controlPort, const QString& token, int port)
{
    return QStringList{
        QStringLiteral("serverAddr = ") + CompanionQuoting::doubleQuoted(host),
        QStringLiteral("serverPort = ") + QString::number(controlPort),
        QStringLiteral("auth.token = ") + CompanionQuoting::doubleQuoted(token),
        QString(),
        QStringLiteral("[[proxies]]"),
        QStringLiteral("name = \"duzive-session\""),
        QStringLiteral("type = \"tcp\""),
        QStringLiteral("localIP = \"127.0.0.1\""),
        QStringLiteral("localPort = ") + QString::number(StudioCompanionBridge::port()),
        QStringLiteral("remotePort = ") + QString::number(port),
    }.join(QLatin1Char('\n'));
}

QString StudioFrpClient::tokenFilePath()
{
    return PlatformPaths::home() + QStringLiteral("/.duzive_ops/frp_duzive.token");
}
