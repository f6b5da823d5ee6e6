/*
 * Tests the network side of the sync: which server base a pull uses, how it gives up, and what a
 * push leaves for the next pull. The first fixture puts a LAN server and a vendor cloud side by
 * side and follows the walk from one to the other through their request counts and the sessions
 * that reach the shared store. The second runs against FakeVendorCloud, which keeps state, and so
 * also checks the fake that other tests can build on. Pulls run as coroutines or as blocking calls
 * to postJSONPull, and the blocking ones need a second thread to cancel them.
 */
#include "services/cloud/ChatSessionServerSync.h"

#include "models/RecordJson.h"
#include "platform/HttpClient.h"
#include "platform/WorkPool.h"
#include "services/account/DuziveServerStore.h"
#include "services/chat/ChatSessionFiles.h"
#include "services/chat/ChatSessionStore.h"
#include "services/cloud/WorkspaceSyncClient.h"
#include "services/foundation/StudioLog.h"
#include "support/CloudServersFixture.h"
#include "support/EventLoopWait.h"
#include "support/FakeVendorCloud.h"
#include "support/MissionSamples.h"
#include "support/TestChatMessage.h"
#include "support/TestClock.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <thread>
#include <gtest/gtest.h>

namespace {

const QString kPull = QStringLiteral("/api/studio/sync/pull");
const QString kPush = QStringLiteral("/api/studio/sync/push");

// Builds a payload with one session whose two dates are equal. The tests look for its id and not
// its title, so each expected session needs a fresh id.
QJsonObject pullIndexOf(const QUuid& id, const QString& title)
{
    return {{"sessions_index", QJsonArray{QJsonObject{{"id", RecordJson::uuidText(id)},
                                                      {"title", title},
                                                      {"projectPath", ""},
                                                      {"createdAt", 700000000.0},
                                                      {"updatedAt", 700000000.0}}}}};
}

// Looks at the store's index in memory, so a hit means the merged session has reached the store
// and not just the disk.
bool pullIndexHas(const QUuid& id)
{
    const QList<ChatSessionRecord>& index = ChatSessionStore::shared().index();
    return std::any_of(index.begin(), index.end(), [&](const ChatSessionRecord& r) { return r.id == id; });
}

bool pullLogged(const QString& text)
{
    for (const StudioLogEntry& entry : StudioLog::entries()) {
        if (entry.message.contains(text))
            return true;
    }
    return false;
}

// Adds the sync under test to the two fake servers, with the LAN base asked before the cloud base.
class ChatSyncPullTest : public CloudServersFixture {
protected:
    void SetUp() override
    {
        CloudServersFixture::SetUp();
        // A value inherited from the surrounding environment would otherwise be visible to the
        // code under test.
        qunsetenv("DUZIVE_E2E_PROMPT");
        ChatSessionStore::shared().loadIndex();
    }
    void TearDown() override
    {
        sync.stopIfNeeded();
        // Held replies are let go before the wait, because a pool job could still be blocked on
        // one and waitForDone would then not return.
        lan.releaseHeld();
        WorkPool::pool()->waitForDone();
        CloudServersFixture::TearDown();
    }

    ChatSessionServerSync sync;
};

TEST_F(ChatSyncPullTest, TheFirstBaseWithAnOkPayloadIsMergedAndEndsTheWalk)
{
    // Each case changes the LAN reply only; the cloud would answer correctly every time. Whether
    // the cloud is asked therefore shows if the LAN reply was accepted.
    struct Case {
        const char* name;
        FakeHttpServer::Reply lanReply;
        bool lanMerged;   // the LAN server's session arrives
        bool cloudAsked;  // the walk went on to the vendor cloud
    };
    QUuid lanSession = QUuid::createUuid();
    const QJsonObject lanPayload = pullIndexOf(lanSession, "from LAN");
    const Case cases[] = {
        {"status 500", reply(500, {{"ok", true}, {"payload", lanPayload}}), false, true},
        {"ok payload", reply(200, {{"ok", true}, {"payload", lanPayload}}), true, false},
        {"ok false", reply(200, {{"ok", false}, {"payload", lanPayload}}), false, true},
        {"ok as text", reply(200, {{"ok", "true"}, {"payload", lanPayload}}), false, true},
        {"no ok", reply(200, {{"payload", lanPayload}}), false, true},
        {"payload a list", reply(200, {{"ok", true}, {"payload", QJsonArray{lanPayload}}}), false, true},
        {"payload absent: an empty merge", reply(200, {{"ok", true}}), false, false},
        {"payload null: an empty merge", reply(200, {{"ok", true}, {"payload", QJsonValue()}}), false, false},
        {"no JSON", FakeHttpServer::json("<html>", 200), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lan.clearRequests();
        cloud.clearRequests();
        const QUuid cloudSession = QUuid::createUuid();
        // A session id of its own in each case.
        lanSession = QUuid::createUuid();
        FakeHttpServer::Reply lanReply = c.lanReply;
        // Swaps the id inside the finished body. The old one is read back from lanPayload because
        // lanSession already holds the new value. Bodies without a payload contain no id and stay
        // as they are.
        lanReply.body.replace(RecordJson::uuidText(QUuid(lanPayload["sessions_index"][0]["id"].toString())).toUtf8(),
                              RecordJson::uuidText(lanSession).toUtf8());
        lan.setReply("POST", kPull, lanReply);
        cloud.setReply("POST", kPull, reply(200, {{"ok", true}, {"payload", pullIndexOf(cloudSession, "from cloud")}}));

        QCoro::waitFor(sync.pullAndMergeWithTimeout(12));

        EXPECT_EQ(lan.requests("POST", kPull).size(), 1);
        // An accepted reply ends the walk even when it brings no sessions: with the payload absent
        // or null, the cloud gets no request.
        EXPECT_EQ(cloud.requests("POST", kPull).size(), c.cloudAsked ? 1 : 0);
        EXPECT_EQ(pullIndexHas(lanSession), c.lanMerged);
        // The cloud's session must arrive exactly when the cloud was asked, which shows that a
        // rejected LAN reply doesn't spoil the rest of the walk.
        EXPECT_EQ(pullIndexHas(cloudSession), c.cloudAsked);
    }
}

TEST_F(ChatSyncPullTest, EveryBaseFailingChangesNothingAndLogsNothing)
{
    // The two bases fail in different ways, one by refusing the connection and one by answering
    // 503, and both must stay quiet.
    DuziveServerBases::lanServer.set(closedBase);
    cloud.setReply("POST", kPull, reply(503, {}));
    // Compares counts instead of expecting an empty log, since setup may already have written
    // entries.
    const qsizetype before = StudioLog::entries().size();
    QCoro::waitFor(sync.pullAndMergeWithTimeout(12));
    EXPECT_EQ(cloud.requests("POST", kPull).size(), 1);
    EXPECT_EQ(StudioLog::entries().size(), before);
}

TEST_F(ChatSyncPullTest, ASilentServerNeverHoldsTheWindowAndTimesOut)
{
    // With the test clock in place the twelve seconds pass by advance() and not by waiting.
    TestClock::Scope clock;
    FakeHttpServer::Reply silent = reply(200, {{"ok", true}, {"payload", pullIndexOf(QUuid::createUuid(), "late")}});
    silent.held = true;
    lan.setReply("POST", kPull, silent);

    bool done = false;
    auto run = [&]() -> QCoro::Task<void> {
        co_await sync.pullAndMergeWithTimeout(12);
        done = true;
    };
    // A QCoro task starts running at once, so the request goes out here. The handle is kept and
    // not awaited, because the test has to act while the pull is still pending.
    auto task = run();
    ASSERT_TRUE(lan.waitForRequests(1));
    // The main thread is free while the server says nothing.
    int ticks = 0;
    // A zero timer fires only when the event loop gets its turn, so the tick proves that the
    // pending pull doesn't block the main thread.
    QTimer::singleShot(0, [&] { ++ticks; });
    ASSERT_TRUE(processEventsUntil([&] { return ticks == 1; }));
    EXPECT_FALSE(done);

    // Moves the clock by exactly the limit given to the pull, so the limit must count as reached
    // at 12 seconds and not just after it.
    clock.clock().advance(std::chrono::seconds(12));
    ASSERT_TRUE(processEventsUntil([&] { return done; }));
    EXPECT_TRUE(pullLogged("Studio sync pull timed out after 12s — using local chat/projects"));
    EXPECT_TRUE(cloud.requests("POST", kPull).isEmpty()) << "the cancelled walk asks no further base";
    // The held reply carries a valid session, so an empty index shows that it was not merged after
    // the timeout.
    EXPECT_TRUE(ChatSessionStore::shared().index().isEmpty());
}

// Places the stateful fake in the LAN slot and points the cloud slot at a port where the test
// starts no server, so a successful answer comes from the fake.
class FakeVendorCloudTest : public TestHomeFixture {
protected:
    void SetUp() override
    {
        qunsetenv("DUZIVE_E2E_PROMPT");
        DuziveInstallLayout::resetForTesting();
        DuziveServerBases::lanServer.set(vendor.baseUrl());
        DuziveServerBases::cloud.set(QStringLiteral("http://127.0.0.1:9"));
        ChatSessionStore::shared().loadIndex();
    }
    void TearDown() override
    {
        sync.stopIfNeeded();
        WorkPool::pool()->waitForDone();
        DuziveInstallLayout::resetForTesting();
    }

    FakeVendorCloud vendor{QStringLiteral("127.0.0.2")};
    ChatSessionServerSync sync;
};

TEST_F(FakeVendorCloudTest, APushIsWhatTheNextPullServesAndTasksAreServedOnce)
{
    const QUuid id = QUuid::createUuid();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    ChatSessionStore::shared().setIndex({{id, QString(), "hello", now, now}});
    ChatSessionStore::shared().saveIndex();
    // Index and message file are both needed: the push is expected to send the session entry and,
    // under the same id, its messages.
    ChatSessionFiles::writeMessages(id, {testStoredChatMessage("user", "hello", now)});
    QCoro::waitFor(sync.pushNow());
    ASSERT_EQ(vendor.pushes().size(), 1);
    const std::optional<QJsonObject> stored = vendor.payload();
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->contains("machine_id")) << "the envelope is not served back";
    EXPECT_EQ(stored->value("session_messages").toObject().keys(), QStringList({RecordJson::uuidText(id)}));

    vendor.addRemoteTask({{"text", "build the shop"}});
    // Two identical pulls show what is used up and what is not: the task list shrinks from 1 to 0,
    // while the sessions index stays equal to what was pushed.
    for (int pull = 0; pull < 2; ++pull) {
        SCOPED_TRACE(pull);
        const auto payload = ChatSessionServerSync::postJSONPull(vendor.baseUrl() + kPull,
                                                                 {{"consume_remote_tasks", true}}, CancelToken());
        ASSERT_TRUE(payload);
        EXPECT_EQ(payload->value("pending_remote_tasks").toArray().size(), pull == 0 ? 1 : 0);
        EXPECT_EQ(payload->value("sessions_index"), stored->value("sessions_index"));
    }
}

TEST_F(FakeVendorCloudTest, FaultsFailDelayOrSilenceARouteForAsLongAsAsked)
{
    FakeVendorCloud::Fault once;
    once.status = 503;
    // The fault covers a single request, so the second pull gets a normal answer without the fault
    // being cleared.
    once.times = 1;
    vendor.setFault(kPull, once);
    const auto pull = [&] {
        return ChatSessionServerSync::postJSONPull(vendor.baseUrl() + kPull, {}, CancelToken());
    };
    EXPECT_FALSE(pull()) << "the first pull fails";
    EXPECT_TRUE(pull()) << "the fault is used up";

    FakeVendorCloud::Fault silent;
    silent.silent = true;
    // No count is set this time; the push stays unanswered until it is cancelled.
    vendor.setFault(kPush, silent);
    CancelToken cancel;
    auto push = [&] {
        return ChatSessionServerSync::postJSONPull(vendor.baseUrl() + kPush, {}, cancel);
    };
    // postJSONPull blocks the calling thread, so the cancel has to come from another one. It waits
    // for request number 3, the two pulls plus this push, so that the push is already at the
    // server when it is cancelled.
    std::thread cancelling([&] {
        vendor.server().waitForRequests(3);
        cancel.cancel();
    });
    EXPECT_FALSE(push()) << "no answer until the caller gives up";
    // The thread must be joined before it leaves scope, since destroying a joinable std::thread
    // ends the program. The check above is an EXPECT, so a failure there still reaches this line.
    cancelling.join();
    EXPECT_EQ(vendor.requests("POST", kPush).size(), 1);
}

TEST_F(FakeVendorCloudTest, SessionCopiesAndProjectsKeepTheirState)
{
    const QUuid session = QUuid::createUuid();
    const QString root = testHome.path("Projects/Menu");
    WorkspaceSyncClient::shared().pushSession(session, root, {testStoredChatMessage("user", "menu", QDateTime::currentDateTimeUtc())},
                                              MissionSamples::manifest({}), {});
    // pushSession is not awaited, so the test runs the event loop until the copy shows up at the
    // server before fetching it.
    ASSERT_TRUE(processEventsUntil([&] { return vendor.sessionCopies().size() == 1; }));
    const auto fetched = QCoro::waitFor(WorkspaceSyncClient::shared().fetchSession(session, root));
    ASSERT_TRUE(fetched);
    EXPECT_EQ(fetched->messages.first().text, "menu");
    EXPECT_EQ(fetched->manifest, MissionSamples::manifest({}));
    // An unknown session gives an empty result even though the same root has a stored copy, so the
    // session id counts in the lookup.
    EXPECT_FALSE(QCoro::waitFor(WorkspaceSyncClient::shared().fetchSession(QUuid::createUuid(), root)));

    // The cloud project routes, as the phone's projects live there.
    const auto post = [&](const QString& path, const QJsonObject& body) {
        HttpClient::Request request;
        request.method = "POST";
        request.url = vendor.baseUrl() + path;
        request.headers = {{"Content-Type", "application/json"}};
        request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
        const HttpClient::Response response = HttpClient::send(request);
        return std::pair{response.status, QJsonDocument::fromJson(response.body).object()};
    };
    const auto [created, project] = post("/api/studio/cloud/projects/create", {{"name", "Shop"}, {"platform", "web"}});
    ASSERT_EQ(created, 200);
    const QString id = project.value("project").toObject().value("id").toString();
    EXPECT_EQ(post("/api/studio/cloud/projects/push",
                   {{"project_id", id},
                    {"changes", QJsonArray{QJsonObject{{"path", "index.html"}, {"content", "<h1>"}}}}})
                  .first,
              200);
    const auto [pulled, files] = post("/api/studio/cloud/projects/pull", {{"project_id", id}});
    EXPECT_EQ(pulled, 200);
    // A pushed list of changes comes back as a map from path to content, and the single push has
    // brought the version to 1.
    EXPECT_EQ(files.value("files").toObject(), QJsonObject({{"index.html", "<h1>"}}));
    EXPECT_EQ(files.value("version").toInt(), 1);
    EXPECT_EQ(post("/api/studio/cloud/projects/pull", {{"project_id", "nope"}}).first, 404);
    // Still one project: the failed pull for the unknown id has not created another.
    EXPECT_EQ(post("/api/studio/cloud/projects/list", {}).second.value("projects").toArray().size(), 1);
}

} // namespace
