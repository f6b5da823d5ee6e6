#include "services/cloud/PairingCodeManager.h"

#include "platform/Clock.h"
#include "platform/DeviceIdentity.h"
#include "platform/RunBlocking.h"
#include "platform/Text.h"
#include "platform/WorkPool.h"
#include "services/account/DuziveServerProfile.h"
#include "services/cloud/CloudRequest.h"
#include "services/cloud/StudioCompanionBridge.h"
#include "services/cloud/StudioFrpClient.h"

#include <QRandomGenerator>
#include <QStringDecoder>
#include <QUrl>
#include <chrono>

namespace {

using namespace std::chrono_literals;

constexpr auto kPairingRequestTimeout = 60s;

QList<PairingCodeManager::BaseAnswer> pairingRegisterEverywhere(const QStringList& bases, const QJsonObject& body)
{
    QList<PairingCodeManager::BaseAnswer> answers;
    for (const QString& base : bases) {
        const QString url = CloudRequest::endpoint(base, QStringLiteral("/api/studio/pairing/register"));
        if (url.isEmpty())
            continue;
        const HttpClient::Response response =
            CloudRequest::postJson(url, body, kPairingRequestTimeout, &WorkPool::shutdownToken());
        answers.append({.base = base,
                        .reached = response.error == HttpClient::TransportError::None && response.status > 0,
                        .status = response.status,
                        .body = response.body});
    }
    return answers;
}

// The value of an integral JSON number; nothing for any other value.
std::optional<int> pairingIntegral(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (number != static_cast<double>(static_cast<qint64>(number)) || number < INT_MIN || number > INT_MAX)
        return std::nullopt;
    return static_cast<int>(number);
}

} // namespace

PairingCodeManager& PairingCodeManager::shared()
{
    static PairingCodeManager* instance = new PairingCodeManager();
    return *instance;
}

PairingCodeManager::PairingCodeManager(QObject* parent)
    : QObject(parent)
    , m_expiresAt(Clock::shared().now())
{
}

QString PairingCodeManager::formatCode(quint32 value)
{
    return QStringLiteral("%1").arg(value % 1'000'000, 6, 10, QLatin1Char('0'));
}

void PairingCodeManager::makeCode()
{
    m_code = formatCode(drawCodeValue([] { return QRandomGenerator::system()->generate(); }));
    m_expiresAt = Clock::shared().now().addSecs(kTtlSeconds);
    Q_EMIT codeChanged();
    (void)registerWithServer();
}

quint32 PairingCodeManager::drawCodeValue(const std::function<quint32()>& next)
{
    // 4,294,000,000 is the largest multiple of 1,000,000 below 2^32: values at or above it
    // would favour the low codes, so they are drawn again.
    constexpr quint32 kCodeDrawBound = 4'294'000'000u;
    quint32 value = next();
    while (value >= kCodeDrawBound)
        value = next();
    return value % 1'000'000u;
}

void PairingCodeManager::start()
{
    if (m_rotateTask)
        return;
    makeCode();
    m_rotateTask = Clock::shared().repeating(std::chrono::seconds(kTtlSeconds), this, [this] { makeCode(); });
}

void PairingCodeManager::stop()
{
    m_rotateTask.reset();
}

void PairingCodeManager::regenerate()
{
    makeCode();
}

void PairingCodeManager::setLastRegisterMessage(const QString& message)
{
    m_lastRegisterMessage = message;
    Q_EMIT lastRegisterMessageChanged();
}

PairingCodeManager::Outcome PairingCodeManager::evaluate(const QList<BaseAnswer>& answers,
                                                         const QString& previousMessage, const QString& code,
                                                         const QString& cloudHost)
{
    Outcome outcome;
    QString message = previousMessage;
    for (const BaseAnswer& answer : answers) {
        if (!answer.reached) {
            message = QStringLiteral("Could not reach ") + answer.base + QStringLiteral(" — check network.");
            continue;
        }
        if (answer.status >= 400) {
            QString detail;
            const QJsonObject object = CloudRequest::objectOf(answer.body);
            if (object.value(QStringLiteral("error")).isString()) {
                detail = object.value(QStringLiteral("error")).toString();
            } else {
                QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
                const QString text = decoder.decode(answer.body);
                detail = decoder.hasError() ? answer.base : Text::prefix(text, 120);
            }
            message = QStringLiteral("Server error (%1): ").arg(answer.status) + detail;
            continue;
        }
        ++outcome.successCount;
        const QJsonObject reply = CloudRequest::objectOf(answer.body);
        if (outcome.chosenReply.isEmpty() || (!cloudHost.isEmpty() && answer.base.contains(cloudHost))) {
            outcome.chosenReply = reply;
            outcome.chosenBase = answer.base;
        }
    }
    if (outcome.successCount == 0) {
        if (message.isEmpty() || message.startsWith(QStringLiteral("Could not reach")))
            message = QStringLiteral("Could not register pairing code with server.");
        outcome.message = message;
        return outcome;
    }
    const QString via = outcome.chosenBase.isEmpty() ? QStringLiteral("server") : outcome.chosenBase;
    if (const auto port = pairingIntegral(outcome.chosenReply.value(QStringLiteral("frp_remote_port")))) {
        outcome.message = QStringLiteral("✅ Registered %1 on %2 server(s) — FRP :%3 via %4.")
                              .arg(code)
                              .arg(outcome.successCount)
                              .arg(*port)
                              .arg(via);
    } else {
        outcome.message = QStringLiteral("✅ Registered %1 on %2 server(s).").arg(code).arg(outcome.successCount);
    }
    return outcome;
}

QCoro::Task<void> PairingCodeManager::registerWithServer()
{
    const QJsonObject body{{QStringLiteral("machine_id"), DeviceIdentity::machineId()},
                           {QStringLiteral("pairing_code"), m_code},
                           {QStringLiteral("app_id"), QStringLiteral("duzive-suite")}};
    // The code pairs a phone with this machine: only bases that nobody unchosen can
    // read on the way get it.
    const QStringList bases =
        CloudRequest::privateDataBases(QStringLiteral("Pairing"), QStringLiteral("the pairing code"));
    auto work = [bases, body] { return pairingRegisterEverywhere(bases, body); };
    const QList<BaseAnswer> answers = co_await runBlocking(this, std::move(work));

    // The code may have rotated while the requests ran: the tunnel and the message
    // name the current one.
    QString digits;
    for (const QChar c : m_code) {
        if (c.isDigit() && digits.size() < 6)
            digits.append(c);
    }
    const QString cloudHost = QUrl(DuziveServerBases::cloudBase()).host();
    const Outcome outcome = evaluate(answers, m_lastRegisterMessage, digits, cloudHost);
    if (outcome.successCount > 0) {
        const QString machine = Text::trimmed(DeviceIdentity::machineId()).toLower();
        if (digits.size() == 6 && !machine.isEmpty()) {
            StudioFrpClient& frp = StudioFrpClient::shared();
            const QJsonValue host = outcome.chosenReply.value(QStringLiteral("frp_host"));
            // The host lands in the tunnel's configuration: only a plain name or address.
            if (host.isString() && StudioFrpClient::isPlainHost(host.toString()))
                frp.frpHost = host.toString();
            if (const auto port = pairingIntegral(outcome.chosenReply.value(QStringLiteral("frp_server_port")));
                port && *port > 0)
                frp.frpControlPort = *port;
            const auto remote = pairingIntegral(outcome.chosenReply.value(QStringLiteral("frp_remote_port")));
            frp.remotePort = remote ? *remote : StudioFrpClient::portForCode(digits, machine);
            StudioCompanionBridge::start();
            frp.restartFrpc();
        }
    }
    setLastRegisterMessage(outcome.message);
}
