/*
 * Tests the shutdown manager against real child processes, started through bash on a worker pool,
 * and against the lines it writes to the log. Shutdown steps run in order and once, while separate
 * calls end tracked processes, direct children and leftover helpers. The log is shared by the
 * whole test process, so most checks tell their lines apart by a process id or a unique reason.
 */
#include "app/DuziveProcessManager.h"
#include "support/TestHome.h"

#include "platform/ProcessRunner.h"
#include "platform/ProcessTable.h"
#include "platform/UserDefaults.h"
#include "platform/WorkPool.h"
#include "services/foundation/StudioLog.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFuture>
#include <QThread>

#include <csignal>
#include <memory>

namespace {

// Counts exact matches of the whole message, so a changed word in the log text makes the count 0.
int logCount(const QString& message)
{
    int count = 0;
    for (const StudioLogEntry& entry : StudioLog::entries())
        count += entry.message == message ? 1 : 0;
    return count;
}

// A manager whose steps record their names; a step may call back into the manager.
struct RecordingManager {
    // The steps write here through the captured this pointer, so the struct has to stay where it
    // was built.
    QStringList ran;
    DuziveProcessManager manager{{
        {QStringLiteral("first"), [this](DuziveProcessManager& m) {
             ran << QStringLiteral("first");
             m.shutdownAll(QStringLiteral("from inside a step"));
         }},
        {QStringLiteral("last"), [this](DuziveProcessManager&) { ran << QStringLiteral("last"); }},
    }};
};

// A real child started through the process runner on the pool. Its script prints the
// process id it wants watched as its first line; the fixture waits for that line.
class ShutdownChild {
public:
    // Blocks until the script has printed its id, for at most 10 seconds. After a timeout the id
    // is still 0, which tests can check before relying on it.
    explicit ShutdownChild(const QString& script)
    {
        // The worker gets its own share of the counter and so never reaches into this object.
        auto pid = m_pid;
        m_run = WorkPool::run([script, pid] {
            ProcessRunner::Options options;
            options.executable = QStringLiteral("bash");
            options.arguments = {QStringLiteral("-c"), script};
            options.killGrace = std::chrono::milliseconds(200);
            options.onOutput = [pid](ProcessRunner::Stream, const QString& piece) {
                // Only the first usable number is kept. Text that does not parse gives 0, which
                // leaves the slot open for the next piece of output.
                if (pid->load() == 0)
                    pid->store(piece.section(QLatin1Char('\n'), 0, 0).trimmed().toLongLong());
            };
            return ProcessRunner::run(options);
        });
        const QDeadlineTimer deadline(10000);
        while (m_pid->load() == 0 && !deadline.hasExpired())
            QThread::msleep(10);
    }
    // The kill has to come before the wait: a script that ignores SIGTERM and loops for ever would
    // otherwise keep the destructor from returning.
    ~ShutdownChild()
    {
        // Whatever a test left running goes with it.
        if (ProcessTable::isRunning(pid()))
            ::kill(static_cast<pid_t>(pid()), SIGKILL);
        m_run.waitForFinished();
    }
    qint64 pid() const { return m_pid->load(); }
    // Waits without a time limit, so call it only when the script ends by itself or has been
    // killed.
    ProcessRunner::Result result()
    {
        m_run.waitForFinished();
        return m_run.result();
    }

private:
    std::shared_ptr<std::atomic<qint64>> m_pid = std::make_shared<std::atomic<qint64>>(0);
    QFuture<ProcessRunner::Result> m_run;
};

// Looks at the process before the deadline, so one that ended during the last pause still counts
// as ended in time.
bool endsWithin(qint64 pid, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (ProcessTable::isRunning(pid)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

} // namespace

TEST(DuziveProcessManagerTest, ShutdownRunsItsStepsInOrderOnlyOnce)
{
    RecordingManager recording;
    // The random part keeps lines logged by other tests from being counted here.
    const QString reason = QStringLiteral("Installer gate %1").arg(QUuid::createUuid().toString());

    recording.manager.shutdownAll(reason);
    recording.manager.shutdownAll(QStringLiteral("again"));

    // The first step calls shutdownAll again from inside. That nested call must neither restart
    // the list nor run "last" early, so each name appears once.
    EXPECT_EQ(recording.ran, (QStringList{"first", "last"}));
    EXPECT_TRUE(recording.manager.shutdownCompleted());
    EXPECT_EQ(logCount(QStringLiteral("ProcessManager: shutdownAll (%1)").arg(reason)), 1);
    EXPECT_EQ(logCount(QStringLiteral("ProcessManager: shutdownAll (again)")), 0);
}

TEST(DuziveProcessManagerTest, RegisteredChildrenGetSigtermAndTheStubbornOnesSigkill)
{
    DuziveProcessManager manager({});
    manager.setKillGrace(std::chrono::milliseconds(300));
    // The exec keeps the shell's process id, so the printed id is that of the sleep, which ends on
    // SIGTERM.
    ShutdownChild polite(QStringLiteral("echo $$; exec sleep 30"));
    // The empty trap makes the shell ignore SIGTERM, so only SIGKILL, sent once the 300 ms grace
    // is over, can end it.
    ShutdownChild stubborn(QStringLiteral("trap '' TERM; echo $$; while :; do sleep 0.05; done"));
    ShutdownChild gone(QStringLiteral("echo $$"));
    // Waiting for the result ensures that this process has ended before it is tracked, which is
    // the case the missing SIGTERM line below depends on.
    ASSERT_EQ(gone.result().ending, ProcessRunner::Ending::Exited);

    manager.track(polite.pid(), QStringLiteral("companion bridge"));
    manager.track(stubborn.pid(), QStringLiteral("interactive shell"));
    manager.track(gone.pid(), QStringLiteral("windows run"));
    manager.track(0, QStringLiteral("never started"));
    manager.track(stubborn.pid(), QStringLiteral("interactive shell")); // the same id replaces
    // Five calls leave three entries: id 0 is not taken, and the repeated id replaces its earlier
    // entry.
    EXPECT_EQ(manager.tracked().size(), 3);

    manager.terminateTrackedProcesses();

    const QString politeId = QString::number(polite.pid());
    const QString stubbornId = QString::number(stubborn.pid());
    EXPECT_EQ(logCount("ProcessManager: SIGTERM companion bridge pid " + politeId), 1);
    EXPECT_EQ(logCount("ProcessManager: SIGTERM interactive shell pid " + stubbornId), 1);
    EXPECT_EQ(logCount("ProcessManager: SIGKILL interactive shell pid " + stubbornId), 1);
    EXPECT_EQ(logCount("ProcessManager: SIGKILL companion bridge pid " + politeId), 0);
    EXPECT_EQ(logCount("ProcessManager: SIGTERM windows run pid " + QString::number(gone.pid())), 0);
    EXPECT_TRUE(endsWithin(polite.pid(), 5000));
    EXPECT_TRUE(endsWithin(stubborn.pid(), 5000));
    // For a process ended by a signal, the runner reports the signal's number as the exit code.
    EXPECT_EQ(stubborn.result().exitCode, SIGKILL);
    EXPECT_TRUE(manager.tracked().isEmpty());
}

TEST(DuziveProcessManagerTest, UnregisteredDirectChildrenAreEndedToo)
{
    DuziveProcessManager manager({});
    manager.setKillGrace(std::chrono::milliseconds(300));
    ShutdownChild child(QStringLiteral("trap '' TERM; echo $$; while :; do sleep 0.05; done"));
    // Nothing was tracked, so the manager can find this process only as a direct child of the
    // application.
    ASSERT_TRUE(ProcessTable::childPids(QCoreApplication::applicationPid()).contains(child.pid()));

    manager.terminateChildTree();

    // This message carries no process id, so an equal line from another test may be in the log
    // too; hence at least one rather than exactly one.
    EXPECT_GE(logCount(QStringLiteral("ProcessManager: terminating 1 child process(es) of DUZIVE")), 1);
    EXPECT_TRUE(endsWithin(child.pid(), 5000));
}

TEST(DuziveProcessManagerTest, LeftoversAreKilledOnlyWhileTheyDescendFromTheApplication)
{
    DuziveProcessManager manager({});
    // A helper two generations down, its name in another letter case, and one that has
    // left the application's tree (its parent ended, so the system adopted it).
    // The scripts spell the name through a variable: their own shells must not match.
    ShutdownChild inTree(QStringLiteral("n=Xcode; exec -a ${n}Build sleep 30 & echo $!; wait"));
    // The inner subshell exits at once and leaves its helper without a parent in this tree. The
    // different sleep time, 31 instead of 30, lets pgrep pick out this helper, and the leading ^
    // keeps it from matching the script's own command line.
    ShutdownChild adopted(
        QStringLiteral("n=xcode; (exec -a ${n}build sleep 31 &) ; sleep 0.2; echo $(pgrep -n -f \"^${n}build 31\")"));
    ASSERT_EQ(adopted.result().ending, ProcessRunner::Ending::Exited);
    ASSERT_GT(adopted.pid(), 0);
    ASSERT_TRUE(ProcessTable::isRunning(adopted.pid()));
    // The id can be printed before the helper has taken its new name, and a search by name at that
    // moment would miss it.
    const QDeadlineTimer named(5000);
    while (!ProcessTable::commandLine(inTree.pid()).startsWith(QLatin1String("XcodeBuild")) && !named.hasExpired())
        QThread::msleep(10);

    manager.forceKillOrphanedDuziveProcesses();

    // The log uses the lower-case name although the process was started with capitals, so the
    // match ignores letter case.
    EXPECT_EQ(logCount("ProcessManager: force kill orphan xcodebuild pid " + QString::number(inTree.pid())), 1);
    EXPECT_TRUE(endsWithin(inTree.pid(), 5000));
    // Having the right name is not enough: outside the application's tree the helper must survive.
    // The fixture's destructor ends it afterwards.
    EXPECT_TRUE(ProcessTable::isRunning(adopted.pid()));
    EXPECT_EQ(logCount("ProcessManager: force kill orphan xcodebuild pid " + QString::number(adopted.pid())), 0);
}

TEST(DuziveProcessManagerTest, StandardStepsRunWithNothingStartedAndFlushTheDefaults)
{
    // Set up before the manager and the defaults are used, because the test later reads the
    // defaults file from this home.
    TestHome home;
    DuziveProcessManager manager(DuziveProcessManager::standardSteps());
    manager.setKillGrace(std::chrono::milliseconds(0));
    UserDefaults::standard().setString(QStringLiteral("shutdown.marker"), QStringLiteral("kept"));

    manager.shutdownAll(QStringLiteral("applicationWillTerminate"));

    EXPECT_TRUE(manager.shutdownCompleted());
    // Reads the file itself rather than asking the defaults object, which could answer from memory
    // without anything having been written.
    QFile file(home.defaultsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("shutdown.marker"));
}
