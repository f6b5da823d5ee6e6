/*
 * Checks what the toolbar's actions write to the run log and run state, and which service each of
 * them reaches. An action first asks the fixture's resolver for the context, then goes to the
 * distribution runner, the run controller or the Windows service, and its outcome lands in the
 * shared SubProjectStore that the tests read. RecordingWindows stands in for the Windows side, and
 * a runner passed to actions() stands in for distribution; without one the real service answers.
 * Tasks are awaited with QCoro::waitFor, except where two have to overlap.
 */
#include "views/workbench/SubProjectToolbarActions.h"

#include "support/EventLoopWait.h"
#include "support/InstalledStudioFixture.h"
#include "support/ProjectFolder.h"
#include "support/QuietProjectDocs.h"
#include "support/ScriptedDialogs.h"

#include "platform/UserDefaults.h"
#include "services/subprojects/SubProjectRunController.h"
#include "services/distribution/WindowsDeploymentService.h"
#include "services/foundation/StudioPreferences.h"
#include "services/projects/SubProjectStore.h"
#include "services/workspace/WorkspaceStore.h"

#include <QCoroFuture>
#include <QPromise>
#include <QSignalSpy>

namespace {

// The Windows service as these tests script it: one answer per operation, each call
// recorded.
class RecordingWindows : public WindowsDeploymentService {
public:
    // Returned by the calls that go through record(). A test changes it between calls to script
    // success, a started run or a failure.
    QString answer = QStringLiteral("✅ done");
    QStringList calls;

    QCoro::Task<QString> buildWindowsProject(QString path) override { co_return record("build " + path); }
    QCoro::Task<QString> buildWindowsSetup(QString path, bool local) override
    {
        // The bool is written as a number, so a call with false is recorded as "setup <path> 0".
        co_return record(QStringLiteral("setup %1 %2").arg(path).arg(local));
    }
    QCoro::Task<QString> runWindowsProject(QString path) override { co_return record("run " + path); }
    // Answers with a text of its own and not with answer, so a log holding this line can only have
    // come from a stop.
    QString stopWindowsRun() override
    {
        calls << "stop";
        return QStringLiteral("ℹ️ No active Windows run process.");
    }
    QString generatePort(const QString& path) override { return record("port " + path); }

private:
    QString record(const QString& call)
    {
        calls << call;
        return answer;
    }
};

// A distribution report the test hands over when it chooses.
struct HeldReport {
    QPromise<ToolResult> promise;
    // Marks the work as begun before a runner asks for the future and awaits it.
    HeldReport() { promise.start(); }
    // Meant for one call per report. The result goes in before finish(), because finishing is what
    // wakes the awaiting coroutine, and it then reads the result at once.
    void give(const ToolResult& report)
    {
        promise.addResult(report);
        promise.finish();
    }
};

class SubProjectToolbarActionsTest : public InstalledStudioFixture {
protected:
    using Platform = SubProjectToolbarActions::Platform;

    // Builds a new object on every call and destroys the one before, so a reference from an
    // earlier call is dead after the next. The resolver reads the fixture's context when an action
    // runs, so activate() works before or after this call.
    SubProjectToolbarActions& actions(SubProjectToolbarActions::DistributionRunner distribution = {})
    {
        m_actions = std::make_unique<SubProjectToolbarActions>(
            SubProjectToolbarActions::Services{&subProjects, &workspace, &controller, &windows, std::move(distribution)},
            [this]() -> QCoro::Task<SubProjectContext> {
                // A copy: the compiler would move a member named in co_return.
                co_return SubProjectContext(context);
            });
        return *m_actions;
    }
    // Sets the path and the Windows flag and leaves the context's other fields as they were.
    void activate(const QString& path, bool isWindows)
    {
        context.activeProjectPath = path;
        context.isWindowsProject = isWindows;
    }

    QuietProjectDocs quietDocs;
    UserDefaults defaults{testHome.path(QStringLiteral("actions-defaults.json"))};
    StudioPreferences prefs{defaults};
    WorkspaceStore workspace{prefs, defaults};
    SubProjectStore subProjects;
    RecordingWindows windows;
    // Shares the recorder with the toolbar actions, so a stop that goes through the controller is
    // recorded in windows.calls as well.
    SubProjectRunController controller{subProjects, windows};
    SubProjectContext context;
    std::unique_ptr<SubProjectToolbarActions> m_actions;
};

TEST_F(SubProjectToolbarActionsTest, DistributionItemsReachTheAppleServiceAndShowItsAnswerAsTheirOwnFailure)
{
    // The real service: each item asks for the Team ID first; declining it ends the item
    // in its own failure state with the service's text, and no tool runs.
    ScriptedDialogs::Scope dialogs;
    activate(projects + "/Shop", false);
    struct Case {
        // Holds a function and not a task: a QCoro coroutine begins running when it is called, and
        // here it must not begin before its answer has been queued.
        std::function<QCoro::Task<>()> start;
        QString failure;
    };
    SubProjectToolbarActions& toolbar = actions();
    const QList<Case> cases{
        {[&] { return toolbar.archiveActive(Platform::iOS); }, "Archive failed"},
        {[&] { return toolbar.validateActive(Platform::macOS); }, "Validation failed"},
        {[&] { return toolbar.uploadTestFlight(Platform::iOS); }, "Upload failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure.toStdString());
        // Cleared so that the text found afterwards was written by this item and not by the one
        // before.
        subProjects.setRunLog(QString());
        // No value stands for a cancelled input. It is queued before the start because the item
        // asks for it while running.
        dialogs->answerTextInput(std::nullopt);
        QCoro::waitFor(c.start());
        // The service gives this same text for archive, validate and upload. The failure state is
        // what tells the three apart.
        EXPECT_EQ(subProjects.runLog(), QStringLiteral("❌ Upload cancelled — Team ID required for signing."));
        EXPECT_EQ(subProjects.runState(), SubProjectRunState::failed(c.failure));
    }
    EXPECT_EQ(dialogs->asked(ScriptedDialogs::Kind::TextInput).size(), 3);

    // With no active project the item must do nothing, so the idle state set here has to survive
    // the call.
    context = SubProjectContext();
    subProjects.setRunState(SubProjectRunState::idle());
    QCoro::waitFor(toolbar.archiveActive(Platform::iOS));
    EXPECT_EQ(subProjects.runState(), SubProjectRunState::idle());
}

TEST_F(SubProjectToolbarActionsTest, TwoDistributionActionsAtOnceTheLastToFinishWritesLast)
{
    activate(projects + "/Shop", false);
    // The runner refers to both reports and to asked, so they are declared before it and outlive
    // the waits below.
    HeldReport archive;
    HeldReport validate;
    QStringList asked;
    auto runner = [&](SubProjectToolbarActions::Distribution action, Platform platform,
                      QString path) -> QCoro::Task<ToolResult> {
        // Records the call before it suspends, so the test can see that both actions have begun
        // while neither has an answer.
        asked << QStringLiteral("%1 %2 %3").arg(int(action)).arg(SubProjectDistributionActions::platformName(platform), path);
        HeldReport* held = action == SubProjectToolbarActions::Distribution::archive ? &archive : &validate;
        // Suspends here until the test calls give() on this report, which lets the test choose the
        // order in which the actions finish.
        const ToolResult report = co_await held->promise.future();
        co_return report;
    };
    // The two tasks returned below are dropped on purpose. A QCoro coroutine runs on without its
    // task object, so both actions are under way at the same time.
    SubProjectToolbarActions& toolbar = actions(runner);
    (void)toolbar.archiveActive(Platform::macOS);
    (void)toolbar.validateActive(Platform::iOS);
    ASSERT_TRUE(processEventsUntil([&] { return asked.size() == 2; }));
    EXPECT_EQ(asked, (QStringList{"0 macOS " + projects + "/Shop", "1 iOS " + projects + "/Shop"}));
    EXPECT_EQ(subProjects.runState(), SubProjectRunState::building());

    // The second action to start is the first to finish. The state becomes idle although the
    // archive is still waiting.
    validate.give(ToolResult::success(QStringLiteral("✅ Export validated")));
    ASSERT_TRUE(processEventsUntil([&] { return subProjects.runState() == SubProjectRunState::idle(); }));
    EXPECT_EQ(subProjects.runLog(), QStringLiteral("✅ Export validated"));
    // Finishes last with an empty text, which replaces the validation's log with nothing and its
    // idle state with the archive's failure.
    archive.give(ToolResult::failure(QString()));
    ASSERT_TRUE(processEventsUntil([&] { return subProjects.runState() == SubProjectRunState::failed("Archive failed"); }));
    EXPECT_EQ(subProjects.runLog(), QString());
}

TEST_F(SubProjectToolbarActionsTest, TheReportsOkNotItsWordingDecidesTheFailureState)
{
    activate(projects + "/Shop", false);
    // The second case is the telling one: its text opens with a tick but the report is a failure,
    // so a check on the wording would give idle.
    const struct {
        const char* name;
        ToolResult report;
        SubProjectRunState state;
    } cases[] = {
        {"success without a mark", ToolResult::success(QStringLiteral("Archive written")), SubProjectRunState::idle()},
        {"failure opening with a tick", ToolResult::failure(QStringLiteral("✅ Archive → …, then the export broke")),
         SubProjectRunState::failed("Archive failed")},
        {"failure", ToolResult::failure(QStringLiteral("❌ Archive failed")), SubProjectRunState::failed("Archive failed")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto runner = [&](SubProjectToolbarActions::Distribution, Platform, QString) -> QCoro::Task<ToolResult> {
            co_return c.report;
        };
        // Waits for the end inside the loop, so the runner, which refers to this round's case, is
        // still alive while it is needed.
        QCoro::waitFor(actions(runner).archiveActive(Platform::iOS));
        EXPECT_EQ(subProjects.runState(), c.state);
        // The text reaches the log unchanged, whichever state was chosen.
        EXPECT_EQ(subProjects.runLog(), c.report.text);
    }
}

TEST_F(SubProjectToolbarActionsTest, WindowsProjectGoesThroughTheWindowsServiceAndStopLogsItsAnswer)
{
    const QString app = projects + "/App";
    activate(app, true);
    SubProjectToolbarActions& toolbar = actions();
    // The Windows service answers with a plain string and no success flag, so the state has to be
    // read from the text: the tick leads to idle, the run mark to running and the cross to a
    // failure named after the action.
    QCoro::waitFor(toolbar.buildActive());
    EXPECT_EQ(subProjects.runState(), SubProjectRunState::idle());
    windows.answer = QStringLiteral("▶ Windows run started.");
    QCoro::waitFor(toolbar.runActive());
    EXPECT_EQ(subProjects.runState(), SubProjectRunState::running());
    windows.answer = QStringLiteral("❌ no dotnet");
    QCoro::waitFor(toolbar.setupWindows(false));
    EXPECT_EQ(subProjects.runState(), SubProjectRunState::failed("Installer build failed"));
    EXPECT_EQ(windows.calls, (QStringList{"build " + app, "run " + app, "setup " + app + " 0"}));

    // Emptied so that the lists compared below hold nothing but what follows.
    windows.calls.clear();
    // Puts a known text in the log, so the check below shows that the stop's answer replaced it.
    subProjects.setRunLog("earlier");
    QCoro::waitFor(toolbar.stopActive());
    EXPECT_EQ(windows.calls, QStringList{"stop"});
    EXPECT_EQ(subProjects.runLog(), QStringLiteral("ℹ️ No active Windows run process."));
    EXPECT_EQ(subProjects.runState(), SubProjectRunState::idle());

    // Without a project Stop still stops, through the run controller.
    context = SubProjectContext();
    // The stop before left the state idle, so it is set to running again. Otherwise the idle check
    // after the next stop would prove nothing.
    subProjects.setRunState(SubProjectRunState::running());
    QCoro::waitFor(toolbar.stopActive());
    EXPECT_EQ(subProjects.runState(), SubProjectRunState::idle());
    QCoro::waitFor(toolbar.buildActive());
    // One stop with a project and one without. The build in between added no entry, because
    // without a project it does not reach the service.
    EXPECT_EQ(windows.calls, (QStringList{"stop", "stop"}));
}

TEST_F(SubProjectToolbarActionsTest, PortIsWrittenForTheProjectAroundItsWindowsFolderAndShowsTheFiles)
{
    const QString app = makeProjectFolder(projects + "/App", {{"Windows/src/Pages/Main.xaml", "x"}});
    windows.answer = QStringLiteral("✅ Windows MAUI scaffold ready → ") + app + "/Windows";
    SubProjectToolbarActions& toolbar = actions();
    QSignalSpy written(&toolbar, &SubProjectToolbarActions::portWritten);
    // A state that writing a port has no reason to set. Finding it unchanged at the end shows that
    // the run state is left alone.
    subProjects.setRunState(SubProjectRunState::failed("Build failed"));
    // Starts on another panel, so the files panel at the end must have been opened by the action.
    workspace.setSidebarPanel(SidebarPanel::projects);
    // A folder deep inside the port, the port folder and the project itself must all lead to the
    // same project path, so three equal calls are recorded and the signal fires three times.
    for (const QString& path : {app + "/Windows/src/Pages", app + "/Windows", app}) {
        activate(path, false);
        QCoro::waitFor(toolbar.portToWindows());
    }
    EXPECT_EQ(windows.calls, (QStringList{"port " + app, "port " + app, "port " + app}));
    EXPECT_EQ(written.size(), 3);
    EXPECT_EQ(subProjects.runLog(), windows.answer);
    EXPECT_EQ(subProjects.runState(), SubProjectRunState::failed("Build failed"));
    EXPECT_EQ(workspace.sidebarPanel(), SidebarPanel::files);
}

TEST_F(SubProjectToolbarActionsTest, AppleBuildStoresTheBuildersOutputAndAFailedOneSaysSo)
{
    // The script stands in for a real build: it prints one error line and exits with 1, so the
    // test needs no Xcode project that compiles.
    std::map<QString, QByteArray> files{{"project.yml", "name: Shop\n"},
                                        {"build.sh", "echo 'main.swift:3: error: nope'\nexit 1\n"}};
    for (const char* source : {"App.swift", "ContentView.swift", "Model.swift"})
        files[QStringLiteral("Sources/") + source] = "import SwiftUI\nstruct Implemented {}\n";
    const QString shop = makeProjectFolder(projects + "/Shop", files);
    activate(shop, false);
    SubProjectToolbarActions& toolbar = actions();
    QCoro::waitFor(toolbar.buildActive());
    // The script's own output has to reach the log, since the failure state says no more than that
    // the build failed.
    EXPECT_TRUE(subProjects.runLog().contains("error: nope")) << subProjects.runLog().toStdString();
    EXPECT_EQ(subProjects.runState(), SubProjectRunState::failed("Build failed"));
}

} // namespace
