/*
 * Runs the cloud delivery that follows finished work against a fake server, with a real scratch
 * folder bound to project "abc". A delivery first pushes queued edits and a snapshot of the
 * project, then pulls the server's state back over the folder. The tests read the outcome from the
 * server's stored project, the files on disk, the chat, the activity rows and the job progress.
 * Sync, server and layout settings are shared across the process, so the fixture resets the sync
 * and layout state before and after each test.
 */
#include "services/engine/missions/CloudDelivery.h"

#include "engine/EngineFixture.h"
#include "services/account/DuziveServerProfile.h"
#include "services/account/DuziveServerStore.h"
#include "services/cloud/CloudProjectSync.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "support/FakeVendorCloud.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>

namespace {

class CloudDeliveryTest : public EngineFixture {
protected:
    CloudDeliveryTest()
    {
        // Comes before the temp root is read below, so that scratch is not taken from a layout an
        // earlier test left behind.
        DuziveInstallLayout::resetForTesting();
        CloudProjectSync::shared().resetForTesting();
        DuziveServerBases::lanServer.set(vendor.baseUrl());
        DuziveServerBases::cloud.set(vendor.baseUrl()); // one base: the vendor
        DuziveServerStore::shared().setServers({DuziveServerProfile::builtInCloud(), DuziveServerProfile::builtInLan()});
        scratch = DuziveInstallLayout::cloudTempRoot();
        // The project starts at version 4 with one file that is absent from the local folder, so
        // server.txt on disk later shows that a pull took place.
        vendor.addProject({"abc", "Shop", "multi", 4, {{"server.txt", "from the server"}}});
        QDir().mkpath(scratch + "/abc/Sources");
        writeTestFile(scratch + "/abc/Sources/main.c", "int main;");
        // The binding ties the folder to the project id; without it a delivery could not be
        // expected to map Sources/ back to "abc".
        CloudProjectSync::shared().bindTempRoot("abc", scratch + "/abc");
    }
    ~CloudDeliveryTest() override
    {
        // Pool work and the events it posted are finished while the engine and the fake server
        // still exist; members and base are destroyed after this body.
        WorkPool::pool()->waitForDone();
        QCoreApplication::processEvents();
        CloudProjectSync::shared().resetForTesting();
        DuziveInstallLayout::resetForTesting();
    }

    void deliver(const QString& folder)
    {
        ChatSessionController& sessions = engine.sessions();
        // Blocks until the coroutine ends, so a test can assert right after the call. The lambda's
        // reference to sessions stays valid for that whole time.
        QCoro::waitFor(CloudDelivery::deliverCloudProjectAfterWork(
            {engine.live(), engine.activity(), engine.progress(),
             [&sessions](const QString& text, ChatFailureKind failure) { sessions.appendAppMessage(text, failure); }, engine.hostServices(), engine},
            folder, "Workers finished"));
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

    qsizetype projectRequests()
    {
        qsizetype count = 0;
        // Adds the bool as 0 or 1. The prefix covers both the push and the pull path.
        for (const FakeHttpServer::RecordedRequest& request : vendor.server().requests())
            count += request.path.startsWith("/api/studio/cloud/projects/");
        return count;
    }

    // As a member it is built before the constructor body, which needs its base URL.
    FakeVendorCloud vendor{QStringLiteral("127.0.0.2")};
    QString scratch;
};

TEST_F(CloudDeliveryTest, FoldersOutsideACloudProjectAreLeftAlone)
{
    // One folder lies outside the temp root; the other two are the root itself, with and without a
    // trailing slash, which holds projects but is not one.
    for (const QString& folder : {DuziveInstallLayout::projectsRoot() + "/Shop", scratch, scratch + "/"}) {
        SCOPED_TRACE(folder.toStdString());
        deliver(folder);
    }
    EXPECT_EQ(projectRequests(), 0);
    EXPECT_TRUE(engine.live().messages().isEmpty());
    EXPECT_EQ(engine.live().jobProgress().fraction, 0.0);
    EXPECT_EQ(hostServices.pushes, 0);
}

TEST_F(CloudDeliveryTest, APushedAndRefreshedProjectSaysSyncComplete)
{
    // The test never writes notes.txt to disk itself, so the text is handed over through the
    // queue.
    CloudProjectSync::shared().noteLocalChange(scratch + "/abc/notes.txt", QString("queued edit"), false);
    deliver(scratch + "/abc/Sources");
    // The queued edit went, then the snapshot of the whole project (not only the
    // subfolder worked in); the server's state came back over the bound folder.
    const FakeVendorCloud::Project stored = *vendor.project("abc");
    EXPECT_EQ(stored.files.value("notes.txt"), "queued edit");
    EXPECT_EQ(stored.files.value("Sources/main.c"), "int main;");
    // Two pushes were accepted, the queued edit and the snapshot: 4 + 1 + 1 = 6, which is also the
    // version the chat message names.
    EXPECT_EQ(stored.version, 6);
    EXPECT_TRUE(QFile::exists(scratch + "/abc/server.txt"));
    ASSERT_EQ(engine.live().messages().size(), 1);
    EXPECT_EQ(texts().first(), "**Sync complete**\n\nSynced abc: server v6 → temp.\n\nThe temp folder on this "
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

TEST_F(CloudDeliveryTest, ARefusedPushLeavesTheFolderAndWarns)
{
    // Faults the push path alone, so a pull would still succeed if one were attempted; the empty
    // request list below therefore means that none was made.
    vendor.setFault("/api/studio/cloud/projects/push", {});
    CloudProjectSync::shared().noteLocalChange(scratch + "/abc/Sources/main.c", QString("int main;"), false);
    deliver(scratch + "/abc");
    EXPECT_EQ(texts(), QStringList{"⚠️ Could not sync with cloud: Could not push local edits for abc."});
    EXPECT_FALSE(hasCloudActivity());
    EXPECT_EQ(engine.live().jobProgress().detail, "Cloud sync failed");
    // No pull replaced the edits.
    EXPECT_TRUE(vendor.requests("POST", "/api/studio/cloud/projects/pull").isEmpty());
    EXPECT_TRUE(QFile::exists(scratch + "/abc/Sources/main.c"));
    // The file exists on the server only, so its absence is a second sign that no pull ran.
    EXPECT_FALSE(QFile::exists(scratch + "/abc/server.txt"));
}

TEST_F(CloudDeliveryTest, AFailedRefreshWarnsOnceWithoutTheActivity)
{
    // Here the push goes through and the pull fails, so the message names the pull.
    vendor.setFault("/api/studio/cloud/projects/pull", {});
    deliver(scratch + "/abc");
    EXPECT_EQ(texts(), QStringList{"⚠️ Could not sync with cloud: Could not pull abc from cloud."});
    EXPECT_FALSE(hasCloudActivity());
    // Progress still ends at 1.0 and "Complete" after a failure, because the work itself is over;
    // the detail alone carries the sync result.
    EXPECT_EQ(engine.live().jobProgress().fraction, 1.0);
    EXPECT_EQ(engine.live().jobProgress().phase, "Complete");
    EXPECT_EQ(engine.live().jobProgress().detail, "Cloud sync failed");
}

} // namespace
