#include "services/cloud/WorkspaceSyncClient.h"

#include "support/MissionSamples.h"
#include "support/CloudServersFixture.h"
#include "models/RecordJson.h"
#include "platform/DeviceIdentity.h"
#include "platform/WorkPool.h"
#include "services/account/DuziveServerStore.h"
#include "services/chat/ChatSessionFiles.h"
#include "services/cloud/MissionSyncText.h"
#include "support/TestChatMessage.h"
#include "support/TestClock.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace {

StoredChatMessage syncMessage(const QString& role, const QString& text, qint64 secs)
{
    return testStoredChatMessage(role, text, QDateTime::fromSecsSinceEpoch(secs, Qt::UTC));
}

QByteArray syncMessagesJson(const QList<StoredChatMessage>& messages)
{
    QJsonArray array;
    for (const StoredChatMessage& message : messages)
        array.append(message.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

class WorkspaceSyncClientTest : public CloudServersFixture {
protected:
    QString sessionPath() const { return QStringLiteral("/api/workspace/") + DeviceIdentity::machineId() + "/session"; }
    QString fetchPath() const { return sessionPath() + "/" + RecordJson::uuidText(sessionID); }

    // Every push started so far has ended.
    static void waitForPushes() { WorkPool::pool()->waitForDone(); }

    std::optional<WorkspaceSyncClient::FetchedSession> fetch(const QString& projectRoot)
    {
        return QCoro::waitFor(client.fetchSession(sessionID, projectRoot));
    }

    TestClock::Scope clock;
    WorkspaceSyncClient client;
    const QUuid sessionID = QUuid::createUuid();
    const QList<StoredChatMessage> messages{syncMessage("user", "make a game", 1'800'000'000),
                                            syncMessage("assistant", "Done ✅", 1'800'000'060)};
};

TEST_F(WorkspaceSyncClientTest, BasesAreTheTrimmedOverrideThenTheTwoBuiltInServers)
{
    struct Case {
        const char* name;
        std::optional<QString> override;
        QStringList expected;
    };
    const QString lanBase = lan.baseUrl();
    const QString cloudBase = cloud.baseUrl();
    const Case cases[] = {
        {"no override", std::nullopt, {lanBase, cloudBase}},
        {"blank override", QStringLiteral(" \t\n "), {lanBase, cloudBase}},
        {"override used trimmed, first", QStringLiteral("  http://127.0.0.3:1234\n"),
         {QStringLiteral("http://127.0.0.3:1234"), lanBase, cloudBase}},
        {"override equal to the LAN server asked once", lanBase, {lanBase, cloudBase}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.override)
            DuziveServerStore::apiBaseOverrideSetting.set(*c.override);
        else
            DuziveServerStore::apiBaseOverrideSetting.remove();
        EXPECT_EQ(WorkspaceSyncClient::apiBases(), c.expected);
    }
}

TEST_F(WorkspaceSyncClientTest, PushSendsTheSessionCopyAsJsonWithItsEmbeddedTexts)
{
    lan.setReply("POST", sessionPath(), FakeHttpServer::json("{}", 201));
    AgentJob job;
    job.id = QUuid::createUuid();
    job.title = "Build the menu";
    job.prompt = "not sent";
    job.status = JobStatus::running;
    job.step = 3;
    job.maxSteps = 12;
    job.isBackground = true;
    const MissionManifest manifest = MissionSamples::manifest(
        {MissionSamples::job("job-1", MissionJobStatus::done, {}, std::nullopt, MissionRole::architect),
         MissionSamples::job("job-2", MissionJobStatus::blocked, {"job-1"}, QStringLiteral("ship"), MissionRole::deploy)});
    const QString root = testHome.path("Projects/Menu");

    client.pushSession(sessionID, root, messages, manifest, {job});
    waitForPushes();

    const auto requests = lan.requests("POST", sessionPath());
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(cloud.requests().isEmpty()) << "a 201 from the first base ends the push";
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    const QJsonObject body = bodyOf(requests[0]);
    EXPECT_EQ(body.value("session_id").toString(), RecordJson::uuidText(sessionID));
    EXPECT_EQ(body.value("project_path").toString(), WorkspaceSyncClient::projectKey(root));
    EXPECT_NE(body.value("project_path").toString(), "__home__");
    EXPECT_EQ(body.value("updated_at").toString(), "2027-01-15T08:00:00Z");

    EXPECT_EQ(ChatSessionFiles::decodeMessages(body.value("chat_json").toString().toUtf8()), messages);
    const QJsonObject mission = QJsonDocument::fromJson(body.value("mission_json").toString().toUtf8()).object();
    EXPECT_TRUE(mission.value("createdAt").isDouble()) << "seconds since 2001, as peers read it";
    EXPECT_EQ(MissionSyncText::decode(body.value("mission_json").toString()), manifest);

    const QJsonArray jobs = QJsonDocument::fromJson(body.value("jobs_json").toString().toUtf8()).array();
    ASSERT_EQ(jobs.size(), 1);
    const QJsonObject expectedJob{{"id", RecordJson::uuidText(job.id)}, {"title", "Build the menu"},
                                  {"status", "running"},              {"step", 3},
                                  {"maxSteps", 12},                   {"isBackground", true}};
    EXPECT_EQ(jobs[0].toObject(), expectedJob);
}

TEST_F(WorkspaceSyncClientTest, TheCopyMasksSecretsInMessagesMissionAndJobTitles)
{
    const QString key = QStringLiteral("sk-proj-abcdefghij1234567890KEYTAIL");
    const QList<StoredChatMessage> planted{
        testStoredChatMessage(QStringLiteral("user"), QStringLiteral("OPENAI_API_KEY=") + key,
                              QDateTime::currentDateTimeUtc())};
    MissionManifest manifest = MissionSamples::manifest({});
    manifest.prompt = QStringLiteral("use ") + key;
    AgentJob job;
    job.id = QUuid::createUuid();
    job.title = QStringLiteral("deploy with password: hunter2");

    const QByteArray body = WorkspaceSyncClient::pushBody(sessionID, QString(), planted, manifest, {job},
                                                          QDateTime::currentDateTimeUtc());
    EXPECT_FALSE(body.contains("KEYTAIL"));
    EXPECT_FALSE(body.contains("hunter2"));
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    const auto messages = ChatSessionFiles::decodeMessages(object.value("chat_json").toString().toUtf8());
    ASSERT_TRUE(messages) << "the masked copy still decodes";
    EXPECT_EQ(messages->first().id, planted.first().id);
    EXPECT_TRUE(messages->first().text.contains("[SECRET_REDACTED]"));
    EXPECT_TRUE(MissionSyncText::decode(object.value("mission_json").toString()));
}

TEST_F(WorkspaceSyncClientTest, PushWithoutProjectManifestOrJobsLeavesKeysOutRatherThanNull)
{
    lan.setReply("POST", sessionPath(), FakeHttpServer::json("{}", 200));
    clock.clock().setNow(QDateTime::fromMSecsSinceEpoch(1'800'000'000'750, Qt::UTC));

    client.pushSession(sessionID, QString(), {}, std::nullopt, {});
    waitForPushes();

    const auto requests = lan.requests("POST", sessionPath());
    ASSERT_EQ(requests.size(), 1);
    const QJsonObject body = bodyOf(requests[0]);
    EXPECT_EQ(body.value("project_path").toString(), "__home__");
    EXPECT_FALSE(body.contains("mission_json"));
    EXPECT_EQ(body.value("jobs_json").toString(), "[]");
    EXPECT_EQ(body.value("chat_json").toString(), "[]");
    EXPECT_EQ(body.value("updated_at").toString(), "2027-01-15T08:00:00Z") << "whole seconds";
}

// The LAN server under a name that curl takes to 127.0.0.1 but that, to the rule, is a
// plain-http server on the network: the chat copy goes there only once the user chose it.
TEST_F(WorkspaceSyncClientTest, TheChatCopyGoesToAnUnchosenPlainHttpBaseNever)
{
    const QString lanByName = QStringLiteral("http://lan.localhost:%1").arg(lan.port());
    DuziveServerBases::lanServer.set(lanByName);
    lan.setReply("POST", sessionPath(), FakeHttpServer::json("{}", 200));
    cloud.setReply("POST", sessionPath(), FakeHttpServer::json("{}", 200));
    for (const bool chosen : {false, true}) {
        SCOPED_TRACE(chosen ? "chosen" : "unchosen");
        lan.clearRequests();
        cloud.clearRequests();
        if (chosen)
            DuziveServerStore::apiBaseOverrideSetting.set(lanByName);
        client.pushSession(sessionID, QString(), messages, std::nullopt, {});
        waitForPushes();
        EXPECT_EQ(lan.requests("POST", sessionPath()).size(), chosen ? 1 : 0);
        EXPECT_EQ(cloud.requests("POST", sessionPath()).size(), chosen ? 0 : 1);
    }
}

TEST_F(WorkspaceSyncClientTest, PushMovesOnOnlyWhileBasesRefuse)
{
    struct Case {
        const char* name;
        std::optional<int> lanStatus; // none: nothing listens there
        int expectedCloudRequests;
    };
    const Case cases[] = {
        {"404 moves on", 404, 1},
        {"500 moves on", 500, 1},
        {"server down moves on", std::nullopt, 1},
        {"200 stops", 200, 0},
        {"204 stops", 204, 0},
        {"302 counts as taken", 302, 0},
    };
    cloud.setReply("POST", sessionPath(), FakeHttpServer::json("{}", 200));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lan.clearRequests();
        cloud.clearRequests();
        DuziveServerBases::lanServer.set(c.lanStatus ? lan.baseUrl() : closedBase);
        if (c.lanStatus)
            lan.setReply("POST", sessionPath(), FakeHttpServer::json("{}", *c.lanStatus));

        client.pushSession(sessionID, QString(), messages, std::nullopt, {});
        waitForPushes();

        EXPECT_EQ(lan.requests().size(), c.lanStatus ? 1 : 0);
        EXPECT_EQ(cloud.requests("POST", sessionPath()).size(), c.expectedCloudRequests);
    }
}

TEST_F(WorkspaceSyncClientTest, FetchTakesTheFirstBaseWhoseReplyDecodes)
{
    const QByteArray good = syncMessagesJson(messages);
    const QString manifestText = MissionSyncText::encode(MissionSamples::manifest(
        {MissionSamples::job("job-1", MissionJobStatus::queued, {}, std::nullopt, MissionRole::test)}));
    // The mission file's own form, with ISO-8601 dates, is not what the copy carries.
    const QJsonObject isoManifest = MissionSamples::manifest({}).toJson();
    const QString isoText = QString::fromUtf8(QJsonDocument(isoManifest).toJson(QJsonDocument::Compact));
    const QJsonObject goodCloud{{"ok", true}, {"chat_json", QString::fromUtf8(good)}};

    struct Case {
        const char* name;
        std::optional<FakeHttpServer::Reply> lanReply; // none: nothing listens there
        bool expectLanAnswer; // the LAN reply is taken (else the cloud's)
        bool expectManifest;
    };
    const Case cases[] = {
        {"good reply with its mission",
         reply(200, {{"ok", true}, {"chat_json", QString::fromUtf8(good)}, {"mission_json", manifestText},
                     {"jobs_json", "[]"}, {"updated_at", "x"}}),
         true, true},
        {"ISO-dated mission only drops the mission",
         reply(200, {{"ok", true}, {"chat_json", QString::fromUtf8(good)}, {"mission_json", isoText}}), true, false},
        {"mission that does not decode only drops the mission",
         reply(200, {{"ok", true}, {"chat_json", QString::fromUtf8(good)}, {"mission_json", "{\"jobs\":7}"}}), true,
         false},
        {"ok false moves on", reply(200, {{"ok", false}, {"chat_json", QString::fromUtf8(good)}}), false, false},
        {"ok missing moves on", reply(200, {{"chat_json", QString::fromUtf8(good)}}), false, false},
        {"chat_json that is no message array moves on", reply(200, {{"ok", true}, {"chat_json", "{\"a\":1}"}}), false,
         false},
        {"chat_json of the wrong type moves on", reply(200, {{"ok", true}, {"chat_json", QJsonArray()}}), false, false},
        {"mistyped optional key moves on",
         reply(200, {{"ok", true}, {"chat_json", QString::fromUtf8(good)}, {"updated_at", 5}}), false, false},
        {"201 is not the answer", reply(201, {{"ok", true}, {"chat_json", QString::fromUtf8(good)}}), false, false},
        {"body that is no JSON moves on", FakeHttpServer::json("<html>", 200), false, false},
        {"server down moves on", std::nullopt, false, false},
    };
    cloud.setReply("GET", fetchPath(), reply(200, goodCloud));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lan.clearRequests();
        cloud.clearRequests();
        DuziveServerBases::lanServer.set(c.lanReply ? lan.baseUrl() : closedBase);
        if (c.lanReply)
            lan.setReply("GET", fetchPath(), *c.lanReply);

        const auto fetched = fetch(QString());

        ASSERT_TRUE(fetched.has_value());
        EXPECT_EQ(fetched->messages, messages);
        EXPECT_EQ(fetched->manifest.has_value(), c.expectManifest);
        if (c.expectManifest) {
            EXPECT_EQ(fetched->manifest->jobs.value(0).ownerRole, MissionRole::test);
        }
        EXPECT_EQ(cloud.requests().size(), c.expectLanAnswer ? 0 : 1);
    }
}

TEST_F(WorkspaceSyncClientTest, FetchSendsTheProjectKeyInTheQuery)
{
    const QJsonObject empty{{"ok", true}, {"chat_json", "[]"}};
    lan.setReply("GET", fetchPath(), reply(200, empty));
    const QString odd = testHome.path("Projects/R&D + more=#1?");
    for (const QString& root : {QString(), testHome.path("Projects/Menu"), odd}) {
        SCOPED_TRACE(root.toStdString());
        lan.clearRequests();
        const auto fetched = fetch(root);
        ASSERT_TRUE(fetched.has_value());
        EXPECT_TRUE(fetched->messages.isEmpty());
        const auto requests = lan.requests("GET", fetchPath());
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests[0].queryValue("project"), WorkspaceSyncClient::projectKey(root));
    }
    EXPECT_EQ(WorkspaceSyncClient::projectKey(QString()), "__home__");
}

TEST_F(WorkspaceSyncClientTest, EveryBaseFailingEndsQuietly)
{
    DuziveServerBases::lanServer.set(closedBase);
    DuziveServerBases::cloud.set(QStringLiteral("http://127.0.0.2:9"));
    DuziveServerStore::apiBaseOverrideSetting.set(QStringLiteral("not a url"));

    client.pushSession(sessionID, QString(), messages, std::nullopt, {});
    waitForPushes();
    EXPECT_FALSE(fetch(QString()).has_value());
    EXPECT_TRUE(lan.requests().isEmpty());
    EXPECT_TRUE(cloud.requests().isEmpty());
}

} // namespace
