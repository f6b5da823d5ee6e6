#include "foundation/DuziveInstallLayoutFixture.h"

#include "services/foundation/SandboxManager.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

using namespace WorkspaceBoundaryGuard;

class BoundaryGuardTest : public DuziveInstallLayoutFixture {
protected:
    QString projects() const { return inHome("DUZIVE/Projects"); }
    QString data() const { return inHome("DUZIVE/Data"); }
    QString appSupport() const { return testHome.dataHome() + QStringLiteral("/DUZIVE"); }
};

TEST_F(BoundaryGuardTest, WritableRootsWithoutLayout)
{
    EXPECT_EQ(writableRoots(), (QStringList{projects(), data(), data() + "/cloud-temp", appSupport(),
                                            appSupport() + "/Projects"}));
    EXPECT_TRUE(QFileInfo(appSupport() + "/Projects").isDir()) << "building the roots makes it exist";
}

TEST_F(BoundaryGuardTest, NormalisesPlainAndForeignPaths)
{
    const QString elsewhere = testHome.path("elsewhere");
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {"", ""},
        {"~/DUZIVE/Projects/../Data", data()},
        {"~/Desktop/notes.txt", inHome("Desktop/notes.txt")},
        {"/Users/user/Downloads/a.txt", inHome("Downloads/a.txt")},
        {"/Users/username/a.txt", "/Users/username/a.txt"},
        {"/Users/other/DUZIVE/Projects/App", projects() + "/App"},
        {"/Users/other/DUZIVE/Data/cloud-temp/42", data() + "/cloud-temp/42"},
        {"/Users/other/DUZIVE/Logs/x", inHome("DUZIVE/Logs/x")},
        {"/Users/other/Library/Application Support/DUZIVE/Projects/App", projects() + "/App"},
        {"/Users/other/Library/Application Support/DUZIVE/Projects", projects()},
        {"/Users/other/Library/application support/duzive/mcp-servers.json", appSupport() + "/mcp-servers.json"},
        {"/Users/other/Library/Application Support/DUZIVE/ProjectsOld/App", projects() + "/Old/App"},
        {"/home/other/.local/share/DUZIVE/mcp-servers.json", appSupport() + "/mcp-servers.json"},
        {"/home/other/.local/share/DUZIVE/Projects/App", projects() + "/App"},
        {"/home/other/DUZIVE/Projects/App/./src/../main.c", projects() + "/App/main.c"},
        {"/Volumes/Backup/duzive/Data/x", data() + "/x"},
        {"/Volumes/Backup/duzive", "/Volumes/Backup/duzive"},
        {"/Volumes/Backup/DUZIVE//", "/Volumes/Backup/DUZIVE"},
        {elsewhere + "/file", elsewhere + "/file"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(normalizeWorkspacePath(c.in), c.out) << c.in.toStdString();
}

TEST_F(BoundaryGuardTest, StudioSourceAnywhereIsNotRemapped)
{
    const QString demo = testHome.path("mnt/DUZIVE/Projects/Demo");
    writeFile(demo + "/project.yml");
    EXPECT_EQ(normalizeWorkspacePath(demo), demo);
    EXPECT_EQ(normalizeWorkspacePath(testHome.path("mnt/DUZIVE/Projects/Other")), projects() + "/Other");
}

TEST_F(BoundaryGuardTest, OwnSourceNameResolvesToTheSourceFolder)
{
    // No project.yml or Xcode project in it: the program's own source folder instead.
    makeDir(projects() + "/virovedaruzaz");
    EXPECT_EQ(normalizeWorkspacePath(projects() + "/virovedaruzaz"), projects() + "/DUZIVE-Source");
    const QString source = data() + "/DUZIVE-Source";
    writeFile(source + "/project.yml");
    EXPECT_EQ(normalizeWorkspacePath("/Users/other/DUZIVE/Projects/VirovedAruzaz"), source);
}

TEST_F(BoundaryGuardTest, OutsideWorkspaceTable)
{
    const struct {
        QString path;
        bool outside;
    } cases[] = {
        {"", false},
        {projects() + "/App/main.c", false},
        {"~/DUZIVE/Projects", false},
        {data() + "/cloud-temp/7/x", false},
        {data() + "/_sandbox_build/DUZIVE/1700000000/Sources/a.swift", false},
        {data() + "/media/cat.png", false},
        {appSupport() + "/Projects/P", false},
        // The program's own state, inside the roots or not.
        {appSupport() + "/mcp-servers.json", true},
        {appSupport() + "/mcp-approvals.json", true},
        {appSupport() + "/secrets.json", true},
        {appSupport() + "/chat-sessions/index.json", true},
        {appSupport() + "/host_profiles.json", true},
        {appSupport() + "/install-layout.json", true},
        {appSupport() + "/a-store-added-later.json", true},
        {appSupport(), true},
        {data() + "/account/session.json", true},
        {data() + "/new-folder/x", true},
        {data(), true},
        {testHome.configHome() + "/DUZIVE/defaults.json", true},
        {testHome.stateHome() + "/DUZIVE/Logs/audit.jsonl", true},
        {testHome.cacheHome() + "/DUZIVE/updates/x", true},
        {"/home/other/.local/share/DUZIVE/mcp-servers.json", true},
        // ".." is resolved before the path is judged.
        {projects() + "/App/../../Data/account/session.json", true},
        {appSupport() + "/Projects/../mcp-servers.json", true},
        {data() + "/cloud-temp/../secrets.json", true},
        {"/Users/other/DUZIVE/Projects/App", false},
        {"/etc/hosts", true},
        {inHome("Desktop/x"), true},
        {inHome("DUZIVE"), true},
        {inHome("DUZIVE/ProjectsX/a"), true},
        {projects() + "/VirovedAruzaz/Sources/a.swift", true},
        {data() + "/DUZIVE-Master-Copy/x", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isOutsideWorkspace(c.path), c.outside) << c.path.toStdString();
}

TEST_F(BoundaryGuardTest, LinkInsideProjectsCannotCarryWritesOut)
{
    QTemporaryDir outside(QStringLiteral("/tmp/boundary-target-XXXXXX"));
    ASSERT_TRUE(outside.isValid());
    makeDir(projects() + "/Real");
    ASSERT_TRUE(QFile::link(outside.path(), projects() + "/escape"));
    ASSERT_TRUE(QFile::link(outside.path() + "/not-yet", projects() + "/dangling"));
    ASSERT_TRUE(QFile::link(projects() + "/Real", projects() + "/alias"));

    EXPECT_TRUE(isOutsideWorkspace(projects() + "/escape"));
    EXPECT_TRUE(isOutsideWorkspace(projects() + "/escape/new/file.txt"));
    EXPECT_TRUE(isOutsideWorkspace(projects() + "/dangling"));
    EXPECT_TRUE(isOutsideWorkspace(projects() + "/dangling/x"));
    EXPECT_FALSE(isOutsideWorkspace(projects() + "/alias/file.txt")) << "a link that stays inside is fine";
    EXPECT_FALSE(isOutsideWorkspace(projects() + "/Real/new/deeper/file.txt"));
}

TEST_F(BoundaryGuardTest, LinkIntoOwnStateIsOutside)
{
    writeFile(appSupport() + "/mcp-servers.json", "{}");
    makeDir(data() + "/account");
    makeDir(data() + "/cloud-temp/7");
    makeDir(projects());
    ASSERT_TRUE(QFile::link(appSupport(), projects() + "/support"));
    ASSERT_TRUE(QFile::link(appSupport() + "/mcp-servers.json", projects() + "/servers.json"));
    ASSERT_TRUE(QFile::link(appSupport() + "/not-yet.json", projects() + "/dangling.json"));
    ASSERT_TRUE(QFile::link(data() + "/account", data() + "/cloud-temp/7/account"));
    ASSERT_TRUE(QFile::link(data() + "/cloud-temp/7", projects() + "/pulled"));

    EXPECT_TRUE(isOutsideWorkspace(projects() + "/support/mcp-servers.json"));
    EXPECT_TRUE(isOutsideWorkspace(projects() + "/support/new.json"));
    EXPECT_TRUE(isOutsideWorkspace(projects() + "/servers.json"));
    EXPECT_TRUE(isOutsideWorkspace(projects() + "/dangling.json"));
    EXPECT_TRUE(isOutsideWorkspace(data() + "/cloud-temp/7/account/session.json"));
    EXPECT_TRUE(isOutsideWorkspace(projects() + "/pulled/account/session.json"));
    EXPECT_FALSE(isOutsideWorkspace(projects() + "/pulled/main.c")) << "a link to scratch stays writable";
    EXPECT_FALSE(isOutsideWorkspace(projects() + "/support/Projects/App/a.txt"));
}

TEST_F(BoundaryGuardTest, OwnStateInsideAWorkFolderStaysOutside)
{
    // Settings can put the program's folders anywhere, even inside the Projects folder.
    const QString root = testHome.path("vol/DUZIVE");
    DuziveInstallLayout::Layout layout = layoutAt(root);
    layout.dataPath = root + "/Projects/Data";
    makeDir(layout.appBundlePath);
    ASSERT_TRUE(DuziveInstallLayout::save(layout));
    qputenv("XDG_DATA_HOME", (root + "/Projects/share").toUtf8());

    const struct {
        QString path;
        bool outside;
    } cases[] = {
        {root + "/Projects/App/a.txt", false},
        {root + "/Projects/Data/cloud-temp/1/a.txt", false},
        {root + "/Projects/Data/account/session.json", true},
        {root + "/Projects/Data/x", true},
        {root + "/Projects/share/DUZIVE/mcp-servers.json", true},
        {root + "/Projects/share/DUZIVE/Projects/App/a.txt", false},
        {root + "/DUZIVE.app/duzive", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isOutsideWorkspace(c.path), c.outside) << c.path.toStdString();
    EXPECT_EQ(clampChatProjectPath(root + "/Projects/share/DUZIVE"), std::nullopt);
}

TEST_F(BoundaryGuardTest, InstallReachedThroughLinkStaysWritable)
{
    // The whole install lives behind a link (an install on another disk).
    makeDir(testHome.path("disk/DUZIVE/DUZIVE.app"));
    ASSERT_TRUE(QFile::link(testHome.path("disk/DUZIVE"), inHome("Linked")));
    installAt(inHome("Linked"));
    EXPECT_FALSE(isOutsideWorkspace(inHome("Linked/Projects/App/a.txt")));
}

TEST_F(BoundaryGuardTest, DocumentsRootIsDropped)
{
    installAt(inHome("Documents/DUZIVE"));
    EXPECT_FALSE(writableRoots().contains(inHome("Documents/DUZIVE/Projects")));
    EXPECT_EQ(writableRoots(), (QStringList{appSupport(), appSupport() + "/Projects"}));
    EXPECT_TRUE(isOutsideWorkspace(inHome("Documents/DUZIVE/Projects/App/a.txt")));
}

TEST_F(BoundaryGuardTest, SavingNewLayoutMovesTheBoundary)
{
    EXPECT_FALSE(isOutsideWorkspace(projects() + "/App"));
    const QString vol = testHome.path("vol/DUZIVE");
    installAt(vol);
    EXPECT_EQ(writableRoots(), (QStringList{vol + "/Projects", vol + "/Data", vol + "/Data/cloud-temp", appSupport(),
                                            appSupport() + "/Projects"}));
    // The old install's paths are now foreign and pulled onto the new one.
    EXPECT_EQ(normalizeWorkspacePath(projects() + "/App"), vol + "/Projects/App");
    EXPECT_FALSE(isOutsideWorkspace(testHome.path("vol/DUZIVE/Projects/App")));
    EXPECT_FALSE(isOutsideWorkspace(testHome.path("vol/DUZIVE/Data/cloud-temp/1")));
}

TEST_F(BoundaryGuardTest, RootsFollowAnotherHomeFolder)
{
    ASSERT_EQ(writableRoots().front(), projects());
    TestHome other;
    EXPECT_EQ(writableRoots().front(), other.home() + "/DUZIVE/Projects");
    EXPECT_FALSE(isOutsideWorkspace(other.home() + "/DUZIVE/Projects/App"));
}

TEST_F(BoundaryGuardTest, BlockWriteMessages)
{
    EXPECT_EQ(WorkspaceBoundaryGuard::blockWriteMessage("/etc/hosts"),
              "❌ **Outside DUZIVE workspace** — agents cannot modify files here:\n/etc/hosts\n\nDUZIVE only "
              "writes project working copies inside:\n• "
                  + projects() + "\n• " + data() + "/cloud-temp\n• " + appSupport()
                  + "\n\n**Your originals are safe.** Create or open a Cloud Project; DUZIVE will use a temp "
                    "working copy.");
    EXPECT_EQ(WorkspaceBoundaryGuard::blockWriteMessage("~/DUZIVE/Projects/VirovedAruzaz/a"),
              "❌ **Protected DUZIVE master source** — agents cannot modify:\n" + projects()
                  + "/VirovedAruzaz/a\n\nSelf-improvement runs in sandbox only:\n`" + data()
                  + "/_sandbox_build/DUZIVE/<timestamp>`\n\nSay **build duzive** to create a sandbox copy, or "
                    "**Apply changes to master** after a successful sandbox build.");
}

TEST_F(BoundaryGuardTest, FatalToolBlocks)
{
    EXPECT_TRUE(isFatalToolBlock("❌ Safety gate: Outside DUZIVE workspace"));
    EXPECT_TRUE(isFatalToolBlock(WorkspaceBoundaryGuard::blockWriteMessage("~/DUZIVE/Projects/VirovedAruzaz")));
    EXPECT_TRUE(isFatalToolBlock(WorkspaceBoundaryGuard::blockWriteMessage("/etc/passwd")));
    EXPECT_TRUE(isFatalToolBlock("blocked: Cloud-first rule"));
    EXPECT_FALSE(isFatalToolBlock("blocked: cloud-first rule"));
    EXPECT_FALSE(isFatalToolBlock("❌ Safety gate: Protected system path"));
}

TEST_F(BoundaryGuardTest, SystemPromptBlockNamesThisMachinesFolders)
{
    const QString block = systemPromptBlock();
    const QStringList lines = block.split(u'\n');
    ASSERT_EQ(lines.size(), 19);
    EXPECT_FALSE(block.endsWith(u'\n'));
    EXPECT_EQ(lines[7], "  • " + projects() + " (installer Projects folder)");
    EXPECT_EQ(lines[9], "  • " + data());
    EXPECT_EQ(lines[10], "  • " + appSupport() + "/");
    EXPECT_EQ(lines[11], "- NEVER modify DUZIVE master source at " + projects()
                             + "/VirovedAruzaz — use cloud project \"duzive\".");
    EXPECT_TRUE(lines[14].contains(projects()));
}

TEST_F(BoundaryGuardTest, Redirects)
{
    EXPECT_EQ(redirectScaffoldRoot("/anywhere", ""), projects());
    EXPECT_EQ(redirectBuildPath(projects() + "/App"), projects() + "/App");
    EXPECT_EQ(redirectBuildPath("/srv/code/App"), std::nullopt);
    makeDir(projects() + "/App");
    EXPECT_EQ(redirectBuildPath("/srv/code/App"), projects() + "/App");
}

TEST_F(BoundaryGuardTest, ChatProjectClamp)
{
    EXPECT_EQ(clampChatProjectPath(std::nullopt), std::nullopt);
    EXPECT_EQ(clampChatProjectPath(QString()), std::nullopt);
    EXPECT_EQ(clampChatProjectPath(projects() + "/App"), projects() + "/App");
    EXPECT_EQ(clampChatProjectPath("/srv/App"), std::nullopt);
    EXPECT_EQ(clampChatProjectPath(data() + "/DUZIVE-Master-Copy/x"), std::nullopt) << "protected master";
    EXPECT_EQ(clampChatProjectPath(projects() + "/VirovedAruzaz"), projects() + "/DUZIVE-Source");
    const QString studio = testHome.path("src/Studio");
    writeFile(studio + "/project.yml");
    EXPECT_EQ(clampChatProjectPath(studio), studio);
}

TEST_F(BoundaryGuardTest, ReadmeIsWrittenOnceAndNeverTouchedAgain)
{
    ensureStudioReadme();
    EXPECT_FALSE(QFileInfo::exists(projects())) << "the Projects folder is not created";
    makeDir(projects());
    ensureStudioReadme();
    const QString readme = projects() + "/README.md";
    EXPECT_TRUE(readFile(readme).startsWith("# DUZIVE Projects\n\nThis folder is legacy/local metadata only."));
    writeFile(readme, "mine");
    ensureStudioReadme();
    EXPECT_EQ(readFile(readme), "mine");
}

TEST_F(BoundaryGuardTest, NormalisesFromManyThreadsAtOnce)
{
    QList<QFuture<QString>> runs;
    for (int i = 0; i < 8; ++i)
        runs << QtConcurrent::run([] { return normalizeWorkspacePath("/Users/other/DUZIVE/Projects/App"); });
    for (auto& run : runs)
        EXPECT_EQ(run.result(), projects() + "/App");
}
