#include "foundation/DuziveInstallLayoutFixture.h"

#include "services/foundation/ProjectVaultGuard.h"
#include "services/foundation/SafetyGate.h"

#include <QDir>
#include <QFile>

// What counts as a project vault, or as a folder holding one, on real folders.
class ProjectVaultGuardTest : public DuziveInstallLayoutFixture {
protected:
    void SetUp() override
    {
        DuziveInstallLayoutFixture::SetUp();
        projects = inHome("DUZIVE/Projects");
        ASSERT_TRUE(writeTestFile(projects + "/App/.vault/credentials.map.enc", "sealed"));
        ASSERT_TRUE(writeTestFile(projects + "/Group/deep/er/Sub/.vault/credentials.map.enc", "sealed"));
        ASSERT_TRUE(writeTestFile(projects + "/Plain/.vault-notes/a.txt", "a"));
        ASSERT_TRUE(writeTestFile(projects + "/FileNamedVault/.vault", "not a folder"));
        // The empty vault folder the sandbox keeps as the mount point of its mask.
        ASSERT_TRUE(QDir().mkpath(projects + "/Sandboxed/.vault"));
        ASSERT_TRUE(QDir().mkpath(projects + "/Links"));
        ASSERT_TRUE(QFile::link(projects + "/App", projects + "/Links/app"));
        ASSERT_TRUE(QFile::link(projects + "/App", projects + "/AppLink"));
    }
    QString projects;
};

TEST_F(ProjectVaultGuardTest, FoldersHoldingAVaultAtAnyDepthWithoutFollowingLinks)
{
    const struct {
        const char* folder;
        bool holds;
    } cases[] = {
        {"App", true},
        {"Group", true},
        {"Group/deep/er", true},
        {"", true},
        {"Plain", false},
        {"Sandboxed", false}, // an empty vault holds nothing to move away
        {"FileNamedVault", false},
        {"Links", false},   // moving it moves a link, never the project
        {"AppLink", false}, // likewise
        {"App/.vault/credentials.map.enc", false},
        {"Missing", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(ProjectVaultGuard::holdsVault(projects + u'/' + QLatin1String(c.folder)), c.holds);
    }
}

TEST_F(ProjectVaultGuardTest, TheGateRatesVaultPathsBlockedAndLeavesTheProjectAlone)
{
    const QString reason = ProjectVaultGuard::insideReason();
    EXPECT_EQ(SafetyGate::assessWrite(projects + "/App/.vault/x"), (SafetyGate::Assessment{SafetyGate::Risk::High, reason, true}));
    EXPECT_EQ(SafetyGate::assessDelete(projects + "/App/.vault"), (SafetyGate::Assessment{SafetyGate::Risk::High, reason, true}));
    EXPECT_EQ(SafetyGate::assessWrite(projects + "/AppLink/.vault/x").reason, reason);
    // The project itself: an ordinary write, and a delete the user is asked about.
    EXPECT_FALSE(SafetyGate::assessWrite(projects + "/App/README.md").blocked);
    EXPECT_EQ(SafetyGate::assessDelete(projects + "/App"),
              (SafetyGate::Assessment{SafetyGate::Risk::High, "Delete " + projects + "/App", false}));
    // Outside the workspace the boundary keeps its own word.
    EXPECT_EQ(SafetyGate::assessWrite("/usr/bin/.vault/x").reason, QStringLiteral("Protected system path"));

    // Links that loop lead nowhere: no vault, and no hang.
    ASSERT_TRUE(QFile::link(projects + "/loop-b", projects + "/loop-a"));
    ASSERT_TRUE(QFile::link(projects + "/loop-a", projects + "/loop-b"));
    EXPECT_FALSE(ProjectVaultGuard::isInsideVault(projects + "/loop-a/x"));
}
