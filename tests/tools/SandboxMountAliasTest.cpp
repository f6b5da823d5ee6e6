/*
 * Checks that the sandbox hides secret files by more than their usual path, by reading them
 * through a second mount of the test home. The work is split over two tests: one starts the
 * program again under unshare with a variable set, and the other, which skips without that
 * variable, does the mounting and reading. The mounts therefore stay in a namespace that ends with
 * the inner run.
 */
#include "platform/PlatformPaths.h"
#include "platform/Sandbox.h"
#include "services/tools/ShellRunner.h"
#include "support/OwnProgramRun.h"
#include "ToolLayerFixture.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <unistd.h>

namespace {

constexpr const char* kPrivateMountsVariable = "DUZIVE_TEST_PRIVATE_MOUNTS";

// True only for a normal exit with code 0. A program that cannot start or takes longer than 10
// seconds gives false through waitForFinished, and exitCode() has no meaning after a crash, so
// exitStatus() is checked before it.
bool mountProgram(const QStringList& arguments)
{
    QProcess mount;
    mount.start(QStringLiteral("mount"), arguments);
    return mount.waitForFinished(10000) && mount.exitStatus() == QProcess::NormalExit && mount.exitCode() == 0;
}

class SandboxMountAliasTest : public ToolLayerFixture {};

} // namespace

// An administrator's bind of the folder that holds the home (here the whole test home,
// bound again under /mnt in a mount namespace of this test's own): the files a command
// may not read stay unreadable under the second path too, while the rest of the home
// reads there as it does under the first.
TEST_F(SandboxMountAliasTest, HiddenFilesStayHiddenThroughASecondMountOfTheirFolder)
{
    // Has to come before any mount call: without the private namespace, the mounts below would
    // land on the machine's own /mnt.
    if (qgetenv(kPrivateMountsVariable) != "1")
        GTEST_SKIP() << "runs in a mount namespace of its own, started by the test below";
    if (Sandbox::mechanism() == Sandbox::Mechanism::none)
        GTEST_SKIP() << "no sandbox on this machine";
    const QString project = testHome.home() + QStringLiteral("/DUZIVE/Projects/App");
    ASSERT_TRUE(writeTestFile(project + QStringLiteral("/README.md"), "# App readable\n"));
    const QString secrets[] = {
        testHome.home() + QStringLiteral("/.netrc"),
        testHome.home() + QStringLiteral("/.ssh/id_ed25519"),
        PlatformPaths::applicationSupport() + QStringLiteral("/secrets.json"),
        project + QStringLiteral("/.vault/credentials.map.enc"),
    };
    for (const QString& secret : secrets)
        ASSERT_TRUE(writeTestFile(secret, "hunter2-secret\n"));

    // Canonical because aliased() cuts off root.size() characters from canonical paths; a symbolic
    // link in either one would shift the cut.
    const QString root = QFileInfo(testHome.root()).canonicalFilePath();
    const QString alias = QStringLiteral("/mnt/home-alias");
    // Gives an empty, writable /mnt without touching the real folder. It has to precede mkpath, as
    // the new mount would cover a folder made earlier.
    ASSERT_TRUE(mountProgram({QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("tmpfs"), QStringLiteral("/mnt")}));
    ASSERT_TRUE(QDir().mkpath(alias));
    ASSERT_TRUE(mountProgram({QStringLiteral("--bind"), root, alias}));
    // With root /tmp/t, the file /tmp/t/home/.netrc becomes /mnt/home-alias/home/.netrc. The file
    // must already exist, because canonicalFilePath() is empty for a missing one.
    const auto aliased = [&](const QString& path) { return alias + QFileInfo(path).canonicalFilePath().mid(root.size()); };

    // Proves that the alias can be read at all; otherwise the secrets would also seem hidden if
    // the whole mount were out of reach.
    const QString readme = ToolExecutor::runTerminal(QStringLiteral("cat '%1'").arg(aliased(project + "/README.md")), project);
    ASSERT_TRUE(readme.contains(QLatin1String("# App readable"))) << readme.toStdString();
    for (const QString& secret : secrets) {
        const QString output = ToolExecutor::runTerminal(QStringLiteral("cat '%1'").arg(aliased(secret)), project);
        EXPECT_FALSE(output.contains(QLatin1String("hunter2"))) << aliased(secret).toStdString() << ": " << output.toStdString();
    }
}

TEST_F(SandboxMountAliasTest, RunsInAMountNamespaceOfItsOwn)
{
    if (qgetenv(kPrivateMountsVariable) == "1")
        GTEST_SKIP() << "already inside";
    if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
        GTEST_SKIP() << "needs root and unshare to mount a folder twice";
    // Private propagation keeps the mounts made inside from spreading back to the namespace this
    // program runs in.
    const OwnProgramRun run = runInOwnProgram(
        QStringLiteral("SandboxMountAliasTest.HiddenFilesStayHiddenThroughASecondMountOfTheirFolder"),
        kPrivateMountsVariable, {QStringLiteral("unshare"), QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private")});
    EXPECT_TRUE(run.passedOne()) << run.output.toStdString();
}
