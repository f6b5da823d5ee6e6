#include "foundation/DuziveInstallLayoutFixture.h"

#include "platform/PlatformPaths.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/OwnStateFolders.h"

// Every folder DUZIVE keeps its own state in is on the one list the sandbox hides, and
// the work folders carved out of them are not.
class OwnStateFoldersTest : public DuziveInstallLayoutFixture {};

TEST_F(OwnStateFoldersTest, EveryFolderDuziveWritesIsItsOwnButTheWorkFolders)
{
    ASSERT_FALSE(PlatformPaths::runtime().isEmpty());
    const QString own[] = {
        PlatformPaths::applicationSupport(), PlatformPaths::config(), PlatformPaths::state(),
        PlatformPaths::logs(),               PlatformPaths::cache(),  PlatformPaths::runtime(),
        DuziveInstallLayout::dataRoot(),     PlatformPaths::runtime() + QStringLiteral("/frpc.toml"),
    };
    for (const QString& folder : own)
        EXPECT_TRUE(OwnStateFolders::holds(DuziveInstallLayout::plainPath(folder))) << folder.toStdString();
    for (const QString& folder : OwnStateFolders::workFolders())
        EXPECT_FALSE(OwnStateFolders::holds(folder)) << folder.toStdString();
    EXPECT_TRUE(OwnStateFolders::workFolders().contains(DuziveInstallLayout::plainPath(OwnStateFolders::agentCaches())));
}
