#include "services/cloud/DesktopWakeMonitor.h"

#include "platform/Clock.h"
#include "platform/DeviceIdentity.h"
#include "platform/HttpClient.h"
#include "platform/PlatformPaths.h"
#include "platform/RunBlocking.h"
#include "platform/WorkPool.h"
#include "services/foundation/ApplicationShell.h"
#include "services/foundation/StudioLog.h"
#include "services/cloud/CloudRequest.h"
#include "services/cloud/LiveScreenPublisher.h"
#include "services/cloud/PairingCodeManager.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>
#include <chrono>

namespace {

using namespace std::chrono_literals;

constexpr auto kWakePollTimeout = 60s;

bool wakeAnyBasePending(const QStringList& bases, const QString& machineId)
{
    for (const QString& base : bases) {
        const QString url = DesktopWakeMonitor::wakeUrl(base, machineId);
        if (url.isEmpty())
            continue;
        HttpClient::Request request;
        request.url = url;
        request.timeout = kWakePollTimeout;
        request.cancel = &WorkPool::shutdownToken();
        const HttpClient::Response response = HttpClient::send(request);
        if (response.error != HttpClient::TransportError::None || response.status != 200)
            continue;
        const QJsonObject reply = CloudRequest::objectOf(response.body);
        const QJsonValue ok = reply.value(QStringLiteral("ok"));
        const QJsonValue pending = reply.value(QStringLiteral("wake_pending"));
        if (ok.isBool() && ok.toBool() && pending.isBool() && pending.toBool())
            return true;
    }
    return false;
}

} // namespace

DesktopWakeMonitor& DesktopWakeMonitor::shared()
{
    static DesktopWakeMonitor* instance = new DesktopWakeMonitor();
    return *instance;
}

DesktopWakeMonitor::DesktopWakeMonitor(QObject* parent)
    : QObject(parent)
{
    wakeFromPhoneSetting.watch(this, [this](bool) {
        if (m_started)
            applySetting();
    });
}

void DesktopWakeMonitor::start()
{
    m_started = true;
    applySetting();
}

void DesktopWakeMonitor::applySetting()
{
    syncBackgroundWakeAgent();
    if (!wakeFromPhoneSetting.value()) {
        m_timer.reset();
        return;
    }
    if (m_timer)
        return;
    m_timer = Clock::shared().repeating(std::chrono::milliseconds(kPollIntervalMs), this, [this] { (void)tick(); });
}

QStringList DesktopWakeMonitor::wakeBases()
{
    return CloudRequest::privateDataBases(QStringLiteral("Wake"), QStringLiteral("the machine identifier"));
}

void DesktopWakeMonitor::syncBackgroundWakeAgent()
{
    if (m_agentSyncRunning) {
        m_agentSyncAgain = true;
        return;
    }
    m_agentSyncRunning = true;
    (void)runAgentSyncs();
}

QCoro::Task<void> DesktopWakeMonitor::runAgentSyncs()
{
    do {
        m_agentSyncAgain = false;
        const QString root = PlatformPaths::applicationSupport();
        if (!wakeFromPhoneSetting.value()) {
            // Turned off (or never turned on): an agent left from before goes; with none
            // on disk nothing is written and systemctl is not asked.
            auto removal = [root] {
                return !BackgroundWakeAgent::isInstalled(root)
                    || BackgroundWakeAgent::remove(root, &WorkPool::shutdownToken());
            };
            if (!co_await runBlocking(this, std::move(removal)))
                StudioLog::info(QStringLiteral("Wake agent: could not remove it completely"));
            m_lastAgentSync.reset();
            Q_EMIT backgroundAgentSynced();
            continue;
        }
        // Read here, on the main thread, so that the files follow the settings and the
        // folders as they are at this start.
        BackgroundWakeAgent::Inputs inputs;
        inputs.root = root;
        inputs.apiBases = wakeBases();
        inputs.programName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        auto work = [inputs] { return BackgroundWakeAgent::sync(inputs, &WorkPool::shutdownToken()); };
        const BackgroundWakeAgent::Result result = co_await runBlocking(this, std::move(work));
        if (!result.refusal.isEmpty())
            StudioLog::info(QStringLiteral("Wake agent not installed: ") + result.refusal);
        else if (result.agent.route == LoginAgent::Route::Autostart)
            StudioLog::info(QStringLiteral("Wake agent: no systemd user manager here; it starts at the next login from ")
                            + result.agent.file);
        else if (result.agent.route == LoginAgent::Route::Refused)
            StudioLog::info(QStringLiteral("Wake agent not installed: ") + result.agent.error);
        else if (result.agent.loadStatus != 0)
            StudioLog::info(QStringLiteral("Wake agent: systemctl failed (exit %1)").arg(result.agent.loadStatus));
        m_lastAgentSync = result;
        Q_EMIT backgroundAgentSynced();
    } while (m_agentSyncAgain);
    m_agentSyncRunning = false;
}

void DesktopWakeMonitor::stopTimer()
{
    // Shut down: a later change of the setting starts nothing until the next start().
    m_started = false;
    m_timer.reset();
}

QString DesktopWakeMonitor::wakeUrl(const QString& base, const QString& machineId)
{
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(machineId));
    return CloudRequest::endpoint(base, QStringLiteral("/api/studio/desktop/wake?machine_id=") + encoded);
}

QCoro::Task<bool> DesktopWakeMonitor::pollWakePending()
{
    const QStringList bases = wakeBases();
    auto work = [bases] {
        const QString machineId = DeviceIdentity::machineId();
        return !machineId.isEmpty() && wakeAnyBasePending(bases, machineId);
    };
    const bool pending = co_await runBlocking(this, std::move(work));
    co_return pending;
}

QCoro::Task<void> DesktopWakeMonitor::tick()
{
    const bool pending = co_await pollWakePending();
    if (pending)
        launchOrActivate();
}

void DesktopWakeMonitor::launchOrActivate()
{
    // The application's windows come forward through the registered program shell.
    if (const std::shared_ptr<ApplicationShell> shell = ApplicationShell::registered())
        shell->raiseWindows();
    LiveScreenPublisher& publisher = LiveScreenPublisher::shared();
    publisher.machineId = DeviceIdentity::machineId();
    publisher.startPollingAuthorization();
    (void)PairingCodeManager::shared().registerWithServer();
}
