#include "services/engine/missions/CloudDelivery.h"

#include "engine/EngineFixture.h"
#include "services/cloud/CloudProjectSync.h"
#include "services/foundation/DuziveInstallLayout.h"

#include <QCoroTask>
#include <QDir>
#include <functional>

namespace {

// A cloud project server that records every exchange and answers as told.
class RecordingCloudServer : public CloudProjectServer {
public:
    QCoro::Task<CloudSyncOutcome> pushChanges(QString projectId, QList<CloudFileChange> changes) override
    {
        calls.append("changes " + projectId + " " + QString::number(changes.size()));
        if (duringPush)
            duringPush();
        co_return pushAnswer;
    }
    QCoro::Task<CloudSyncOutcome> pushSnapshot(QString projectId, QString tempRoot) override
    {
        calls.append("snapshot " + projectId + " " + tempRoot);
        co_return pushAnswer;
    }
    QCoro::Task<CloudSyncOutcome> pull(QString projectId, QString tempRoot, bool forceRefresh) override
    {
        calls.append("pull " + projectId + " " + tempRoot + (forceRefresh ? " forced" : ""));
        co_return pullAnswer;
    }

    QStringList calls;
    std::function<void()> duringPush;
    CloudSyncOutcome pushAnswer{true, QString()};
    CloudSyncOutcome pullAnswer{true, "Synced 3 files from server into temp."};
};

class CloudDeliveryTest : public EngineFixture {
protected:
    CloudDeliveryTest()
    {
        scratch = DuziveInstallLayout::cloudTempRoot();
        QDir().mkpath(scratch + "/abc/Sources");
        CloudProjectSync::shared().setServer(&server);
        CloudProjectSync::shared().bindTempRoot("abc", scratch + "/abc");
    }
    ~CloudDeliveryTest() override
    {
        CloudProjectSync::shared().setServer(nullptr);
        CloudProjectSync::shared().takePendingChanges("abc");
    }

    void deliver(const QString& folder)
    {
        QCoro::waitFor(CloudDelivery::deliverCloudProjectAfterWork(engine, folder, "Workers finished"));
    }

    QStringList texts() const
    {
        QStringList found;
        for (const ChatMessage& message : engine.live().messages())
            found.append(message.text);
        return found;
    }

    bool hasCloudActivity() const
    {
        const QList<AgentActivity>& rows = engine.live().activities();
        return std::any_of(rows.cbegin(), rows.cend(), [](const AgentActivity& row) { return row.title == "Cloud sync"; });
    }

    RecordingCloudServer server;
    QString scratch;
};

TEST_F(CloudDeliveryTest, FoldersOutsideACloudProjectAreLeftAlone)
{
    for (const QString& folder : {DuziveInstallLayout::projectsRoot() + "/Shop", scratch, scratch + "/"}) {
        SCOPED_TRACE(folder.toStdString());
        deliver(folder);
    }
    EXPECT_TRUE(server.calls.isEmpty());
    EXPECT_TRUE(engine.live().messages().isEmpty());
    EXPECT_EQ(engine.live().jobProgress().fraction, 0.0);
    EXPECT_EQ(hostServices.pushes, 0);
}

TEST_F(CloudDeliveryTest, APushedAndRefreshedProjectSaysSyncComplete)
{
    CloudProjectSync::shared().noteLocalChange(scratch + "/abc/main.c", QString("int main;"), false);
    deliver(scratch + "/abc/Sources");
    // The queued edit first, then the folder as given, then the pull of the project
    // (edits other tests left queued for their projects go too).
    server.calls.removeIf([](const QString& call) { return !call.contains(" abc"); });
    EXPECT_EQ(server.calls, (QStringList{"changes abc 1", "snapshot abc " + scratch + "/abc/Sources",
                                         "pull abc " + scratch + "/abc forced"}))
        << server.calls.join(" | ").toStdString();
    ASSERT_EQ(engine.live().messages().size(), 1);
    EXPECT_EQ(texts().first(), "**Sync complete**\n\nSynced 3 files from server into temp.\n\nThe temp folder on this "
                               "computer now matches the server — the server remains the source of truth.");
    EXPECT_TRUE(hasCloudActivity());
    const QList<LiveActivityFeedEntry>& feed = engine.live().liveActivityFeed();
    EXPECT_TRUE(std::any_of(feed.cbegin(), feed.cend(), [](const LiveActivityFeedEntry& entry) {
        return entry.title == "Syncing to cloud" && entry.detail == "Workers finished";
    }));
    EXPECT_EQ(engine.live().jobProgress().fraction, 1.0);
    EXPECT_EQ(engine.live().jobProgress().detail, "Synced to cloud");
    EXPECT_EQ(hostServices.pushes, 1);
}

TEST_F(CloudDeliveryTest, AFailedPushKeepsTheEditsAndSkipsThePull)
{
    struct Case {
        const char* name;
        bool server;
        QString reason;
    };
    for (const Case& c : {Case{"server refuses", true, "HTTP 503"},
                          Case{"no server", false, CloudProjectSync::unavailableText()}}) {
        SCOPED_TRACE(c.name);
        engine.live().setMessages({});
        server.calls.clear();
        server.pushAnswer = {false, "HTTP 503"};
        CloudProjectSync::shared().setServer(c.server ? &server : nullptr);
        CloudProjectSync::shared().noteLocalChange(scratch + "/abc/main.c", QString("int main;"), false);
        deliver(scratch + "/abc");
        for (const QString& call : server.calls)
            EXPECT_FALSE(call.startsWith("pull")) << call.toStdString();
        EXPECT_EQ(texts(), QStringList{"⚠️ Could not push to cloud: " + c.reason
                                       + ". Edits stay queued for the next push."});
        EXPECT_FALSE(hasCloudActivity());
        EXPECT_EQ(engine.live().jobProgress().detail, "Cloud sync failed");
        // The edit is still waiting for the next push.
        EXPECT_EQ(CloudProjectSync::shared().takePendingChanges("abc").size(), 1);
    }
}

TEST_F(CloudDeliveryTest, AFailedRefreshWarnsOnceWithoutTheActivity)
{
    server.pullAnswer = {false, "The server did not answer"};
    deliver(scratch + "/abc");
    EXPECT_EQ(texts(), QStringList{"⚠️ Could not refresh from cloud: The server did not answer. Edits were queued "
                                   "for push."});
    EXPECT_FALSE(hasCloudActivity());
    EXPECT_EQ(engine.live().jobProgress().fraction, 1.0);
    EXPECT_EQ(engine.live().jobProgress().phase, "Complete");
    EXPECT_EQ(engine.live().jobProgress().detail, "Cloud sync failed");
}

TEST_F(CloudDeliveryTest, AFailedFlushRequeuesBehindNoNewerEditOfTheSameFile)
{
    CloudProjectSync& sync = CloudProjectSync::shared();
    const QString root = scratch + "/abc/";
    sync.noteLocalChange(root + "a.txt", QString("old a"), false);
    sync.noteLocalChange(root + "b.txt", QString("b"), false);
    // The user edits a.txt again while the push is on its way, and the push fails.
    server.pushAnswer = {false, "HTTP 500"};
    server.duringPush = [&] { sync.noteLocalChange(root + "a.txt", QString("new a"), false); };
    const CloudSyncOutcome flushed = QCoro::waitFor(sync.flushPending());
    EXPECT_EQ(flushed, (CloudSyncOutcome{false, "HTTP 500"}));
    const QList<CloudFileChange> pending = sync.takePendingChanges("abc");
    ASSERT_EQ(pending.size(), 2);
    EXPECT_EQ(pending[0].relativePath, "b.txt");
    EXPECT_EQ(pending[1].relativePath, "a.txt");
    EXPECT_EQ(pending[1].content, QString("new a"));
    // With nothing queued, flushing has nothing to fail.
    server.duringPush = nullptr;
    EXPECT_TRUE(QCoro::waitFor(sync.flushPending()).ok);
}

} // namespace
