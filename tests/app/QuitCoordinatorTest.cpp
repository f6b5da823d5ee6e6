/*
 * Drives the quit coordinator through quit requests, window closes and an update, and checks which
 * of them ask, which shut the processes down and which end the program. The coordinator gets a
 * process manager whose one step records that it ran, and a terminate callback that only counts,
 * so a full quit can be played through inside the test program. Questions go to scripted dialogs
 * that answer at once and remember what was asked. Log lines are compared as a difference before
 * and after, since the log is shared by the whole process.
 */
#include "app/DuziveProcessManager.h"
#include "app/DuziveQuitCoordinator.h"
#include "app/ServiceWiring.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHome.h"

#include "platform/Dialogs.h"
#include "services/foundation/StudioLog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QWidget>

namespace {

// Counts exact matches over the whole log, which may already hold the same line from an earlier
// test; callers therefore take a count first and compare the growth.
int quitLogCount(const QString& message)
{
    int count = 0;
    for (const StudioLogEntry& entry : StudioLog::entries())
        count += entry.message == message ? 1 : 0;
    return count;
}

// A dialog whose answer comes after `during` ran, as a second request arriving while
// the modal question is on screen would.
class ReentrantDialogs : public AnsweringDialogs {
public:
    // Runs inside question(), before it returns, so code called from here finds the outer request
    // still waiting for its answer.
    std::function<void()> during;
    bool answer = false;
    int questions = 0;
    void alert(const QString&, const QString&) override {}
    bool question(const QString&, const QString&, const QString&, const QString&) override
    {
        ++questions;
        // Calling an empty std::function throws, so the hook is optional only because of this
        // check.
        if (during)
            during();
        return answer;
    }
    std::optional<QString> openFolder(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> openFile(const QString&, const QString&, const QStringList&) override { return {}; }
};

// Sends the window the close event a window manager's close button would.
bool closeAccepted(QWidget& window)
{
    // A QCloseEvent starts out accepted, so a refusal has to come from whoever handles it.
    // sendEvent delivers it before returning, which lets the result be read from the event
    // straight away.
    QCloseEvent event;
    QCoreApplication::sendEvent(&window, &event);
    return event.isAccepted();
}

} // namespace

class DuziveQuitCoordinatorTest : public ::testing::Test {
protected:
    ScriptedDialogs::Scope dialogs;
    QStringList reasons;
    // The step stores the first log entry at the moment it runs. That is the shutdown reason only
    // as long as shutdownAll writes its line before running the steps and the log lists the newest
    // entry first.
    DuziveProcessManager processes{{{QStringLiteral("record"), [this](DuziveProcessManager&) {
                                         reasons << StudioLog::entries().constFirst().message;
                                     }}}};
    int terminated = 0;
    DuziveQuitCoordinator coordinator{processes, [this] { ++terminated; }};
};

TEST_F(DuziveQuitCoordinatorTest, CancelKeepsRunningAndAsksAgainNextTime)
{
    const int promptsBefore = quitLogCount(QStringLiteral("Quit prompt (Cmd+Q)"));
    dialogs->answerQuestion(false);

    EXPECT_FALSE(coordinator.requestTerminate());

    const auto questions = dialogs->asked(ScriptedDialogs::Kind::Question);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0].title, QStringLiteral("Quit DUZIVE?"));
    EXPECT_EQ(questions[0].message, QStringLiteral("Any running builds, agent tasks, and GPU jobs will stop."));
    EXPECT_EQ(questions[0].buttons, (QStringList{"Quit", "Cancel"}));
    EXPECT_EQ(quitLogCount(QStringLiteral("Quit prompt (Cmd+Q)")), promptsBefore + 1);
    EXPECT_EQ(terminated, 0);
    EXPECT_TRUE(reasons.isEmpty());
    // A cancel must leave neither flag set, or the next request would skip its question instead of
    // asking for the second time below.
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
    // The shutdown steps run once, but the terminate callback runs for each granted request: two
    // requests give one reason and a count of 2.
    EXPECT_EQ(terminated, 2);
}

TEST_F(DuziveQuitCoordinatorTest, TheInstallerGateQuitsWithoutADialog)
{
    // What the inline setup does: its own reason first, then the terminate request.
    coordinator.setSuppressConfirmation();
    processes.shutdownAll(DuziveQuitCoordinator::toRaw(DuziveQuitCoordinator::Source::installerGate));

    EXPECT_TRUE(coordinator.requestTerminate());

    EXPECT_TRUE(dialogs->asked().isEmpty());
    // The first shutdown decides the recorded reason; the terminate request that follows adds no
    // second entry.
    EXPECT_EQ(reasons, QStringList{"ProcessManager: shutdownAll (Installer gate)"});
    EXPECT_EQ(terminated, 1);
}

TEST_F(DuziveQuitCoordinatorTest, ASecondRequestWhileTheDialogIsUpRaisesNoSecondDialog)
{
    auto reentrant = std::make_shared<ReentrantDialogs>();
    // The installed dialogs are global, so the scripted ones are kept and put back before the
    // checks.
    const std::shared_ptr<DialogsImpl> previous = Dialogs::installed();
    Dialogs::install(reentrant);
    // Starts as true so that false at the end proves both that the nested request ran and that it
    // was refused.
    bool secondAnswer = true;
    reentrant->during = [&] { secondAnswer = coordinator.requestTerminate(); };
    reentrant->answer = false;

    EXPECT_FALSE(coordinator.requestTerminate());

    Dialogs::install(previous);
    EXPECT_EQ(reentrant->questions, 1);
    EXPECT_FALSE(secondAnswer);
    EXPECT_EQ(terminated, 0);
    EXPECT_FALSE(coordinator.quitDialogVisible());
}

TEST_F(DuziveQuitCoordinatorTest, ClosingAWindowAsksAndCancelKeepsIt)
{
    QWidget window;
    window.show();
    coordinator.attachWindow(&window);
    // Attached twice on purpose: one close must still raise a single question.
    coordinator.attachWindow(&window);
    const int promptsBefore = quitLogCount(QStringLiteral("Quit prompt (Close window)"));
    dialogs->answerQuestion(false);

    EXPECT_FALSE(closeAccepted(window));

    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(dialogs->asked(ScriptedDialogs::Kind::Question).size(), 1);
    EXPECT_EQ(quitLogCount(QStringLiteral("Quit prompt (Close window)")), promptsBefore + 1);
    EXPECT_EQ(terminated, 0);
    EXPECT_TRUE(reasons.isEmpty());
}

TEST_F(DuziveQuitCoordinatorTest, AConfirmedCloseHidesTheWindowAndQuitsInstead)
{
    QWidget window;
    window.show();
    coordinator.attachWindow(&window);
    dialogs->answerQuestion(true);

    // Even a confirmed close is refused as an event. The coordinator hides the window itself and
    // ends the program through the terminate callback.
    EXPECT_FALSE(closeAccepted(window));

    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(coordinator.suppressConfirmation());
    EXPECT_EQ(reasons, QStringList{"ProcessManager: shutdownAll (user confirmed quit)"});
    EXPECT_EQ(terminated, 1);
    EXPECT_EQ(dialogs->asked(ScriptedDialogs::Kind::Question).size(), 1);
}

TEST_F(DuziveQuitCoordinatorTest, AfterSuppressionAWindowClosesAtOnceAndTheProgramEnds)
{
    QWidget window;
    window.show();
    coordinator.attachWindow(&window);
    coordinator.setSuppressConfirmation();

    EXPECT_TRUE(closeAccepted(window));

    EXPECT_TRUE(dialogs->asked().isEmpty());
    // Suppression skips the question but not the shutdown, which still runs once with the same
    // reason as a confirmed quit.
    EXPECT_EQ(reasons, QStringList{"ProcessManager: shutdownAll (user confirmed quit)"});
    EXPECT_EQ(terminated, 1);
}

TEST_F(DuziveQuitCoordinatorTest, AWindowThatIsNotAttachedClosesWithoutAsking)
{
    QWidget window;
    window.show();

    EXPECT_TRUE(closeAccepted(window));

    EXPECT_TRUE(dialogs->asked().isEmpty());
    EXPECT_FALSE(coordinator.isAttached(&window));
}

TEST_F(DuziveQuitCoordinatorTest, ADestroyedWindowLeavesTheTable)
{
    auto window = std::make_unique<QWidget>();
    QWidget* raw = window.get();
    coordinator.attachWindow(raw);
    EXPECT_TRUE(coordinator.isAttached(raw));
    window.reset();
    // The pointer now serves only as a lookup key. An entry left behind could later match a new
    // widget created at the same address.
    EXPECT_FALSE(coordinator.isAttached(raw));
}

// An update quits at once: no question, and the shutdown steps run exactly once.
TEST(AutoUpdateQuit, NoDialogAndOneShutdownForTheUpdate)
{
    TestHome home;
    ScriptedDialogs::Scope dialogs;
    int steps = 0;
    DuziveProcessManager processes({{QStringLiteral("count"), [&](DuziveProcessManager&) { ++steps; }}});
    int terminated = 0;
    DuziveQuitCoordinator quit(processes, [&] { ++terminated; });
    const QString shutdownLine = QStringLiteral("ProcessManager: shutdownAll (Auto-update)");
    const int before = quitLogCount(shutdownLine);

    ServiceWiring::quitAfterUpdate(quit, processes);

    EXPECT_TRUE(dialogs->asked().isEmpty());
    EXPECT_TRUE(quit.suppressConfirmation());
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(terminated, 1);
    // Together with the step count this shows that the update path and the terminate request it
    // leads to share one shutdown.
    EXPECT_EQ(quitLogCount(shutdownLine) - before, 1);
}
