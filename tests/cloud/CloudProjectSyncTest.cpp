#include "CloudProjectsFixture.h"

#include "services/cloud/CloudProjectFolder.h"
#include "services/cloud/PullToTempWorkspace.h"
#include "services/foundation/StudioLog.h"
#include "support/TestClock.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using Change = CloudProjectSync::Change;

class CloudProjectSyncTest : public CloudProjectsFixture {
protected:
    void SetUp() override
    {
        CloudProjectsFixture::SetUp();
        vendorOnly();
        root = scratch + "/p1";
        QDir().mkpath(root);
        vendor.addProject({"p1", "P", "web", 1, {{"server.txt", "server"}}});
        sync().bindTempRoot("p1", root);
    }
    static CloudProjectSync& sync() { return CloudProjectSync::shared(); }
    QList<QJsonArray> pushedBatches() const
    {
        QList<QJsonArray> batches;
        for (const QJsonObject& body : bodies("push"))
            batches << body.value("changes").toArray();
        return batches;
    }

    QString root;
};

TEST_F(CloudProjectSyncTest, ChangesCoalesceToTheLatestPerFileWhichMovesToTheEnd)
{
    sync().noteLocalChange(root + "/src/a.txt", QString("one"), false);
    sync().noteLocalChange(root + "/b.txt", QString("b"), false);
    sync().noteLocalChange(root + "/src/a.txt", QString("two"), false);
    sync().noteLocalChange(root + "/src/a.txt", std::nullopt, true);
    sync().noteLocalChange(root + "//c.txt/", QString("c"), false);
    sync().noteLocalChange(root, QString("the root itself"), false);
    sync().noteLocalChange(root + "-other/d.txt", QString("a sibling"), false);
    EXPECT_EQ(sync().takePendingChanges("p1"),
              (QList<Change>{{"b.txt", QString("b"), false}, {"src/a.txt", std::nullopt, true}, {"c.txt", QString("c"), false}}));

    // A scratch folder whose project was not opened since launch queues nothing.
    sync().noteLocalChange(scratch + "/p2/x.txt", QString("x"), false);
    EXPECT_TRUE(sync().takePendingChanges("p2").isEmpty());
}

TEST_F(CloudProjectSyncTest, TheFlushSendsOneBatchPerProjectEveryEightTenthsOfASecond)
{
    sync().noteLocalChange(root + "/src/a.txt", QString("one"), false);
    sync().noteLocalChange(root + "/src/a.txt", std::nullopt, true);
    clock.clock().advance(std::chrono::milliseconds(799));
    QCoreApplication::processEvents();
    EXPECT_TRUE(bodies("push").isEmpty());
    clock.clock().advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(processEventsUntil([&] { return logged("Cloud sync pushed"); }));
    EXPECT_EQ(pushedBatches(), (QList<QJsonArray>{QJsonArray{QJsonObject{{"path", "src/a.txt"}, {"deleted", true}}}}));
    EXPECT_TRUE(logged("Cloud sync pushed 1 file(s) for p1"));
    EXPECT_FALSE(vendor.project("p1")->files.contains("src/a.txt"));
}

TEST_F(CloudProjectSyncTest, ASnapshotSkipsBuildOutputsNonTextAndLinksLeavingTheRoot)
{
    const QString outside = testHome.home() + "/.ssh/id_ed25519";
    ASSERT_TRUE(writeTestFile(outside, "PRIVATE KEY"));
    for (const char* path : {"node_modules/x/index.js", "build/out.txt", "Build/notes.txt", "main.o", "lib.a",
                             "Demo.app/Info.plist", "inside.txt"})
        ASSERT_TRUE(writeTestFile(root + "/" + path, "text"));
    ASSERT_TRUE(writeTestFile(root + "/icon.png", QByteArray("\x89PNG\r\n\x1a\n\xff\xfe", 10)));
    ASSERT_TRUE(QFile::link(outside, root + "/key"));
    ASSERT_TRUE(QFile::link(root + "/inside.txt", root + "/alias.txt"));

    EXPECT_TRUE(QCoro::waitFor(sync().pushFullSnapshot("p1", root)));
    QStringList sent;
    for (const QJsonValue& change : pushedBatches().value(0))
        sent << change.toObject().value("path").toString();
    sent.sort();
    EXPECT_EQ(sent, (QStringList{"Build/notes.txt", "Demo.app/Info.plist", "alias.txt", "inside.txt"}));
    EXPECT_FALSE(vendor.project("p1")->files.contains("key"));

    // Nothing eligible, or no folder: false and no push; the missing folder is bound still.
    QDir(root).removeRecursively();
    ASSERT_TRUE(writeTestFile(root + "/main.o", "x"));
    EXPECT_FALSE(QCoro::waitFor(sync().pushFullSnapshot("p1", root)));
    EXPECT_FALSE(QCoro::waitFor(sync().pushFullSnapshot("p2", scratch + "/p2")));
    EXPECT_EQ(bodies("push").size(), 1);
    EXPECT_EQ(sync().boundTempRoot("p2"), scratch + "/p2");
}

TEST_F(CloudProjectSyncTest, ASnapshotGoesAfterTheQueuedEditsWithoutMerging)
{
    ASSERT_TRUE(writeTestFile(root + "/a.txt", "on disk"));
    sync().noteLocalChange(root + "/a.txt", QString("queued"), false);
    EXPECT_TRUE(QCoro::waitFor(sync().pushFullSnapshot("p1", root)));
    EXPECT_EQ(pushedBatches(), (QList<QJsonArray>{QJsonArray{QJsonObject{{"path", "a.txt"}, {"content", "queued"}},
                                                             QJsonObject{{"path", "a.txt"}, {"content", "on disk"}}}}));
}

TEST_F(CloudProjectSyncTest, ARefusedBatchKeepsTheFolderUntilASnapshotIsAccepted)
{
    ASSERT_TRUE(writeTestFile(root + "/a.txt", "my edit"));
    vendor.setFault("/api/studio/cloud/projects/push", {});
    sync().noteLocalChange(root + "/a.txt", QString("my edit"), false);
    QCoro::waitFor(sync().flushPending());
    // Dropped, not put back.
    EXPECT_TRUE(sync().takePendingChanges("p1").isEmpty());
    EXPECT_TRUE(sync().isUnsynced("p1"));

    // The sync would pull over the edit: it refuses and leaves the folder as it is.
    const CloudSyncOutcome refused = QCoro::waitFor(sync().syncProject("p1", true));
    EXPECT_EQ(refused, (CloudSyncOutcome{false, "Could not push local edits for p1"}));
    EXPECT_EQ(readAll(root + "/a.txt"), "my edit");
    EXPECT_FALSE(QFile::exists(root + "/server.txt"));
    EXPECT_TRUE(vendor.requests("POST", "/api/studio/cloud/projects/pull").isEmpty());

    // A later edit alone does not make it whole; the next full snapshot does.
    vendor.clearFaults();
    sync().noteLocalChange(root + "/b.txt", QString("b"), false);
    QCoro::waitFor(sync().flushPending());
    EXPECT_TRUE(sync().isUnsynced("p1"));
    EXPECT_TRUE(QCoro::waitFor(sync().pushFullSnapshot("p1", root)));
    EXPECT_FALSE(sync().isUnsynced("p1"));
    const CloudSyncOutcome synced = QCoro::waitFor(sync().syncProject("p1", true));
    EXPECT_EQ(synced, (CloudSyncOutcome{true, "Synced p1: server v3 → temp."}));
    // The folder now holds exactly the server's files.
    EXPECT_EQ(filesBelow(root), (QStringList{"a.txt", "b.txt", "server.txt"}));
    EXPECT_EQ(readAll(root + "/a.txt"), "my edit");
}

TEST_F(CloudProjectSyncTest, SyncingAnUnboundProjectOpensItsScratchFolder)
{
    vendor.addProject({"p2", "Q", "web", 4, {{"q.txt", "q"}}});
    const CloudSyncOutcome synced = QCoro::waitFor(sync().syncProject("p2", true));
    EXPECT_EQ(synced, (CloudSyncOutcome{true, "Pulled latest p2 from server into temp."}));
    EXPECT_EQ(readAll(scratch + "/p2/q.txt"), "q");
    EXPECT_EQ(sync().boundTempRoot("p2"), PullToTempWorkspace::tempFolder("p2"));
}

TEST_F(CloudProjectSyncTest, HostilePulledPathsChangeNothingAndNoWriteFollowsALinkOut)
{
    ASSERT_TRUE(writeTestFile(root + "/keep.txt", "kept"));
    const QString data = DuziveInstallLayout::dataRoot();
    ASSERT_TRUE(writeTestFile(data + "/account/session.json", "{}"));
    for (const QString& bad : {QString("../x.txt"), QString("/etc/x.txt"), QString(""), QString("a/../../x.txt"),
                               QString(".."), root + "/abs.txt"}) {
        SCOPED_TRACE(bad.toStdString());
        CloudProjectCatalog::PulledProject pulled{"p1", 9, {{"fine.txt", "f"}, {bad, "bad"}}};
        const std::optional<QString> failed = QCoro::waitFor(sync().writePulledProject(pulled, root, true));
        EXPECT_TRUE(failed);
        EXPECT_EQ(filesBelow(root), QStringList{"keep.txt"});
    }
    EXPECT_FALSE(QFile::exists(scratch + "/x.txt"));
    EXPECT_EQ(readAll(data + "/account/session.json"), "{}");

    // Links inside the folder that lead out: the file's place and a parent folder.
    const QString outside = testHome.home() + "/outside";
    ASSERT_TRUE(writeTestFile(outside + "/target.txt", "untouched"));
    ASSERT_TRUE(QFile::link(outside + "/target.txt", root + "/link.txt"));
    CloudProjectCatalog::PulledProject overLink{"p1", 9, {{"link.txt", "new"}}};
    EXPECT_FALSE(QCoro::waitFor(sync().writePulledProject(overLink, root, false)));
    EXPECT_EQ(readAll(outside + "/target.txt"), "untouched");
    EXPECT_FALSE(QFileInfo(root + "/link.txt").isSymLink());
    EXPECT_EQ(readAll(root + "/link.txt"), "new");

    ASSERT_TRUE(QFile::link(outside, root + "/out"));
    CloudProjectCatalog::PulledProject throughFolder{"p1", 9, {{"out/target.txt", "new"}}};
    EXPECT_TRUE(QCoro::waitFor(sync().writePulledProject(throughFolder, root, false)));
    EXPECT_EQ(readAll(outside + "/target.txt"), "untouched");

    // Without replacing, pulled paths are overwritten and other files stay.
    CloudProjectCatalog::PulledProject merge{"p1", 9, {{"keep.txt", "newer"}, {"sub/n.txt", "n"}}};
    EXPECT_FALSE(QCoro::waitFor(sync().writePulledProject(merge, root, false)));
    EXPECT_EQ(readAll(root + "/keep.txt"), "newer");
    EXPECT_EQ(readAll(root + "/link.txt"), "new");
}

TEST_F(CloudProjectSyncTest, HostileIdsAreRefusedBeforeAnyFolderIsTouched)
{
    const QString data = DuziveInstallLayout::dataRoot();
    ASSERT_TRUE(writeTestFile(data + "/keep.txt", "kept"));
    for (const QString& id : {QString(""), QString("."), QString(".."), QString("a/b"), QString("../x")}) {
        SCOPED_TRACE(id.toStdString());
        const CloudOpenOutcome opened = QCoro::waitFor(PullToTempWorkspace::openProject(id, true));
        EXPECT_FALSE(opened.tempRoot);
        EXPECT_FALSE(opened.error.isEmpty());
        EXPECT_FALSE(QCoro::waitFor(sync().syncProject(id, true)).ok);
        CloudProjectCatalog::PulledProject pulled{id, 1, {{"f.txt", "f"}}};
        EXPECT_TRUE(QCoro::waitFor(sync().writePulledProject(pulled, scratch + "/" + id, true)));
        sync().bindTempRoot(id, data);
        EXPECT_FALSE(sync().boundTempRoot(id));
    }
    EXPECT_TRUE(vendor.requests("POST", "/api/studio/cloud/projects/pull").isEmpty());
    EXPECT_EQ(readAll(data + "/keep.txt"), "kept");
    EXPECT_TRUE(QFileInfo(scratch).isDir());
}

} // namespace
