#include "foundation/DuziveInstallLayoutFixture.h"

#include "platform/Utf8File.h"
#include "services/foundation/SandboxManager.h"
#include "support/TestClock.h"

#include <QDir>
#include <QFileInfo>

using namespace SandboxManager;

class SandboxApplyTest : public DuziveInstallLayoutFixture {};

TEST_F(SandboxApplyTest, ApplyMovesTheMasterAsideAndCopiesTheSandbox)
{
    TestClock::Scope clock; // both applies fall in one second
    EXPECT_EQ(applyChangesToMaster(), "❌ No sandbox to apply. Run **build duzive** first.");

    const QString master = masterPath();
    makeDir(master);
    ASSERT_FALSE(Utf8File::writeAtomically(master + "/main.txt", "old").has_value());
    const QString sandbox = inHome("DUZIVE/Data/_sandbox_build/DUZIVE/2026-01-01T00-00-00Z");
    makeDir(sandbox);
    ASSERT_FALSE(Utf8File::writeAtomically(sandbox + "/main.txt", "new").has_value());
    setActiveSandboxPath(sandbox);

    const QString text = applyChangesToMaster();
    ASSERT_TRUE(text.startsWith("✅ **Applied sandbox changes to master**\n\nMaster: `" + master + "`\n"))
        << text.toStdString();
    EXPECT_EQ(Utf8File::read(master + "/main.txt"), std::optional<QString>("new"));
    const QStringList backups =
        QDir(QFileInfo(master).path()).entryList({QFileInfo(master).fileName() + ".pre-apply-*"}, QDir::Dirs);
    ASSERT_EQ(backups.size(), 1);
    EXPECT_EQ(Utf8File::read(QFileInfo(master).path() + "/" + backups.first() + "/main.txt"),
              std::optional<QString>("old"));
    // A second apply in the same second cannot move the master onto that backup.
    EXPECT_TRUE(applyChangesToMaster().startsWith("❌ Apply to master failed: "));
    EXPECT_EQ(Utf8File::read(master + "/main.txt"), std::optional<QString>("new"));
}
