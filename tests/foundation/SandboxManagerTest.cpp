#include "foundation/DuziveInstallLayoutFixture.h"

#include "services/foundation/SandboxManager.h"

using namespace SandboxManager;

class SandboxManagerTest : public DuziveInstallLayoutFixture {};

TEST_F(SandboxManagerTest, MasterPathFollowsEnvironmentThenDataThenProjects)
{
    EXPECT_EQ(masterPath(), inHome("DUZIVE/Projects/VirovedAruzaz"));
    makeDir(inHome("DUZIVE/Data/DUZIVE-Source"));
    EXPECT_EQ(masterPath(), inHome("DUZIVE/Data/DUZIVE-Source"));
    qputenv("DUZIVE_SOURCE_ROOT", "");
    EXPECT_EQ(masterPath(), inHome("DUZIVE/Data/DUZIVE-Source"));
    qputenv("DUZIVE_SOURCE_ROOT", "~/src/studio");
    EXPECT_EQ(masterPath(), inHome("src/studio"));
}

TEST_F(SandboxManagerTest, ProtectedPathsWithSourceRootFromEnvironment)
{
    qputenv("DUZIVE_SOURCE_ROOT", "~/src/studio");
    const struct {
        QString path;
        bool isProtected;
    } cases[] = {
        {"~/src/studio", true},
        {"~/src/studio/Sources/main.txt", true},
        {"~/src/studio/../studio/x", true},
        {"~/src/studio2", false},
        {"~/DUZIVE/Projects/VirovedAruzaz", true},
        {"~/DUZIVE/Projects/VirovedAruzaz/a/b", true},
        {"~/DUZIVE/Projects/virovedaruzaz", false},
        {"~/DUZIVE/Data/DUZIVE-Master-Copy/x", true},
        {"~/DUZIVE/Data/other", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isProtectedMasterPath(c.path), c.isProtected) << c.path.toStdString();
}

TEST_F(SandboxManagerTest, SandboxFoldersMoveWithNewLayout)
{
    EXPECT_EQ(sandboxBase(), inHome("DUZIVE/Data/_sandbox_build/DUZIVE"));
    const auto layout = installAt(testHome.path("vol/DUZIVE"));
    EXPECT_EQ(sandboxBase(), layout.dataPath + "/_sandbox_build/DUZIVE");
    EXPECT_EQ(masterCopyPath(), layout.dataPath + "/DUZIVE-Master-Copy");
    EXPECT_TRUE(isProtectedMasterPath(layout.projectsPath + "/VirovedAruzaz/x"));
}

TEST_F(SandboxManagerTest, ActiveSandboxReadsEmptyAsAbsent)
{
    EXPECT_EQ(activeSandboxPath(), std::nullopt);
    activeSandboxSetting.set(QString());
    EXPECT_EQ(activeSandboxPath(), std::nullopt);
    setActiveSandboxPath(QStringLiteral("/s/1"));
    EXPECT_EQ(activeSandboxPath(), "/s/1");
    setActiveSandboxPath(QString());
    EXPECT_FALSE(activeSandboxSetting.isSet());
}

TEST_F(SandboxManagerTest, BlockWriteMessageNormalisesPath)
{
    EXPECT_EQ(blockWriteMessage("/Users/other/DUZIVE/Projects/VirovedAruzaz/x/../y"),
              "❌ **Protected DUZIVE master source** — agents cannot modify:\n" + inHome("DUZIVE/Projects")
                  + "/VirovedAruzaz/y\n\nSelf-improvement runs in sandbox only:\n`"
                  + inHome("DUZIVE/Data/_sandbox_build/DUZIVE")
                  + "/<timestamp>`\n\nSay **build duzive** to create a sandbox copy, or **Apply changes to "
                    "master** after a successful sandbox build.");
}
