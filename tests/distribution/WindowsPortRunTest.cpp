/*
 * Starts and stops WindowsPortRun against a scripted dotnet, so real child processes run without
 * an SDK. The fixture generates a port, replaces the application's child registry with a recording
 * one and passes the script a file through the environment; the script writes its process group
 * there, which tells the test that it is up. Run, stop and exit are then followed in three places:
 * the returned texts, the live entries and the processes that are still alive.
 */
#include "WindowsPortFixture.h"

#include "platform/ChildProcessRegistry.h"
#include "services/distribution/WindowsPortGenerator.h"
#include "services/distribution/WindowsPortRun.h"
#include "support/SandboxWritable.h"
#include "support/EventLoopWait.h"
#include "support/ProcessGroupProbe.h"

#include <QThread>

#include <unistd.h>

namespace {

// The children registered with the application's registry.
class RecordingRegistry : public ChildProcessRegistry {
public:
    void track(qint64 pid, const QString& label, bool forceKillOnQuit) override
    {
        // The same lock guards both lists, so the run may report from another thread while the
        // test reads.
        const std::lock_guard guard(m_lock);
        m_tracked.append({pid, label, forceKillOnQuit});
    }
    void untrack(qint64 pid) override
    {
        const std::lock_guard guard(m_lock);
        m_untracked.append(pid);
    }
    struct Entry {
        qint64 pid;
        QString label;
        bool forceKill;
    };
    // Returns a copy made under the lock, so the caller can look through it while further children
    // are added.
    QList<Entry> tracked() const
    {
        const std::lock_guard guard(m_lock);
        return m_tracked;
    }
    QList<qint64> untracked() const
    {
        const std::lock_guard guard(m_lock);
        return m_untracked;
    }

private:
    mutable std::mutex m_lock;
    QList<Entry> m_tracked;
    QList<qint64> m_untracked;
};

// "dotnet run" as the tests script it: it writes its process group and starts a child that
// sleeps, unless told to end at once.
const QByteArray kRunningSdk = R"SH(if [ -n "${DOTNET_QUIET:-}" ]; then exit 0; fi
ps -o pgid= $$ | tr -d ' ' > "$RUN_GROUP_FILE"
echo "app running"
sleep 300 &
wait)SH";

// Each test starts with a generated port, no group file and no live entries. The script finds the
// group file only through RUN_GROUP_FILE, so the variable must be set before a run starts.
class WindowsPortRunTest : public WindowsPortFixture {
protected:
    void SetUp() override
    {
        WindowsPortFixture::SetUp();
        project = makeProject("Notes");
        ASSERT_TRUE(WindowsPortGenerator::generatePort(project).ok);
        // The stand-in runs in the sandbox, as the port's script does.
        groupFile = sandboxWritableFile(QStringLiteral("windows-run-group"));
        // A file left by an earlier test would make runGroup return an old group before the new
        // script has written its own.
        QFile::remove(groupFile);
        qputenv("RUN_GROUP_FILE", groupFile.toUtf8());
        // The tests wait for an exact number of entries, so those from generating the port must
        // not be counted.
        live.clear();
    }
    void TearDown() override
    {
        // The end entries of the runs the test left behind are not the next test's.
        QCoreApplication::processEvents();
        // The environment belongs to the whole test process; a DOTNET_QUIET left set would make
        // the next test's script exit at once.
        qunsetenv("RUN_GROUP_FILE");
        qunsetenv("DOTNET_QUIET");
        WindowsPortFixture::TearDown();
    }

    // Polls until the file holds a positive number, as a missing or empty file reads as 0. Returns
    // 0 when the wait runs out, so callers have to check the result.
    qint64 runGroup() const
    {
        qint64 group = 0;
        processEventsUntil([&] {
            group = readText(groupFile).trimmed().toLongLong();
            return group > 0;
        });
        return group;
    }

    QString project;
    QString groupFile;
    // Must stay above registryScope: members are initialised in this order and destroyed in
    // reverse, so the scope ends while the registry still exists.
    std::shared_ptr<RecordingRegistry> registry = std::make_shared<RecordingRegistry>();
    ScopedService<ChildProcessRegistry> registryScope{registry};
};

TEST_F(WindowsPortRunTest, OneRunAtATimeStopEndsItsWholeGroup)
{
    // Declared before the run and so destroyed after it, which keeps the scripted command in place
    // as long as the run may need it.
    const ScriptedCommands commands(testHome.path("bin"), {"dotnet"});
    commands.add("dotnet", kRunningSdk);
    WindowsPortRun run;

    // The start is given a folder inside the port, yet the live entry below names the port's root:
    // the path is resolved first.
    EXPECT_EQ(run.start(project + "/Windows/src").text, "▶ Windows run started. Live logs are in Duzive activity feed.");
    EXPECT_TRUE(run.isActive());
    ASSERT_GT(runGroup(), 0); // the stand-in runs
    EXPECT_EQ(run.start(project).text, "⚠️ Windows run is already active. Press Stop first.");
    ASSERT_EQ(registry->tracked().size(), 1);
    const qint64 leader = registry->tracked().first().pid;
    EXPECT_EQ(::getpgid(pid_t(leader)), leader); // the child leads its own group
    EXPECT_EQ(registry->tracked().first().label, "windows run");
    EXPECT_TRUE(registry->tracked().first().forceKill);
    // Children inherit the environment, so this variable finds the script's descendants even if
    // they have left its process group.
    const QByteArray marker = "RUN_GROUP_FILE=" + groupFile.toUtf8();
    EXPECT_TRUE(processWithEnvironmentLives(marker));

    // The run counts as inactive as soon as stop returns, while the entry about the exit comes
    // later through the event loop. Hence the wait for three entries: started, stopped, exited.
    EXPECT_EQ(run.stop(), "⏹️ Windows run stopped.");
    EXPECT_FALSE(run.isActive());
    ASSERT_TRUE(processEventsUntil([&] { return live.entries().size() == 3; }, std::chrono::seconds(20)));
    EXPECT_EQ(live.entries()[0], (LiveEntry{"Windows Run", "▶ Run started", "Use Stop to terminate.\n" + project + "/Windows"}));
    EXPECT_EQ(live.entries()[1], (LiveEntry{"Windows Run", "⏹️ Run stopped", "Process terminated from Duzive."}));
    EXPECT_EQ(live.entries()[2].detail, "❌ Run exited with 15");
    EXPECT_TRUE(live.entries()[2].body.contains("app running"));
    // The stand-in and the child it started, wherever their sandbox put them, are gone.
    EXPECT_TRUE(processEventsUntil([&] { return !processGroupHasLiveMember(leader) && !processWithEnvironmentLives(marker); }));
    // Reaped, it leaves the registry: the quit must not signal whatever gets its id next.
    EXPECT_EQ(registry->untracked(), QList<qint64>{leader});

    // Ended: a new run starts.
    live.clear();
    EXPECT_TRUE(run.start(project).text.startsWith("▶"));
    EXPECT_EQ(run.stop(), "⏹️ Windows run stopped.");
    // Waits for the second run's entries as well, so that its end is reported within this test.
    ASSERT_TRUE(processEventsUntil([&] { return live.entries().size() == 3; }, std::chrono::seconds(20)));
}

TEST_F(WindowsPortRunTest, ARunThatEndsByItselfReportsItsEnd)
{
    const ScriptedCommands commands(testHome.path("bin"), {"dotnet"});
    commands.add("dotnet", kRunningSdk);
    // With this set the script exits before it writes the group file or any output, so runGroup
    // would be of no use here.
    qputenv("DOTNET_QUIET", "1");
    WindowsPortRun run;

    EXPECT_TRUE(run.start(project).text.startsWith("▶"));
    // Nobody calls stop, so there are two entries and not three.
    ASSERT_TRUE(processEventsUntil([&] { return live.entries().size() == 2; }));
    EXPECT_EQ(live.entries()[0].detail, "▶ Run started");
    EXPECT_EQ(live.entries()[1], (LiveEntry{"Windows Run", "✅ Run finished", "No output captured."}));
    EXPECT_FALSE(run.isActive());
    live.clear();
    EXPECT_EQ(run.stop(), "ℹ️ No active Windows run process.");
    EXPECT_TRUE(run.start(project).text.startsWith("▶")); // the ended run does not block the next
    ASSERT_TRUE(processEventsUntil([&] { return live.entries().size() == 2; }));
}

TEST_F(WindowsPortRunTest, RefusalsWithoutDotnetOrPort)
{
    // An optional, so that the hiding of dotnet can be ended in the middle of the test. No script
    // is added for the name, which leaves the command missing.
    std::optional<ScriptedCommands> noDotnet;
    noDotnet.emplace(testHome.path("bin"), QStringList{"dotnet"});
    WindowsPortRun run;
    const QString missing = "❌ dotnet SDK missing. Install from https://dotnet.microsoft.com/download";
    EXPECT_EQ(run.start(project).text, missing);
    // Both the SDK and the port are missing here, and the answer names the port.
    EXPECT_EQ(run.start(projects + "/Nowhere").text, "❌ Windows project not found. Run deploy_windows_port first.");
    noDotnet.reset();
    EXPECT_EQ(run.stop(), "ℹ️ No active Windows run process.");
    EXPECT_FALSE(run.isActive());
    EXPECT_TRUE(registry->tracked().isEmpty());
    ASSERT_TRUE(processEventsUntil([&] { return live.entries().size() == 3; }));
    EXPECT_EQ(live.entries()[0], (LiveEntry{"Windows Run", "❌ dotnet not found", missing}));
    EXPECT_EQ(live.entries()[2].detail, "❌ Missing scaffold");
    // That nothing is posted can only be seen by giving a late entry some time to arrive and then
    // handling the events.
    QThread::msleep(50);
    QCoreApplication::processEvents();
    EXPECT_EQ(live.entries().size(), 3); // Stop with nothing running posts nothing
}

} // namespace
