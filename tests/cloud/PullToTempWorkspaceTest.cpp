#include "CloudProjectsFixture.h"

#include "services/cloud/PullToTempWorkspace.h"
#include "services/foundation/StudioLog.h"

#include <QJsonDocument>
#include <functional>
#include <gtest/gtest.h>

namespace {

class PullToTempWorkspaceTest : public CloudProjectsFixture {
protected:
    void SetUp() override
    {
        CloudProjectsFixture::SetUp();
        vendorOnly();
        folder = scratch + "/abc";
        vendor.addProject({"abc", "Shop", "web", 3, {{"main.c", "server main"}, {"src/util.c", "util"}}});
    }
    CloudOpenOutcome open(bool force = false) { return QCoro::waitFor(PullToTempWorkspace::openProject("abc", force)); }
    qsizetype pulls() const { return vendor.requests("POST", "/api/studio/cloud/projects/pull").size(); }
    QJsonObject meta() const { return QJsonDocument::fromJson(readAll(folder + "/.cloud-meta.json")).object(); }
    // The background refresh a reuse started has asked and finished.
    void settleRefresh(qsizetype pullsBefore)
    {
        ASSERT_TRUE(processEventsUntil([&] { return pulls() > pullsBefore; }));
        for (int i = 0; i < 5; ++i) {
            WorkPool::pool()->waitForDone();
            QCoreApplication::processEvents();
        }
    }
    void setServerVersion(int version)
    {
        FakeVendorCloud::Project project = *vendor.project("abc");
        project.version = version;
        project.files = {{"main.c", "server v" + QString::number(version)}};
        vendor.addProject(project);
    }

    QString folder;
};

TEST_F(PullToTempWorkspaceTest, AFirstOpenDownloadsWritesTheMetaFileAndBinds)
{
    const CloudOpenOutcome opened = open();
    ASSERT_EQ(opened.tempRoot, folder) << opened.error.toStdString();
    EXPECT_EQ(filesBelow(folder), (QStringList{".cloud-meta.json", "main.c", "src/util.c"}));
    EXPECT_EQ(meta().value("projectId").toString(), "abc");
    EXPECT_EQ(meta().value("cloudVersion").toInt(), 3);
    EXPECT_TRUE(meta().value("pulledAt").isDouble());
    EXPECT_TRUE(readAll(folder + "/.cloud-meta.json").startsWith("{\"projectId\":\"abc\",\"cloudVersion\":3,"));
    EXPECT_EQ(CloudProjectSync::shared().boundTempRoot("abc"), folder);
    EXPECT_TRUE(logged("Cloud pull-to-temp: downloaded abc → " + folder + " (v3)"));
}

TEST_F(PullToTempWorkspaceTest, AReusedFolderKeepsItsEditsUntilTheServerIsStrictlyNewer)
{
    ASSERT_TRUE(open().tempRoot);
    ASSERT_TRUE(writeTestFile(folder + "/main.c", "local edit"));

    // Same version on the server: nothing written.
    qsizetype before = pulls();
    ASSERT_EQ(open().tempRoot, folder);
    EXPECT_TRUE(logged("Cloud pull-to-temp: using local cache abc → " + folder + " (v3)"));
    settleRefresh(before);
    EXPECT_EQ(readAll(folder + "/main.c"), "local edit");
    EXPECT_FALSE(logged("background updated"));

    // Newer on the server: the folder is rebuilt from it, the edit is gone.
    setServerVersion(4);
    ASSERT_EQ(open().tempRoot, folder);
    ASSERT_TRUE(processEventsUntil([&] { return logged("background updated"); }));
    EXPECT_EQ(readAll(folder + "/main.c"), "server v4");
    EXPECT_FALSE(QFile::exists(folder + "/src/util.c"));
    EXPECT_EQ(meta().value("cloudVersion").toInt(), 4);
    EXPECT_TRUE(logged("Cloud pull-to-temp: background updated abc v3 → v4"));
}

TEST_F(PullToTempWorkspaceTest, ForceAndUnusableFoldersDownloadAfresh)
{
    struct Case {
        const char* name;
        std::function<void(const QString&)> prepare;
        bool force;
    };
    const QList<Case> cases{
        {"force over a usable folder", [](const QString& f) { writeTestFile(f + "/local.txt", "mine"); }, true},
        {"only the meta file", [](const QString& f) { writeTestFile(f + "/.cloud-meta.json", "{}"); }, false},
        {"only a hidden folder", [](const QString& f) { writeTestFile(f + "/.git/HEAD", "ref"); }, false},
        {"a plain file in its place", [](const QString& f) { writeTestFile(f, "plain"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder).removeRecursively();
        QFile::remove(folder);
        c.prepare(folder);
        const qsizetype before = pulls();
        ASSERT_EQ(open(c.force).tempRoot, folder);
        EXPECT_EQ(pulls(), before + 1);
        EXPECT_EQ(filesBelow(folder), (QStringList{".cloud-meta.json", "main.c", "src/util.c"}));
    }
}

TEST_F(PullToTempWorkspaceTest, WithoutAMetaFileTheVersionComesFromThisRunElseZero)
{
    ASSERT_TRUE(open().tempRoot);
    QFile::remove(folder + "/.cloud-meta.json");
    EXPECT_EQ(PullToTempWorkspace::localVersion("abc", folder), 3);
    // Another id never opened in this run: 0, so any server version rewrites it.
    ASSERT_TRUE(writeTestFile(scratch + "/fresh/kept.txt", "local"));
    EXPECT_EQ(PullToTempWorkspace::localVersion("fresh", scratch + "/fresh"), 0);
    ASSERT_TRUE(writeTestFile(scratch + "/fresh/.cloud-meta.json", "{\"projectId\":\"fresh\",\"cloudVersion\":\"7\"}"));
    EXPECT_EQ(PullToTempWorkspace::localVersion("fresh", scratch + "/fresh"), 0);
}

TEST_F(PullToTempWorkspaceTest, AFailedDownloadChangesNothingOnDisk)
{
    ASSERT_TRUE(writeTestFile(folder + "/local.txt", "mine"));
    vendor.setFault("/api/studio/cloud/projects/pull", {});
    const CloudOpenOutcome failed = open(true);
    EXPECT_FALSE(failed.tempRoot);
    EXPECT_EQ(failed.error, "Could not pull abc from cloud");
    EXPECT_EQ(filesBelow(folder), QStringList{"local.txt"});
}

TEST_F(PullToTempWorkspaceTest, APathMapsToTheFirstFolderBelowTheScratchRoot)
{
    const QString home = testHome.home();
    ASSERT_TRUE(scratch.startsWith(home));
    const QString tilde = "~" + scratch.mid(home.size()) + "/abc/src";
    struct Case {
        QString path;
        std::optional<QString> id;
    };
    for (const Case& c : {Case{scratch, std::nullopt}, Case{scratch + "/abc", "abc"},
                          Case{scratch + "/abc/src/main.c", "abc"}, Case{scratch + "-old/abc", std::nullopt},
                          Case{tilde, "abc"}}) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(PullToTempWorkspace::projectId(c.path), c.id);
    }
}

} // namespace
