#include "foundation/DuziveInstallLayoutFixture.h"

#include "platform/Utf8File.h"
#include "services/foundation/SandboxManager.h"
#include "support/TestClock.h"

#include <QDir>
#include <QFile>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <QFileInfo>

using namespace SandboxManager;

class SandboxApplyTest : public DuziveInstallLayoutFixture {};

TEST_F(SandboxApplyTest, ApplyMovesTheMasterAsideAndCopiesTheSandbox)
{
    TestClock::Scope clock; // both applies fall in one second
    const ApplyResult nothing = applyChangesToMaster();
    EXPECT_EQ(nothing.text, "❌ No sandbox to apply. Run **build duzive** first.");
    EXPECT_FALSE(nothing.applied);

    const QString master = masterPath();
    makeDir(master);
    ASSERT_FALSE(Utf8File::writeAtomically(master + "/main.txt", "old").has_value());
    const QString sandbox = inHome("DUZIVE/Data/_sandbox_build/DUZIVE/2026-01-01T00-00-00Z");
    makeDir(sandbox);
    ASSERT_FALSE(Utf8File::writeAtomically(sandbox + "/main.txt", "new").has_value());
    setActiveSandboxPath(sandbox);

    const ApplyResult applied = applyChangesToMaster();
    EXPECT_TRUE(applied.applied);
    const QString& text = applied.text;
    ASSERT_TRUE(text.startsWith("✅ **Applied sandbox changes to master**\n\nMaster: `" + master + "`\n"))
        << text.toStdString();
    EXPECT_EQ(Utf8File::read(master + "/main.txt"), std::optional<QString>("new"));
    const QStringList backups =
        QDir(QFileInfo(master).path()).entryList({QFileInfo(master).fileName() + ".pre-apply-*"}, QDir::Dirs);
    ASSERT_EQ(backups.size(), 1);
    EXPECT_EQ(Utf8File::read(QFileInfo(master).path() + "/" + backups.first() + "/main.txt"),
              std::optional<QString>("old"));
    // A second apply in the same second cannot move the master onto that backup.
    const ApplyResult again = applyChangesToMaster();
    EXPECT_TRUE(again.text.startsWith("❌ Apply to master failed: "));
    EXPECT_FALSE(again.applied);
    EXPECT_EQ(Utf8File::read(master + "/main.txt"), std::optional<QString>("new"));
}

TEST_F(SandboxApplyTest, ACopyThatFailsPutsTheMasterBack)
{
    TestClock::Scope clock;
    const QString master = masterPath();
    makeDir(master);
    ASSERT_FALSE(Utf8File::writeAtomically(master + "/main.txt", "old").has_value());
    const QString sandbox = inHome("DUZIVE/Data/_sandbox_build/DUZIVE/2026-01-01T00-00-00Z");
    makeDir(sandbox);
    ASSERT_FALSE(Utf8File::writeAtomically(sandbox + "/a.txt", "copied first").has_value());
    // A socket cannot be copied as a file: the copy stops there, half done.
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socketFd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = QFile::encodeName(sandbox + "/z.sock");
    ASSERT_LT(size_t(socketPath.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
    ASSERT_EQ(::bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ::close(socketFd);

    const ApplyResult failed = applyChangesToMaster(sandbox);
    EXPECT_TRUE(failed.text.startsWith("❌ Apply to master failed: "));
    EXPECT_FALSE(failed.applied);
    EXPECT_EQ(Utf8File::read(master + "/main.txt"), std::optional<QString>("old"));
    EXPECT_FALSE(QFileInfo::exists(master + "/a.txt"));
    EXPECT_TRUE(QDir(QFileInfo(master).path()).entryList({QFileInfo(master).fileName() + ".pre-apply-*"}).isEmpty());
}

TEST_F(SandboxApplyTest, PreparingCopiesTheMasterOncePerSecondAndKeepsOneReferenceCopy)
{
    TestClock::Scope clock;
    EXPECT_EQ(prepareDuziveSelfBuild().error(), QString("❌ DUZIVE master source not found at ") + masterPath());
    EXPECT_EQ(ensureMasterReferenceCopy().error(), QString("❌ DUZIVE master source not found at ") + masterPath());

    const QString master = masterPath();
    makeDir(master);
    ASSERT_FALSE(Utf8File::writeAtomically(master + "/main.txt", "v1").has_value());
    const tl::expected<QString, QString> first = prepareDuziveSelfBuild();
    ASSERT_TRUE(first) << first.error().toStdString();
    EXPECT_EQ(*first, sandboxBase() + "/2027-01-15T08-00-00Z");
    EXPECT_EQ(Utf8File::read(*first + "/main.txt"), std::optional<QString>("v1"));
    EXPECT_EQ(activeSandboxPath(), std::optional<QString>(*first));
    EXPECT_EQ(Utf8File::read(masterCopyPath() + "/main.txt"), std::optional<QString>("v1"));
    EXPECT_EQ(ensureMasterReferenceCopy().value_or(QString()), masterCopyPath());

    // The same second: the first sandbox stays, and stays active.
    const tl::expected<QString, QString> second = prepareDuziveSelfBuild();
    ASSERT_FALSE(second);
    EXPECT_TRUE(second.error().startsWith("❌ Sandbox copy failed: ")) << second.error().toStdString();
    EXPECT_EQ(activeSandboxPath(), std::optional<QString>(*first));

    // Later: a new sandbox of the changed master; the reference copy is never refreshed.
    ASSERT_FALSE(Utf8File::writeAtomically(master + "/main.txt", "v2").has_value());
    clock.clock().advance(std::chrono::seconds(1));
    const tl::expected<QString, QString> third = prepareDuziveSelfBuild();
    ASSERT_TRUE(third);
    EXPECT_EQ(Utf8File::read(*third + "/main.txt"), std::optional<QString>("v2"));
    EXPECT_EQ(Utf8File::read(masterCopyPath() + "/main.txt"), std::optional<QString>("v1"));
    EXPECT_EQ(activeSandboxPath(), std::optional<QString>(*third));
}
