#include "services/cloud/PairingCodeManager.h"

#include "platform/DeviceIdentity.h"
#include "platform/WorkPool.h"
#include "services/cloud/StudioCompanionBridge.h"
#include "services/cloud/StudioFrpClient.h"
#include "services/foundation/StudioLog.h"
#include "support/CloudServersFixture.h"
#include "support/EventLoopWait.h"
#include "support/LoopbackListener.h"

#include <QCoroTask>
#include <gtest/gtest.h>

namespace {

TEST(PairingCodeDraw, ValuesAtOrAboveTheLastWholeMillionAreDrawnAgain)
{
    struct Case {
        QList<quint32> drawn;
        quint32 value;
        int draws;
    };
    const Case cases[] = {
        {{42}, 42, 1},
        {{4'294'000'000u, 4'294'967'295u, 7'000'042u}, 42, 3},
        {{4'293'999'999u}, 999'999, 1},
    };
    for (const Case& c : cases) {
        int draws = 0;
        const quint32 value = PairingCodeManager::drawCodeValue([&] { return c.drawn.at(draws++); });
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(draws, c.draws);
    }
}

// A registration that the servers take configures the tunnel from the chosen reply and
// starts the bridge, then the tunnel (which has no token here, so it says so).
class PairingTunnelTest : public CloudServersFixture {
protected:
    void SetUp() override
    {
        CloudServersFixture::SetUp();
        StudioCompanionBridge::setPort(LoopbackListener::unusedPort()); // tests run side by side
        StudioFrpClient& frp = StudioFrpClient::shared();
        frp.frpHost.clear();
        frp.frpControlPort = 7001;
        frp.remotePort = 0;
    }
    void TearDown() override
    {
        StudioCompanionBridge::stop();
        WorkPool::pool()->waitForDone();
        QCoreApplication::processEvents();
        StudioCompanionBridge::setPort(StudioCompanionBridge::kDefaultPort);
        StudioFrpClient::shared().frpHost.clear();
        StudioFrpClient::shared().remotePort = 0;
        CloudServersFixture::TearDown();
    }

    void registerWith(const QJsonObject& reply)
    {
        cloud.setReply(QStringLiteral("POST"), QStringLiteral("/api/studio/pairing/register"), CloudServersFixture::reply(200, reply));
        pairing.regenerate();
        ASSERT_TRUE(processEventsUntil([this] { return !pairing.lastRegisterMessage().isEmpty(); }));
        ASSERT_TRUE(pairing.lastRegisterMessage().startsWith(QStringLiteral("✅ Registered ")))
            << pairing.lastRegisterMessage().toStdString();
    }

    PairingCodeManager pairing;
};

TEST_F(PairingTunnelTest, WithoutARemotePortTheCodeGivesItAndBridgeAndTunnelStart)
{
    ASSERT_NO_FATAL_FAILURE(registerWith({{"frp_host", "relay.example.test"}, {"frp_server_port", 0}}));
    StudioFrpClient& frp = StudioFrpClient::shared();
    EXPECT_EQ(frp.remotePort,
              StudioFrpClient::portForCode(pairing.code(), DeviceIdentity::machineId().trimmed().toLower()));
    EXPECT_EQ(frp.frpHost, QStringLiteral("relay.example.test"));
    EXPECT_EQ(frp.frpControlPort, 7001) << "a control port of 0 is ignored";
    EXPECT_TRUE(StudioCompanionBridge::isRunning());
    ASSERT_TRUE(processEventsUntil([&] { return !frp.isRestarting(); }));
    bool tunnelTried = false;
    for (const StudioLogEntry& entry : StudioLog::entries())
        tunnelTried = tunnelTried || entry.message == QStringLiteral("Tunnel: no ops token — skipped");
    EXPECT_TRUE(tunnelTried);
}

TEST_F(PairingTunnelTest, AHostThatIsNoPlainNameKeepsTheOldOne)
{
    StudioFrpClient::shared().frpHost = QStringLiteral("relay.example.test");
    ASSERT_NO_FATAL_FAILURE(registerWith({{"frp_host", "evil\"\nserverPort = 1"}, {"frp_remote_port", 8555}}));
    EXPECT_EQ(StudioFrpClient::shared().frpHost, QStringLiteral("relay.example.test"));
    EXPECT_EQ(StudioFrpClient::shared().remotePort, 8555);
    EXPECT_TRUE(pairing.lastRegisterMessage().contains(QStringLiteral("— FRP :8555 via ")));
}

} // namespace
