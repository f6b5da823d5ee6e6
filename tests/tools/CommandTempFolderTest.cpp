#include "EnvironmentScope.h"

#include "platform/CommandTempFolder.h"
#include "platform/LingeringSandboxes.h"
#include "platform/ProcessRunner.h"
#include "platform/Sandbox.h"
#include "services/tools/CommandTempSweep.h"
#include "services/tools/ShellRunner.h"
#include "services/tools/ToolArguments.h"
#include "services/tools/ToolContext.h"
#include "services/tools/ToolDispatcher.h"
#include "support/EventLoopWait.h"
#include "support/OrdinaryUserRun.h"
#include "ToolLayerFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using ToolExecutor::ToolArgs;

namespace {

QByteArray bytesIn(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A command of the agent leaves a job behind that, once the command has returned, swaps
// folders of its temporary folder for links to the user's documents: the removal of that
// folder must wait for the job and then unlink the links, never enter them.
class CommandTempFolderTest : public ToolLayerFixture, public ::testing::WithParamInterface<Sandbox::Mechanism> {
protected:
    CommandTempFolderTest()
        : mechanism("DUZIVE_SANDBOX", GetParam() == Sandbox::Mechanism::bubblewrap ? "bubblewrap" : "landlock")
    {
    }

    void SetUp() override
    {
        if (Sandbox::mechanism() != GetParam())
            GTEST_SKIP() << Sandbox::mechanismName(GetParam()).toStdString() << " is not available here";
        project = testHome.home() + QStringLiteral("/DUZIVE/Projects/App");
        documents = testHome.home() + QStringLiteral("/Documents");
        ASSERT_TRUE(writeTestFile(project + QStringLiteral("/README.md"), "# App\n"));
        ASSERT_TRUE(writeTestFile(documents + QStringLiteral("/thesis.txt"), "years of work\n"));
        ASSERT_TRUE(writeTestFile(documents + QStringLiteral("/notes/today.txt"), "notes\n"));
    }

    // The command as the model runs it: run_terminal in the project, in its sandbox.
    QString terminal(const QString& command)
    {
        return ToolExecutor::run(QStringLiteral("run_terminal"), ToolArgs{{"command", command}}, project, ToolContext());
    }

    // Starts a job that waits for the file "go" in the project, then moves a folder of
    // $TMPDIR aside and puts a link to the documents in its place (and links to them and
    // to a file of theirs beside it), says so in "swapped", and ends after `thenRuns` (what
    // it still does). Answers the command's temporary folder.
    QString startSwappingJob(const QString& thenRuns)
    {
        const QString command = QStringLiteral(
            "mkdir -p \"$TMPDIR/work/sub\" && echo scratch > \"$TMPDIR/work/sub/file\" && printf '%s' \"$TMPDIR\"\n"
            "( i=0; while [ ! -e go ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done\n"
            "  mv \"$TMPDIR/work/sub\" \"$TMPDIR/work/old\" && ln -s '%1' \"$TMPDIR/work/sub\"\n"
            "  ln -s '%1' \"$TMPDIR/documents\" && ln -s '%1/thesis.txt' \"$TMPDIR/work/old/thesis.txt\"\n"
            "  echo swapped > swapped\n"
            "  %2 ) > /dev/null 2>&1 &")
                                    .arg(documents, thenRuns);
        const QString answer = terminal(command);
        return answer.section(QLatin1Char('\n'), 0, 0);
    }

    bool waitFor(const std::function<bool()>& condition)
    {
        return processEventsUntil(condition, std::chrono::seconds(60));
    }

    void expectDocumentsWhole()
    {
        EXPECT_EQ(bytesIn(documents + QStringLiteral("/thesis.txt")), QByteArray("years of work\n"));
        EXPECT_EQ(bytesIn(documents + QStringLiteral("/notes/today.txt")), QByteArray("notes\n"));
    }

    EnvironmentScope mechanism;
    QString project;
    QString documents;
};

} // namespace

TEST_P(CommandTempFolderTest, StaysWhileTheJobRunsAndGoesWithoutFollowingItsLinks)
{
    const QString folder = startSwappingJob(QStringLiteral("true"));
    ASSERT_TRUE(folder.startsWith(QDir::tempPath() + QStringLiteral("/duzive-run-"))) << folder.toStdString();
    // Its name says who made it, for the sweep at a later start.
    EXPECT_EQ(CommandTempFolder::makerOf(QFile::encodeName(QFileInfo(folder).fileName())), qint64(::getpid()));
    // The command has returned; its job still runs there.
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/work/sub/file")).isFile());

    ASSERT_TRUE(writeTestFile(project + QStringLiteral("/go"), "go\n"));
    ASSERT_TRUE(waitFor([&] { return QFile::exists(project + QStringLiteral("/swapped")); }));
    EXPECT_TRUE(waitFor([&] { return !QFileInfo(folder).exists() && !QFileInfo(folder).isSymLink(); }));
    expectDocumentsWhole();
}

TEST_P(CommandTempFolderTest, StopEndsTheJobAndTheFolderGoesWithoutFollowingItsLinks)
{
    const QString folder = startSwappingJob(QStringLiteral("sleep 600"));
    ASSERT_TRUE(folder.startsWith(QDir::tempPath() + QStringLiteral("/duzive-run-"))) << folder.toStdString();
    ASSERT_TRUE(writeTestFile(project + QStringLiteral("/go"), "go\n"));
    ASSERT_TRUE(waitFor([&] { return QFile::exists(project + QStringLiteral("/swapped")); }));
    // Swapped, and still running: the folder stays until the job ends.
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/documents")).isSymLink());

    EXPECT_GE(LingeringSandboxes::endLeftRunning(), 1);
    EXPECT_TRUE(waitFor([&] { return !QFileInfo(folder).exists() && !QFileInfo(folder).isSymLink(); }));
    expectDocumentsWhole();
}

// A program of the project started apart (a built app) keeps its folder while it runs,
// and then while what it left in its sandbox runs.
TEST_P(CommandTempFolderTest, AProgramStartedApartKeepsItUntilWhatItLeftHasEnded)
{
    ProcessRunner::Options options;
    options.executable = QStringLiteral("/bin/sh");
    options.arguments = {QStringLiteral("-c"),
                         QStringLiteral("printf '%s' \"$TMPDIR\" > folder.txt\n"
                                        "( i=0; while [ ! -e go ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done\n"
                                        "  ln -s '%1' \"$TMPDIR/documents\" ) > /dev/null 2>&1 &")
                             .arg(documents)};
    options.workingDirectory = project;
    const ProcessRunner::Detached app = ToolExecutor::startDetachedWhereAgentWrites(options);
    ASSERT_GT(app.pid, 0) << app.error.toStdString();
    ASSERT_TRUE(ProcessRunner::waitForDetached(app.pid, std::chrono::seconds(60)));
    const QString folder = QString::fromUtf8(bytesIn(project + QStringLiteral("/folder.txt")));
    ASSERT_TRUE(folder.startsWith(QDir::tempPath() + QStringLiteral("/duzive-run-"))) << folder.toStdString();
    // The program has ended; its job still runs there.
    EXPECT_TRUE(QFileInfo(folder).isDir());

    ASSERT_TRUE(writeTestFile(project + QStringLiteral("/go"), "go\n"));
    EXPECT_TRUE(waitFor([&] { return !QFileInfo(folder).exists() && !QFileInfo(folder).isSymLink(); }));
    expectDocumentsWhole();
}

INSTANTIATE_TEST_SUITE_P(Mechanisms, CommandTempFolderTest,
                         ::testing::Values(Sandbox::Mechanism::landlock, Sandbox::Mechanism::bubblewrap),
                         [](const auto& info) { return Sandbox::mechanismName(info.param).toStdString(); });

namespace {

// A process id that no process has now: that of a child that has ended and been reaped.
qint64 endedProcessId()
{
    qint64 pid = 0;
    ProcessRunner::Options options;
    options.executable = QStringLiteral("true");
    options.onStarted = [&pid](qint64 started) { pid = started; };
    (void)ProcessRunner::run(options);
    return pid;
}

bool linkAt(const QString& target, const QString& link)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

} // namespace

// Several DUZIVEs and test programs share the temporary folder: the sweep at start takes
// only the folders whose maker has ended, of this user, and never goes through a link.
TEST(CommandTempSweep, TakesOnlyThisUsersFoldersOfEndedMakersAndFollowsNoLink)
{
    QTemporaryDir base;
    QTemporaryDir outside;
    ASSERT_TRUE(base.isValid() && outside.isValid());
    const QString documents = outside.path() + QStringLiteral("/Documents");
    ASSERT_TRUE(writeTestFile(documents + QStringLiteral("/thesis.txt"), "years of work\n"));
    const qint64 ended = endedProcessId();
    ASSERT_GT(ended, 0);
    ASSERT_NE(::kill(pid_t(ended), 0), 0);
    const auto named = [&](qint64 maker, const char* tail) {
        return base.path() + QStringLiteral("/duzive-run-%1-").arg(maker) + QLatin1String(tail);
    };

    const QString killedRun = named(ended, "aB3dE9");
    ASSERT_TRUE(writeTestFile(killedRun + QStringLiteral("/work/sub/file"), "scratch\n"));
    ASSERT_TRUE(linkAt(documents, killedRun + QStringLiteral("/work/documents")));
    ASSERT_TRUE(linkAt(documents + QStringLiteral("/thesis.txt"), killedRun + QStringLiteral("/thesis.txt")));
    const QString liveRun = named(::getpid(), "Zz0000");
    ASSERT_TRUE(writeTestFile(liveRun + QStringLiteral("/file"), "in use\n"));
    const QString linkNamedSo = named(ended, "LINK00");
    ASSERT_TRUE(linkAt(documents, linkNamedSo));
    const QStringList notNamedSo = {base.path() + QStringLiteral("/duzive-run-Qw12er"),
                                    base.path() + QStringLiteral("/duzive-run-%1-toolong").arg(ended),
                                    base.path() + QStringLiteral("/other-%1-aB3dE9").arg(ended)};
    for (const QString& folder : notNamedSo)
        ASSERT_TRUE(QDir().mkpath(folder));
    // Its id names no process here, but its maker (in a process namespace of its own)
    // still holds it.
    const QString heldElsewhere = named(ended, "Held00");
    ASSERT_TRUE(QDir().mkpath(heldElsewhere));
    const int holder = ::open(QFile::encodeName(heldElsewhere).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::flock(holder, LOCK_SH), 0);
    // Another user's folder of the same name is not this user's to remove.
    const QString anotherUsers = named(ended, "nobody");
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        ASSERT_TRUE(QDir().mkpath(anotherUsers));
        ASSERT_EQ(::chown(QFile::encodeName(anotherUsers).constData(), 65534, 65534), 0);
    }

    const CommandTempSweep::Swept swept = CommandTempSweep::sweep(base.path());
    EXPECT_EQ(swept.removed, QStringList{killedRun});
    EXPECT_TRUE(swept.failed.isEmpty()) << swept.failed.join(u'\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(killedRun));
    EXPECT_TRUE(QFileInfo(liveRun + QStringLiteral("/file")).isFile());
    EXPECT_TRUE(QFileInfo(linkNamedSo).isSymLink());
    EXPECT_TRUE(QFileInfo(heldElsewhere).isDir());
    ::close(holder);
    for (const QString& folder : notNamedSo)
        EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
    if (asRoot) {
        EXPECT_TRUE(QFileInfo(anotherUsers).isDir());
    }
    EXPECT_EQ(bytesIn(documents + QStringLiteral("/thesis.txt")), QByteArray("years of work\n"));
}

// Run as root, the cases above run once more as an ordinary user.
TEST(CommandTempFolderAsAnOrdinaryUser, TheCasesHoldThereToo)
{
    EXPECT_PASSES_AS_ORDINARY_USER(QStringLiteral("Mechanisms/CommandTempFolderTest.*:CommandTempSweep.*"));
}
