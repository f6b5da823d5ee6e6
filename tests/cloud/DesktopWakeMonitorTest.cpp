#include "services/cloud/DesktopWakeMonitor.h"

#include "platform/DeviceIdentity.h"
#include "platform/LoginAgent.h"
#include "platform/PlatformPaths.h"
#include "services/account/DuziveServerStore.h"
#include "services/cloud/LiveScreenPublisher.h"
#include "support/CloudServersFixture.h"
#include "support/EventLoopWait.h"
#include "support/FakeApplicationShell.h"
#include "support/FakeSystemctl.h"
#include "support/ScopedService.h"
#include "support/TestClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

class DesktopWakeMonitorTest : public CloudServersFixture {
protected:
    FakeSystemctl systemctl{testHome.path(QStringLiteral("bin")), LoginAgent::unitFolder()};
    TestClock::Scope clock;
    DesktopWakeMonitor monitor;
};

TEST_F(DesktopWakeMonitorTest, StartRefreshesTheBackgroundAgentAndPollsWithOneTimer)
{
    DesktopWakeMonitor::wakeFromPhoneSetting.set(true);
    int synced = 0;
    QObject::connect(&monitor, &DesktopWakeMonitor::backgroundAgentSynced, [&] { ++synced; });
    monitor.start();
    EXPECT_TRUE(monitor.isPolling()) << "start does not wait for systemd";
    monitor.start();
    monitor.start();
    ASSERT_TRUE(processEventsUntil([&] { return synced == 2; }))
        << "the starts made while a refresh ran are folded into one more";

    const QString root = PlatformPaths::applicationSupport();
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("/wake_poll.py")));
    EXPECT_TRUE(QFile::exists(LoginAgent::unitPath(QStringLiteral("com.duzive.studio.wake"))));
    QFile config(root + QStringLiteral("/wake_agent.json"));
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    const QJsonObject written = QJsonDocument::fromJson(config.readAll()).object();
    EXPECT_EQ(written.value("api_bases").toVariant().toStringList(), DuziveServerStore::shared().apiBases());
    EXPECT_EQ(written.value("machine_id").toString(), DeviceIdentity::machineId());
    EXPECT_EQ(written.value("app_bundle_path").toString(), testHome.home() + QStringLiteral("/DUZIVE/DUZIVE.app"))
        << "no install layout: the default install";
    // Two refreshes, one after the other: each stops the copy before it starts the new one.
    const QStringList calls = systemctl.calls();
    ASSERT_EQ(calls.size(), 10);
    EXPECT_EQ(calls.mid(0, 5), calls.mid(5, 5));
    EXPECT_TRUE(calls[4].endsWith(QStringLiteral("restart com.duzive.studio.wake.service")));
    ASSERT_TRUE(monitor.lastAgentSync().has_value());
    EXPECT_EQ(monitor.lastAgentSync()->agent.loadStatus, 0);
}

TEST_F(DesktopWakeMonitorTest, AWakeRaisesTheWindowsAndAnnouncesTheMachine)
{
    const QString path = QStringLiteral("/api/studio/desktop/wake");
    lan.setReply("GET", path, reply(200, {{"ok", true}, {"wake_pending", true}}));
    DesktopWakeMonitor::wakeFromPhoneSetting.set(true);
    const auto shell = std::make_shared<FakeApplicationShell>();
    ScopedService<ApplicationShell> shellScope{shell};
    LiveScreenPublisher::shared().machineId.clear();

    monitor.start();
    clock.clock().advance(std::chrono::milliseconds(DesktopWakeMonitor::kPollIntervalMs));
    ASSERT_TRUE(processEventsUntil([&] { return shell->raises == 1; }));
    EXPECT_EQ(LiveScreenPublisher::shared().machineId, DeviceIdentity::machineId());
    EXPECT_TRUE(processEventsUntil([&] {
        return !lan.requests("POST", QStringLiteral("/api/studio/pairing/register")).isEmpty();
    })) << "the pairing code is registered again";
    LiveScreenPublisher::shared().stopTimer();
    monitor.stopTimer();
    processEventsUntil([&] { return monitor.lastAgentSync().has_value(); });
}

TEST_F(DesktopWakeMonitorTest, NothingIsInstalledOrPolledUntilTheUserTurnsWakingOn)
{
    const QString path = QStringLiteral("/api/studio/desktop/wake");
    const QString root = PlatformPaths::applicationSupport();
    const QString agentName = QStringLiteral("com.duzive.studio.wake");
    // The built-in LAN server: plain http that the user never chose.
    const QString builtInLan = QStringLiteral("http://192.168.1.50:8787");
    DuziveServerBases::lanServer.set(builtInLan);
    cloud.setReply("GET", path, reply(200, {{"ok", true}, {"wake_pending", false}}));
    int synced = 0;
    QObject::connect(&monitor, &DesktopWakeMonitor::backgroundAgentSynced, [&] { ++synced; });
    const auto installed = [&] {
        return QFile::exists(LoginAgent::unitPath(agentName)) || QFile::exists(LoginAgent::autostartPath(agentName))
            || QFile::exists(root + QStringLiteral("/wake_poll.py"))
            || QFile::exists(root + QStringLiteral("/wake_agent.json"));
    };

    // The first start, as on a fresh home.
    monitor.start();
    ASSERT_TRUE(processEventsUntil([&] { return synced == 1; }));
    EXPECT_FALSE(installed());
    EXPECT_FALSE(QDir(LoginAgent::unitFolder()).exists()) << "no systemd user folder is made";
    EXPECT_FALSE(QDir(testHome.configHome() + QStringLiteral("/autostart")).exists());
    EXPECT_TRUE(systemctl.calls().isEmpty());
    EXPECT_FALSE(monitor.isPolling());
    clock.clock().advance(std::chrono::milliseconds(DesktopWakeMonitor::kPollIntervalMs * 2));
    QCoreApplication::processEvents();
    EXPECT_TRUE(cloud.requests("GET", path).isEmpty());

    // Turned on in the settings: the agent, polling only the bases that may be sent the
    // machine identifier.
    DesktopWakeMonitor::wakeFromPhoneSetting.set(true);
    ASSERT_TRUE(processEventsUntil([&] { return synced == 2; }));
    EXPECT_TRUE(QFile::exists(LoginAgent::unitPath(agentName)));
    QFile config(root + QStringLiteral("/wake_agent.json"));
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    const QStringList configured
        = QJsonDocument::fromJson(config.readAll()).object().value("api_bases").toVariant().toStringList();
    EXPECT_TRUE(configured.contains(cloud.baseUrl())) << configured.join(' ').toStdString();
    EXPECT_FALSE(configured.contains(builtInLan)) << configured.join(' ').toStdString();
    config.close();
    EXPECT_TRUE(monitor.isPolling());
    clock.clock().advance(std::chrono::milliseconds(DesktopWakeMonitor::kPollIntervalMs));
    ASSERT_TRUE(processEventsUntil([&] { return cloud.requests("GET", path).size() == 1; }));

    // A plain-http server the user chose is asked too.
    DuziveServerStore::apiBaseOverrideSetting.set(builtInLan);
    EXPECT_EQ(DesktopWakeMonitor::wakeBases().value(0), builtInLan);
    DuziveServerStore::apiBaseOverrideSetting.remove();

    // Turned off: the agent is unloaded and its files go; the logs stay.
    systemctl.clearCalls();
    DesktopWakeMonitor::wakeFromPhoneSetting.set(false);
    ASSERT_TRUE(processEventsUntil([&] { return synced == 3; }));
    EXPECT_FALSE(installed());
    EXPECT_TRUE(systemctl.calls().contains(QStringLiteral("--user disable --now com.duzive.studio.wake.service")))
        << systemctl.calls().join('\n').toStdString();
    EXPECT_FALSE(monitor.isPolling());
}

} // namespace
