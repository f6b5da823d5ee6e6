#include "services/cloud/LiveScreenPublisher.h"

#include "platform/Clock.h"
#include "platform/WorkPool.h"
#include "services/account/DuziveServerProfile.h"
#include "services/cloud/LiveWindowCapture.h"
#include "services/cloud/StudioCompanionBridge.h"
#include "support/EventLoopWait.h"
#include "support/FakeVendorCloud.h"
#include "support/TestClock.h"
#include "support/TestHome.h"

#include <QCoroTask>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

TEST(LiveScreenGrant, OnlyAFreshBooleanGrantWithANumericTimeCounts)
{
    const double started = 1'800'000'000;
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        bool granted;
    };
    const Case cases[] = {
        {"at the edge", 200, R"({"authorized": true, "authorized_at": 1799999999})", true},
        {"later", 200, R"({"authorized": true, "authorized_at": 1800000100.5})", true},
        {"just too old", 200, R"({"authorized": true, "authorized_at": 1799999998.999})", false},
        {"no time", 200, R"({"authorized": true})", false},
        {"time as text", 200, R"({"authorized": true, "authorized_at": "1800000000"})", false},
        {"refused", 200, R"({"authorized": false, "authorized_at": 1800000000})", false},
        {"flag as text", 200, R"({"authorized": "true", "authorized_at": 1800000000})", false},
        {"not 200", 201, R"({"authorized": true, "authorized_at": 1800000000})", false},
        {"not an object", 200, R"([true])", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LiveScreenPublisher::grantsAccess(c.status, c.body, started), c.granted) << c.name;
}

TEST(LiveScreenRules, StudioAndProjectWindows)
{
    struct Case {
        const char* title;
        const char* owner;
        bool studio;
        bool project;
    };
    const Case cases[] = {
        {"DUZIVE", "duzive", true, false},
        {"Notes", "DUZIVE", true, false},
        {"Notes — Preview", "DUZIVE", true, true},
        {"Main", "DUZIVE Mobile", true, true},
        {"DUZIVE Mobile", "Other", true, false},
        {"Board", "Vodozev Tools", true, false},
        {"iPhone 15", "Simulator", false, true},
        {"Terminal", "xterm", false, false},
        {"simulator", "xcode", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LiveScreenPublisher::isStudioWindow(c.title, c.owner), c.studio) << c.title << " / " << c.owner;
        EXPECT_EQ(LiveScreenPublisher::isProjectWindow(c.title, c.owner), c.project) << c.title << " / " << c.owner;
    }
}

// Windows of a made-up desktop: the first one that a rule accepts gives its image.
class ListedWindows : public LiveWindowCapture {
public:
    struct Window {
        QString title;
        QString owner;
        QImage image;
    };
    QImage capture(const Rule& rule) override
    {
        ++captures;
        for (const Window& window : windows) {
            if (rule(window.title, window.owner) && !window.image.isNull())
                return window.image;
        }
        return {};
    }
    QList<Window> windows;
    int captures = 0;
};

QImage liveTestImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
}

// One vendor cloud as every API base, a driven clock and a bridge cache of the test's own.
class LiveScreenPassTest : public TestHomeFixture {
protected:
    void SetUp() override
    {
        DuziveServerBases::lanServer.set(vendor.baseUrl());
        DuziveServerBases::cloud.set(vendor.baseUrl());
        publisher.machineId = QStringLiteral("Büro PC&1");
        publisher.setCapture(windows);
        publisher.startPollingAuthorization();
    }
    void TearDown() override
    {
        publisher.stopTimer();
        WorkPool::pool()->waitForDone();
    }

    void runPass() { QCoro::waitFor(publisher.pass()); }
    QJsonObject cache() const
    {
        QFile file(StudioCompanionBridge::frameCachePath());
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }

    TestClock::Scope clock;
    FakeVendorCloud vendor;
    std::shared_ptr<ListedWindows> windows = std::make_shared<ListedWindows>();
    LiveScreenPublisher publisher;
};

TEST_F(LiveScreenPassTest, WithoutAGrantNothingIsCapturedAndTheCacheIsEmptied)
{
    windows->windows = {{"DUZIVE", "DUZIVE", liveTestImage(64, 48)}};
    StudioCompanionBridge::writeFrameCache(QStringLiteral("b2xk"), QString());
    // A grant from before the polling started, by more than a second, does not count.
    vendor.grantLive(publisher.machineId, publisher.publisherStartedAt() - 1.5);
    runPass();
    EXPECT_EQ(vendor.requests("POST", "/api/studio/live/heartbeat").size(), 1);
    EXPECT_EQ(vendor.requests("GET", "/api/studio/live/status").size(), 1);
    EXPECT_EQ(windows->captures, 0);
    EXPECT_EQ(vendor.framesReceived(), 0);
    EXPECT_FALSE(QFile::exists(StudioCompanionBridge::frameCachePath()));
}

TEST_F(LiveScreenPassTest, AGrantBringsTheFrameToTheCloudAndTheCache)
{
    windows->windows = {{"Notes", "xterm", liveTestImage(10, 10)}, {"DUZIVE", "DUZIVE", liveTestImage(64, 48)}};
    vendor.grantLive(publisher.machineId, publisher.publisherStartedAt() - 1.0);
    runPass();
    const QList<FakeHttpServer::RecordedRequest> pushes = vendor.requests("POST", "/api/studio/live/push");
    ASSERT_EQ(pushes.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(pushes.first().body).object();
    EXPECT_EQ(body.value("platform"), QStringLiteral("macos"));
    EXPECT_EQ(body.value("machine_id"), publisher.machineId);
    EXPECT_FALSE(body.contains("project_frame_b64")) << "no project window on screen";
    const QByteArray jpeg = QByteArray::fromBase64(body.value("frame_b64").toString().toLatin1());
    EXPECT_TRUE(jpeg.startsWith("\xff\xd8"));
    EXPECT_EQ(QImage::fromData(jpeg, "JPEG").size(), QSize(64, 48));
    EXPECT_EQ(cache(), (QJsonObject{{"frame_b64", body.value("frame_b64")}, {"project_frame_b64", ""}}));
}

TEST_F(LiveScreenPassTest, AnEmptyMachineIdentifierAsksNothing)
{
    publisher.machineId.clear();
    runPass();
    EXPECT_TRUE(vendor.requests("POST", "/api/studio/live/heartbeat").isEmpty());
    EXPECT_TRUE(vendor.requests("GET", "/api/studio/live/status").isEmpty());
}

} // namespace
