#include "app/DuziveProcessManager.h"
#include "app/DuziveQuitCoordinator.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHome.h"

#include "platform/ProcessRunner.h"
#include "platform/UserDefaults.h"
#include "platform/WorkPool.h"
#include "services/foundation/StudioLog.h"

#include <QFile>
#include <QFuture>

namespace {

int logCount(const QString& message)
{
    int count = 0;
    for (const StudioLogEntry& entry : StudioLog::entries())
        count += entry.message == message ? 1 : 0;
    return count;
}

// A manager whose steps record their names; a step may call back into the manager.
struct RecordingManager {
    QStringList ran;
    DuziveProcessManager manager{{
        {QStringLiteral("first"), [this](DuziveProcessManager& m) {
             ran << QStringLiteral("first");
             m.shutdownAll(QStringLiteral("from inside a step"));
         }},
        {QStringLiteral("children"), [this](DuziveProcessManager& m) {
             ran << QStringLiteral("children");
             m.terminateTrackedProcesses();
         }},
        {QStringLiteral("last"), [this](DuziveProcessManager&) { ran << QStringLiteral("last"); }},
    }};
};

} // namespace

TEST(DuziveProcessManagerTest, ShutdownRunsItsStepsInOrderOnlyOnce)
{
    RecordingManager recording;
    const QString reason = QStringLiteral("Installer gate %1").arg(QUuid::createUuid().toString());

    recording.manager.shutdownAll(reason);
    recording.manager.shutdownAll(QStringLiteral("again"));

    EXPECT_EQ(recording.ran, (QStringList{"first", "children", "last"}));
    EXPECT_TRUE(recording.manager.shutdownCompleted());
    EXPECT_EQ(logCount(QStringLiteral("ProcessManager: shutdownAll (%1)").arg(reason)), 1);
}

TEST(DuziveProcessManagerTest, ShutdownStopsTheRegisteredChildrenOnly)
{
    RecordingManager recording;
    CancelToken tracked;
    CancelToken untracked;
    CancelToken ended;
    // A real child that would outlive the test if the shutdown missed it.
    QFuture<ProcessRunner::Result> child = WorkPool::run([tracked] {
        ProcessRunner::Options options;
        options.executable = QStringLiteral("sleep");
        options.arguments = {QStringLiteral("30")};
        options.cancel = &tracked;
        return ProcessRunner::run(options);
    });
    recording.manager.track(tracked, QStringLiteral("interactive shell"));
    const int endedId = recording.manager.track(ended, QStringLiteral("windows run"));
    recording.manager.untrack(endedId);
    recording.manager.untrack(9999); // unknown: nothing happens
    EXPECT_EQ(recording.manager.trackedLabels(), QStringList{"interactive shell"});

    recording.manager.shutdownAll(QStringLiteral("user confirmed quit"));

    child.waitForFinished();
    EXPECT_EQ(child.result().ending, ProcessRunner::Ending::Cancelled);
    EXPECT_TRUE(tracked.isCancelled());
    EXPECT_FALSE(ended.isCancelled());
    EXPECT_FALSE(untracked.isCancelled());
    EXPECT_TRUE(recording.manager.trackedLabels().isEmpty());
}

TEST(DuziveProcessManagerTest, StandardStepsRunWithNothingStartedAndFlushTheDefaults)
{
    TestHome home;
    DuziveProcessManager manager(DuziveProcessManager::standardSteps());
    UserDefaults::standard().setString(QStringLiteral("shutdown.marker"), QStringLiteral("kept"));

    manager.shutdownAll(QStringLiteral("applicationWillTerminate"));

    QFile file(home.defaultsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("shutdown.marker"));
}

class DuziveQuitCoordinatorTest : public ::testing::Test {
protected:
    ScriptedDialogs::Scope dialogs;
    QStringList reasons;
    DuziveProcessManager processes{{{QStringLiteral("record"), [this](DuziveProcessManager&) {
                                         reasons << StudioLog::entries().constFirst().message;
                                     }}}};
    int terminated = 0;
    DuziveQuitCoordinator coordinator{processes, [this] { ++terminated; }};
};

TEST_F(DuziveQuitCoordinatorTest, CancelKeepsRunningAndAsksAgainNextTime)
{
    const int promptsBefore = logCount(QStringLiteral("Quit prompt (Cmd+Q)"));
    dialogs->answerQuestion(false);

    EXPECT_FALSE(coordinator.requestTerminate());

    const auto questions = dialogs->asked(ScriptedDialogs::Kind::Question);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0].title, QStringLiteral("Quit DUZIVE?"));
    EXPECT_EQ(questions[0].message, QStringLiteral("Any running builds, agent tasks, and GPU jobs will stop."));
    EXPECT_EQ(questions[0].buttons, (QStringList{"Quit", "Cancel"}));
    EXPECT_EQ(logCount(QStringLiteral("Quit prompt (Cmd+Q)")), promptsBefore + 1);
    EXPECT_EQ(terminated, 0);
    EXPECT_TRUE(reasons.isEmpty());
    EXPECT_FALSE(coordinator.suppressConfirmation());
    EXPECT_FALSE(coordinator.quitDialogVisible());

    EXPECT_FALSE(coordinator.requestTerminate());
    EXPECT_EQ(dialogs->asked(ScriptedDialogs::Kind::Question).size(), 2);
}

TEST_F(DuziveQuitCoordinatorTest, ConfirmedQuitShutsDownOnceAndAsksNoMore)
{
    dialogs->answerQuestion(true);

    EXPECT_TRUE(coordinator.requestTerminate());
    EXPECT_TRUE(coordinator.requestTerminate());

    EXPECT_EQ(dialogs->asked(ScriptedDialogs::Kind::Question).size(), 1);
    EXPECT_TRUE(coordinator.suppressConfirmation());
    EXPECT_EQ(reasons, QStringList{"ProcessManager: shutdownAll (user confirmed quit)"});
    EXPECT_EQ(terminated, 2);
}

TEST_F(DuziveQuitCoordinatorTest, TheInstallerGateQuitsWithoutADialog)
{
    // What the inline setup does: its own reason first, then the terminate request.
    coordinator.setSuppressConfirmation();
    processes.shutdownAll(DuziveQuitCoordinator::toRaw(DuziveQuitCoordinator::Source::installerGate));

    EXPECT_TRUE(coordinator.requestTerminate());

    EXPECT_TRUE(dialogs->asked().isEmpty());
    EXPECT_EQ(reasons, QStringList{"ProcessManager: shutdownAll (Installer gate)"});
    EXPECT_EQ(terminated, 1);
}
