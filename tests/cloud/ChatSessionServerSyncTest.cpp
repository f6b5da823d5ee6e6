#include "services/cloud/ChatSessionServerSync.h"

#include "support/MissionSamples.h"
#include "support/CloudServersFixture.h"
#include "models/RecordJson.h"
#include "platform/DateCodec.h"
#include "platform/WorkPool.h"
#include "platform/SecretStore.h"
#include "services/account/DuziveServerStore.h"
#include "services/account/StudioAccountStore.h"
#include "services/chat/ChatSessionFiles.h"
#include "services/chat/ChatSessionStore.h"
#include "services/foundation/StudioLog.h"
#include "services/cloud/ChatSyncAgentSnapshot.h"
#include "services/cloud/MissionSyncText.h"
#include "services/jobs/MissionManifestStore.h"
#include "support/EventLoopWait.h"
#include "support/TestChatMessage.h"
#include "support/TestClock.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

const QString kPushPath = QStringLiteral("/api/studio/sync/push");
const QString kPullPath = QStringLiteral("/api/studio/sync/pull");
const QString kPairingPath = QStringLiteral("/api/studio/pairing/register");

class SyncEnvScope {
public:
    SyncEnvScope(const char* name, const QByteArray& value)
        : m_name(name)
    {
        qputenv(name, value);
    }
    ~SyncEnvScope() { qunsetenv(m_name); }

private:
    const char* m_name;
};

QByteArray readSyncFile(const QString& path)
{
    // The file on disk, once the saves so far have landed.
    ChatSessionStore::flush();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

StoredChatMessage syncTestMessage(const QString& text)
{
    return testStoredChatMessage(QStringLiteral("user"), text, QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC));
}

class ChatSessionServerSyncTest : public CloudServersFixture {
protected:
    void SetUp() override
    {
        CloudServersFixture::SetUp();
        qunsetenv("DUZIVE_E2E_PROMPT");
    }
    void TearDown() override
    {
        sync.stopIfNeeded();
        WorkPool::pool()->waitForDone();
        CloudServersFixture::TearDown();
    }

    // An engine stand-in: its running flag and the requests the phone sent it.
    ChatSyncAgentLink link(ChatSyncAgentState state = {})
    {
        ChatSyncAgentLink result;
        result.engine = &engine;
        result.isRunning = [this] { return running; };
        result.readState = [state] { return state; };
        result.sendRemoteRequest = [this](const QString& prompt, const std::optional<QString>& root) {
            sent << prompt;
            EXPECT_FALSE(root.has_value());
        };
        return result;
    }

    QJsonObject pushBody(int index = 0)
    {
        const auto requests = lan.requests("POST", kPushPath);
        return index < requests.size() ? bodyOf(requests[index]) : QJsonObject();
    }

    ChatSessionServerSync sync;
    QObject engine;
    bool running = false;
    QStringList sent;
};

TEST_F(ChatSessionServerSyncTest, PushFallsThroughFailingBasesAndRegistersPairingAfterTheTaker)
{
    DuziveServerStore::apiBaseOverrideSetting.set(closedBase);
    lan.setReply("POST", kPushPath, reply(500, {}));
    cloud.setReply("POST", kPushPath, FakeHttpServer::json("", 200));
    lan.setReply("POST", kPairingPath, reply(200, {}));
    cloud.setReply("POST", kPairingPath, reply(200, {}));

    QCoro::waitFor(sync.pushNow());

    EXPECT_EQ(lan.requests("POST", kPushPath).size(), 1);
    ASSERT_EQ(cloud.requests("POST", kPushPath).size(), 1);
    EXPECT_EQ(cloud.requests("POST", kPushPath)[0].header("Content-Type"), "application/json");
    EXPECT_EQ(bodyOf(lan.requests("POST", kPushPath)[0]), bodyOf(cloud.requests("POST", kPushPath)[0]))
        << "one body, sent unchanged to each base";
    // One registration, which asks every base.
    EXPECT_EQ(lan.requests("POST", kPairingPath).size(), 1);
    EXPECT_EQ(cloud.requests("POST", kPairingPath).size(), 1);
}

TEST_F(ChatSessionServerSyncTest, AnyAnswerBelow400EndsThePushAndNoAnswerRegistersNothing)
{
    for (const int status : {200, 204, 302, 399}) {
        SCOPED_TRACE(status);
        lan.clearRequests();
        cloud.clearRequests();
        lan.setReply("POST", kPushPath, FakeHttpServer::json("{}", status));
        QCoro::waitFor(sync.pushNow(QJsonObject()));
        EXPECT_EQ(lan.requests("POST", kPushPath).size(), 1);
        EXPECT_TRUE(cloud.requests("POST", kPushPath).isEmpty());
    }

    lan.clearRequests();
    cloud.clearRequests();
    DuziveServerStore::apiBaseOverrideSetting.set(QStringLiteral("not a url"));
    lan.setReply("POST", kPushPath, reply(404, {}));
    cloud.setReply("POST", kPushPath, reply(503, {}));
    QCoro::waitFor(sync.pushNow());
    EXPECT_EQ(lan.requests("POST", kPushPath).size(), 1) << "the malformed base is skipped";
    EXPECT_EQ(cloud.requests("POST", kPushPath).size(), 1);
    EXPECT_TRUE(lan.requests("POST", kPairingPath).isEmpty());
    EXPECT_TRUE(cloud.requests("POST", kPairingPath).isEmpty());
}

TEST_F(ChatSessionServerSyncTest, BodyCarriesEverySessionTheMissionsAndTheEnvelope)
{
    lan.setReply("POST", kPushPath, reply(200, {}));
    ChatSessionStore& store = ChatSessionStore::shared();
    const QString project = DuziveInstallLayout::projectsRoot() + QStringLiteral("/Pong");
    const QString bare = DuziveInstallLayout::projectsRoot() + QStringLiteral("/Bare");
    const QUuid withMessages = QUuid::createUuid();
    const QUuid missing = QUuid::createUuid();
    const QUuid damaged = QUuid::createUuid();
    const QUuid home = QUuid::createUuid();
    const QList<StoredChatMessage> messages{syncTestMessage("make pong")};
    const QDateTime created = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    QList<ChatSessionRecord> records;
    for (const auto& [id, path] : {std::pair{withMessages, project}, std::pair{missing, bare},
                                   std::pair{damaged, project}, std::pair{home, QString()}})
        records.append({id, ChatSessionStore::normalizedProject(path), QStringLiteral("chat"), created, created});
    store.setIndex(records);
    store.saveMessages(messages, withMessages, project, QStringLiteral("Pong"));
    store.saveMessages({syncTestMessage("gone")}, missing, bare, QStringLiteral("Bare"));
    store.saveMessages({syncTestMessage("broken")}, damaged, project, QStringLiteral("Broken"));
    store.saveMessages({syncTestMessage("hello")}, home, std::nullopt, QStringLiteral("Home"));
    // Changed behind the store's back once its saves have landed.
    ChatSessionStore::flush();
    QFile::remove(ChatSessionFiles::messageFilePath(missing));
    ASSERT_TRUE(writeTestFile(ChatSessionFiles::messageFilePath(damaged), "[{not json"));
    const MissionManifest manifest = MissionSamples::manifest({MissionSamples::job("job-1", MissionJobStatus::queued)});
    MissionManifestStore::save(project, manifest);
    const std::optional<MissionManifest> saved = MissionManifestStore::load(project);
    ASSERT_TRUE(saved);
    ChatSessionStore::lastActiveSessionSetting.remove();

    QCoro::waitFor(sync.pushNow());
    const QJsonObject body = pushBody();

    EXPECT_EQ(body.value("desktop_platform").toString(), "macos");
    EXPECT_TRUE(body.value("machine_id").isString());
    EXPECT_FALSE(body.contains("user_token")) << "nobody is signed in";
    EXPECT_EQ(body.value("active_session_id"), QJsonValue(QString()));
    EXPECT_EQ(body.value("agent_snapshot").toObject(), QJsonObject()) << "no engine is bound";

    const QJsonArray index = body.value("sessions_index").toArray();
    ASSERT_EQ(index.size(), 4);
    EXPECT_TRUE(index[0].toObject().value("updatedAt").isDouble());
    const QJsonObject sessions = body.value("session_messages").toObject();
    ASSERT_EQ(sessions.size(), 4);
    const QJsonArray sent = sessions.value(RecordJson::uuidText(withMessages)).toArray();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].toObject(), messages[0].toJson());
    EXPECT_TRUE(sent[0].toObject().value("date").isDouble());
    EXPECT_EQ(sessions.value(RecordJson::uuidText(missing)), QJsonValue(QJsonArray()));
    EXPECT_EQ(sessions.value(RecordJson::uuidText(damaged)), QJsonValue(QJsonArray()));
    EXPECT_EQ(sessions.value(RecordJson::uuidText(home)).toArray().size(), 1);

    // Only the project with a mission file, named as the index holds it.
    const QJsonObject missions = body.value("missions").toObject();
    ASSERT_EQ(missions.keys().size(), 1);
    const QString key = missions.keys().first();
    EXPECT_EQ(key, ChatSessionStore::normalizedProject(project));
    EXPECT_EQ(MissionSyncText::decode(missions.value(key).toString()), saved);

    store.markActive(withMessages);
    lan.clearRequests();
    QCoro::waitFor(sync.pushNow());
    EXPECT_EQ(pushBody().value("active_session_id").toString(), RecordJson::uuidText(withMessages));
}

TEST_F(ChatSessionServerSyncTest, EmptyHistoryGivesEmptyIndexAndMessages)
{
    lan.setReply("POST", kPushPath, reply(200, {}));
    QCoro::waitFor(sync.pushNow());
    EXPECT_EQ(pushBody().value("sessions_index"), QJsonValue(QJsonArray()));
    EXPECT_EQ(pushBody().value("session_messages"), QJsonValue(QJsonObject()));
    EXPECT_EQ(pushBody().value("missions"), QJsonValue(QJsonObject()));
}

TEST_F(ChatSessionServerSyncTest, BurstOfChangesMakesOnePushAfterTheDebounce)
{
    TestClock::Scope clock;
    lan.setReply("POST", kPushPath, reply(200, {}));
    lan.setReply("POST", kPullPath, reply(200, {{"ok", true}}));
    cloud.setReply("POST", kPullPath, reply(200, {{"ok", true}}));
    running = true;
    sync.bind(link());
    for (int i = 0; i < 10; ++i) {
        sync.schedulePush();
        clock.clock().advance(std::chrono::milliseconds(30));
    }
    clock.clock().advance(std::chrono::milliseconds(369));
    WorkPool::pool()->waitForDone();
    EXPECT_TRUE(lan.requests("POST", kPushPath).isEmpty());
    clock.clock().advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(processEventsUntil([&] { return lan.requests("POST", kPushPath).size() == 1; }));
    // The accepted push ends by registering the pairing code; no second push came before it.
    ASSERT_TRUE(processEventsUntil([&] { return !lan.requests("POST", kPairingPath).isEmpty(); }));
    EXPECT_EQ(lan.requests("POST", kPushPath).size(), 1);
}

TEST_F(ChatSessionServerSyncTest, UnboundPushWaitsLongerAndStopCancelsIt)
{
    TestClock::Scope clock;
    lan.setReply("POST", kPushPath, reply(200, {}));

    sync.schedulePush();
    EXPECT_TRUE(sync.hasPendingPush());
    sync.stopIfNeeded();
    clock.clock().advance(std::chrono::seconds(2));
    WorkPool::pool()->waitForDone();
    EXPECT_TRUE(lan.requests("POST", kPushPath).isEmpty());

    sync.schedulePush();
    clock.clock().advance(std::chrono::milliseconds(799));
    WorkPool::pool()->waitForDone();
    EXPECT_TRUE(lan.requests("POST", kPushPath).isEmpty());
    clock.clock().advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(processEventsUntil([&] { return !lan.requests("POST", kPushPath).isEmpty(); }));
    EXPECT_EQ(pushBody().value("agent_snapshot").toObject(), QJsonObject());
}

TEST_F(ChatSessionServerSyncTest, QueuedRemoteTasksRunInOrderOnceBoundAndAreDroppedInEndToEndMode)
{
    TestClock::Scope clock;
    const QList<QJsonObject> tasks{QJsonObject{{"text", "📱 [My App] build the login"}},
                                   QJsonObject{{"text", "   "}},
                                   QJsonObject{{"title", "no text"}},
                                   QJsonObject{{"text", "add a settings page"}}};
    QCoro::waitFor(sync.handleRemoteTasks(tasks.mid(0, 2)));
    QCoro::waitFor(sync.handleRemoteTasks(tasks.mid(2)));
    ASSERT_EQ(sync.pendingRemoteTasks().size(), 4);

    {
        SyncEnvScope e2e("DUZIVE_E2E_PROMPT", "");
        ChatSessionServerSync other;
        QCoro::waitFor(other.handleRemoteTasks(tasks));
        EXPECT_TRUE(other.pendingRemoteTasks().isEmpty());
        other.bind(link());
        EXPECT_FALSE(other.isPollingRemoteTasks());
    }

    sync.bind(link());
    EXPECT_TRUE(sync.pendingRemoteTasks().isEmpty());
    EXPECT_TRUE(sync.isPollingRemoteTasks());
    ASSERT_TRUE(processEventsUntil([&] { return sent.size() == 2; }));
    EXPECT_EQ(sent, QStringList({"build the login", "add a settings page"}));
}

TEST_F(ChatSessionServerSyncTest, EndToEndModeStillPushesButNeverPulls)
{
    TestClock::Scope clock;
    SyncEnvScope e2e("DUZIVE_E2E_PROMPT", "build");
    lan.setReply("POST", kPushPath, reply(200, {}));
    sync.bind(link());
    sync.scheduleBackgroundPull(0);
    sync.startRemoteTaskPollingIfNeeded();
    sync.schedulePush();
    clock.clock().advance(std::chrono::seconds(1));
    ASSERT_TRUE(processEventsUntil([&] { return !lan.requests("POST", kPushPath).isEmpty(); }));
    EXPECT_TRUE(lan.requests("POST", kPullPath).isEmpty());
    EXPECT_TRUE(cloud.requests("POST", kPullPath).isEmpty());
}

TEST_F(ChatSessionServerSyncTest, BackgroundPullTakesTheFirstOkPayloadAfterItsDelay)
{
    TestClock::Scope clock;
    // The poll that bind() starts finds nothing anywhere.
    lan.enqueue("POST", kPullPath, reply(500, {}));
    cloud.enqueue("POST", kPullPath, reply(200, {{"ok", true}}));
    sync.bind(link());
    ASSERT_TRUE(processEventsUntil([&] { return cloud.requests("POST", kPullPath).size() == 1; }));
    lan.clearRequests();
    cloud.clearRequests();
    // "ok" false makes a payload worthless; the next base's is taken.
    const QJsonObject ignored{{"pending_remote_tasks", QJsonArray{QJsonObject{{"text", "not this"}}}}};
    lan.enqueue("POST", kPullPath, reply(200, {{"ok", false}, {"payload", ignored}}));
    cloud.enqueue("POST", kPullPath,
                  reply(200, {{"ok", true},
                              {"payload", QJsonObject{{"pending_remote_tasks",
                                                       QJsonArray{QJsonObject{{"text", "[My App] ship it"}}}}}}}));

    sync.scheduleBackgroundPull(0.5);
    clock.clock().advance(std::chrono::milliseconds(499));
    WorkPool::pool()->waitForDone();
    EXPECT_TRUE(lan.requests("POST", kPullPath).isEmpty());
    clock.clock().advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(processEventsUntil([&] { return !sent.isEmpty(); }));
    EXPECT_EQ(sent, QStringList({"ship it"}));
    const auto pulls = lan.requests("POST", kPullPath);
    ASSERT_EQ(pulls.size(), 1);
    EXPECT_EQ(bodyOf(pulls[0]).value("consume_remote_tasks"), QJsonValue(true));
    EXPECT_TRUE(bodyOf(pulls[0]).contains("machine_id"));
}

// The LAN server under a name: curl takes "*.localhost" to 127.0.0.1, so nothing leaves
// this machine, while the name, unlike an address of it, tells the rule nothing. To the
// rule it is a plain-http server on the network, like the shipped LAN default.
QString syncLanByName(const FakeHttpServer& server)
{
    return QStringLiteral("http://lan.localhost:%1").arg(server.port());
}

TEST_F(ChatSessionServerSyncTest, TheTokenTravelsOnlyToSafeOrChosenBasesInPushAndPull)
{
    const SecretKey key = StudioAccountStore::tokenSecret();
    SecretStore::shared().write(key.service, key.account, QStringLiteral("tok-account"));
    const struct {
        const char* name;
        bool lanByName; // the LAN server under a name: plain http on the network to the rule
        bool chosen;    // the user entered the LAN server as the API base
        bool token;
    } cases[] = {
        {"loopback address", false, false, true},
        {"unchosen plain-http LAN", true, false, false},
        {"chosen plain-http LAN", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lan.clearRequests();
        cloud.clearRequests();
        const QString base = c.lanByName ? syncLanByName(lan) : lan.baseUrl();
        DuziveServerBases::lanServer.set(base);
        if (c.chosen)
            DuziveServerStore::apiBaseOverrideSetting.set(base);
        else
            DuziveServerStore::apiBaseOverrideSetting.remove();
        for (FakeHttpServer* server : {&lan, &cloud}) {
            server->setReply("POST", kPushPath, reply(200, {}));
            server->setReply("POST", kPairingPath, reply(200, {}));
            server->setReply("POST", kPullPath, reply(200, {{"ok", true}}));
        }

        QCoro::waitFor(sync.pushNow());
        QCoro::waitFor(sync.pullAndMergeWithTimeout(12));

        // The LAN server comes first and takes both, with or without the token.
        const auto pushes = lan.requests("POST", kPushPath);
        const auto pulls = lan.requests("POST", kPullPath);
        ASSERT_EQ(pushes.size(), 1);
        ASSERT_EQ(pulls.size(), 1);
        EXPECT_TRUE(cloud.requests("POST", kPushPath).isEmpty());
        for (const QJsonObject& body : {bodyOf(pushes[0]), bodyOf(pulls[0])}) {
            EXPECT_EQ(body.value("user_token"), c.token ? QJsonValue("tok-account") : QJsonValue(QJsonValue::Undefined));
            EXPECT_TRUE(body.value("machine_id").isString());
        }
        EXPECT_TRUE(bodyOf(pushes[0]).contains("sessions_index"));
        EXPECT_EQ(bodyOf(pulls[0]).value("consume_remote_tasks"), QJsonValue(true));
        // The pairing code keeps to its own rule: never to a plain-http base nobody chose.
        ASSERT_TRUE(processEventsUntil([&] { return !cloud.requests("POST", kPairingPath).isEmpty(); }));
        EXPECT_EQ(lan.requests("POST", kPairingPath).size(), c.lanByName && !c.chosen ? 0 : 1);
    }
}

TEST_F(ChatSessionServerSyncTest, EveryTextOfThePushedSnapshotIsRedacted)
{
    lan.setReply("POST", kPushPath, reply(200, {}));
    ChatSyncAgentState state;
    state.statusLine = QStringLiteral("export OPENAI_API_KEY=sk-abcdefghij1234567890");
    state.jobProgress.detail = QStringLiteral("Deploy with password: hunter2 now");
    AgentJob job;
    job.id = QUuid::createUuid();
    job.title = QStringLiteral("Build");
    job.prompt = QStringLiteral("deploy, the token: tok-123");
    // As a tool prints them: the scheme word in lower case.
    job.log = QStringLiteral("curl -u me:curl-secret https://x\nusing bearer mF_9.B5f-4.1JqM");
    state.jobs = {job};
    AgentThoughtEntry thought;
    thought.id = QUuid::createUuid();
    thought.text = QStringLiteral("PGPASSWORD=pg-secret psql");
    state.thoughtLog = {thought};
    AgentTraceEvent trace;
    trace.id = QUuid::createUuid();
    trace.title = QStringLiteral("Read");
    trace.detail = QStringLiteral("Authorization: Bearer abc.def");
    state.traceEvents = {trace};
    AgentThinkingLine line;
    line.text = QStringLiteral("slack xoxb-1234567890-abcdefghij");
    state.thinkingLines = {line};
    LiveActivityFeedEntry feed;
    feed.title = QStringLiteral("Shell");
    feed.detail = QStringLiteral("echo rootpw | sudo -S reboot");
    state.liveActivityFeed = {feed};
    sync.bind(link(state));

    QCoro::waitFor(sync.pushNow());

    const QJsonObject snapshot = pushBody().value("agent_snapshot").toObject();
    const QByteArray sent = QJsonDocument(snapshot).toJson();
    for (const char* secret : {"sk-abcdefghij", "hunter2", "tok-123", "curl-secret", "pg-secret", "abc.def", "xoxb-",
                               "rootpw", "mF_9"})
        EXPECT_FALSE(sent.contains(secret)) << secret;
    EXPECT_EQ(snapshot.value("job_progress_detail"), QJsonValue("Deploy with [SECRET_REDACTED] now"));
    EXPECT_EQ(snapshot.value("jobs").toArray()[0].toObject().value("title"), QJsonValue("Build"));
    EXPECT_EQ(snapshot.value("trace").toArray()[0].toObject().value("title"), QJsonValue("Read"));
}

TEST_F(ChatSessionServerSyncTest, SecretsInChatsTitlesAndMissionsAreMaskedOnTheWireButNotOnDisk)
{
    lan.setReply("POST", kPushPath, reply(200, {}));
    const QString key = QStringLiteral("sk-proj-abcdefghij1234567890KEYTAIL");
    const QString project = DuziveInstallLayout::projectsRoot() + QStringLiteral("/Shop");
    const QUuid id = QUuid::createUuid();
    ChatSessionStore& store = ChatSessionStore::shared();
    const QDateTime created = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    // A title as an older release stored it, unmasked.
    store.setIndex({{id, ChatSessionStore::normalizedProject(project), QStringLiteral("key ") + key, created, created}});
    store.saveIndex();
    // Written as a file of an older release could hold it, unmasked.
    ASSERT_TRUE(ChatSessionFiles::writeMessages(id, {syncTestMessage("use OPENAI_API_KEY=" + key)}));
    MissionManifest manifest = MissionSamples::manifest({MissionSamples::job("job-1", MissionJobStatus::running)});
    manifest.prompt = QStringLiteral("deploy with token ") + key;
    manifest.jobs[0].prompt = QStringLiteral("export OPENAI_API_KEY=") + key;
    manifest.keyDecisions = {QStringLiteral("password: hunter2")};
    MissionManifestStore::save(project, manifest);
    const QByteArray chatFile = readSyncFile(ChatSessionFiles::messageFilePath(id));
    const QByteArray missionFile = readSyncFile(MissionManifestStore::manifestPath(project));

    QCoro::waitFor(sync.pushNow());

    const auto pushes = lan.requests("POST", kPushPath);
    ASSERT_EQ(pushes.size(), 1);
    QJsonParseError error{};
    const QJsonObject body = QJsonDocument::fromJson(pushes[0].body, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    EXPECT_FALSE(pushes[0].body.contains("KEYTAIL"));
    EXPECT_FALSE(pushes[0].body.contains("hunter2"));
    const QString missionText = body.value("missions").toObject().value(ChatSessionStore::normalizedProject(project)).toString();
    const QJsonObject mission = QJsonDocument::fromJson(missionText.toUtf8(), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << "the mission text stays valid JSON";
    EXPECT_TRUE(mission.value("prompt").toString().contains("[SECRET_REDACTED]"));
    EXPECT_EQ(mission.value("missionID").toString(), RecordJson::uuidText(manifest.missionID));
    EXPECT_EQ(mission.value("createdAt").toDouble(), DateCodec::toReferenceSeconds(manifest.createdAt))
        << "seconds since 2001, though the file holds ISO-8601 text";
    EXPECT_EQ(mission.value("jobs").toArray()[0].toObject().value("status"), QJsonValue("running"));
    // What stays on this machine keeps what the user wrote.
    EXPECT_EQ(readSyncFile(ChatSessionFiles::messageFilePath(id)), chatFile);
    EXPECT_EQ(readSyncFile(MissionManifestStore::manifestPath(project)), missionFile);
    EXPECT_TRUE(chatFile.contains("KEYTAIL"));
}

TEST(ChatSyncAgentSnapshotTest, SecretsAreMaskedBeforeTheCutSoNoTailIsLeft)
{
    TestHome home;
    const QString key = QStringLiteral("sk-proj-abcdefghij1234567890TAILTAILTAIL");
    ChatSyncAgentState state;
    AgentJob job;
    job.id = QUuid::createUuid();
    // The last 4000 characters begin inside the key.
    job.log = QStringLiteral("key ") + key + QStringLiteral(" ") + QString(4000 - 13, 'x');
    job.prompt = QStringLiteral("use ") + key;
    state.jobs = {job};
    // The first 2000 characters end inside the key.
    state.researchPreview = QString(2000 - 25, 'r') + QStringLiteral(" ") + key;
    AgentThoughtEntry thought;
    thought.id = QUuid::createUuid();
    thought.text = QStringLiteral("OPENAI_API_KEY=") + key;
    state.thoughtLog = {thought};
    MissionJob manifestJob{QStringLiteral("j1"), MissionRole::implement};
    manifestJob.title = QStringLiteral("Build the cart");
    manifestJob.phase = QStringLiteral("build");
    manifestJob.status = MissionJobStatus::blocked;
    state.manifestJobs = QList<MissionJob>{manifestJob};

    const QJsonObject snapshot = ChatSyncAgentSnapshot::build(state, {});
    const QByteArray json = QJsonDocument(snapshot).toJson();
    EXPECT_FALSE(json.contains("TAIL")) << json.left(300).toStdString();
    EXPECT_FALSE(json.contains("abcdefghij"));
    EXPECT_EQ(snapshot.value("jobs").toArray()[0].toObject().value("log").toString().size(), 4000);
    EXPECT_EQ(snapshot.value("manifest_jobs").toArray()[0].toObject(),
              QJsonObject({{"id", "j1"}, {"title", "Build the cart"}, {"phase", "build"}, {"status", "blocked"}}));
}

TEST(ChatSyncRemoteTextTest, CleaningDropsThePhoneMarkAndTheProjectTag)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"[My App] build the login", "build the login"},
        {"📱 [My App]  build 📱 it ", "build  it"},
        {"  plain request\n", "plain request"},
        {"[unclosed build", "[unclosed build"},
        {"[Tag]", ""},
        {"📱", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(ChatSessionServerSync::cleanedRemoteText(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
    }
}

TEST(ChatSyncAgentSnapshotTest, UnboundIsEmptyAndListsAreCappedOldestFirst)
{
    TestHome home;
    EXPECT_EQ(ChatSyncAgentSnapshot::build(std::nullopt, {}), QJsonObject());

    ChatSyncAgentState state;
    for (int i = 1; i <= 100; ++i) {
        AgentThoughtEntry entry;
        entry.id = QUuid::createUuid();
        entry.text = QString::number(i);
        entry.date = QDateTime::fromSecsSinceEpoch(978307200 + i, Qt::UTC);
        state.thoughtLog.append(entry);
    }
    state.thoughtLog.last().stepIndex = 3;
    AgentTraceEvent trace;
    trace.id = QUuid::createUuid();
    trace.title = "t";
    trace.ts = 12.5;
    state.traceEvents = {trace};
    AgentJob job;
    job.id = QUuid::createUuid();
    job.log = QString(6000, 'a') + QString(4000, 'b');
    state.jobs = {job};
    state.researchPreview = QString(5000, 'r');
    state.activeChatProjectPath = QStringLiteral("/x/Projects/MyApp/");
    state.jobProgress.fraction = std::numeric_limits<double>::quiet_NaN();

    const QJsonObject snapshot = ChatSyncAgentSnapshot::build(state, {});
    EXPECT_EQ(snapshot.size(), 24);
    const QJsonArray thoughts = snapshot.value("thoughts").toArray();
    ASSERT_EQ(thoughts.size(), 80);
    EXPECT_EQ(thoughts.first().toObject().value("text").toString(), "21");
    EXPECT_EQ(thoughts.first().toObject().keys(), QStringList({"phase", "text", "ts"}));
    EXPECT_DOUBLE_EQ(thoughts.first().toObject().value("ts").toDouble(), 21.0);
    EXPECT_EQ(thoughts.last().toObject().value("step_index").toInt(), 3);
    EXPECT_EQ(snapshot.value("trace").toArray()[0].toObject().keys(), QStringList({"id", "kind", "title", "ts"}));
    const QJsonObject jobObject = snapshot.value("jobs").toArray()[0].toObject();
    EXPECT_EQ(jobObject.value("log").toString(), QString(4000, 'b'));
    EXPECT_EQ(jobObject.value("result"), QJsonValue(QString()));
    EXPECT_EQ(snapshot.value("research_preview").toString().size(), 2000);
    EXPECT_EQ(snapshot.value("active_project_name").toString(), "MyApp");
    EXPECT_EQ(snapshot.value("army_slots"), QJsonValue(QJsonArray()));
    EXPECT_EQ(snapshot.value("manifest_jobs"), QJsonValue(QJsonArray()));
    EXPECT_EQ(snapshot.value("job_progress_fraction").toDouble(), 0.0) << "no NaN reaches the JSON writer";

    state.activeChatProjectPath.reset();
    const QJsonObject noProject = ChatSyncAgentSnapshot::build(state, {});
    EXPECT_EQ(noProject.value("active_project_name"), QJsonValue(QString()));
    EXPECT_EQ(noProject.value("active_project_path"), QJsonValue(QString()));
}

} // namespace
