/*
 * Checks the actions that follow a finished job, such as launching the app or opening Xcode. The
 * project is built first, then the listed actions run as tools in a fixed order, and a failed
 * action starts the build and the rest again for up to three cycles. The tools and xcodebuild are
 * scripted, so the tests count calls and builds to see how far a run came. Finished actions are
 * remembered with the task or with the engine, and later cycles and calls leave them out.
 */
#include "engine/AppleProjectFixture.h"
#include "services/engine/loop/AgentLoop.h"
#include "services/engine/loop/OnCompleteActions.h"

#include "platform/Text.h"
#include "services/jobs/AgentTaskManager.h"

#include "support/RunPartsSeed.h"

using Action = ParsedUserJob::OnCompleteAction;

namespace {

class OnCompleteTest : public AppleProjectFixture {
protected:
    // Passes the job, the task and the finished actions explicitly. The call with two arguments in
    // a later test takes them from the engine's own state instead.
    OnCompleteOutcome fulfil(const QString& root, const std::optional<ParsedUserJob>& job,
                             std::optional<QUuid> taskID = std::nullopt, std::set<Action> fulfilled = {})
    {
        return QCoro::waitFor(engine->agentLoop().onComplete().fulfillOnCompleteActions(root, true, job, taskID, fulfilled));
    }

    void scriptAllSucceed()
    {
        // A list with one answer also serves repeated calls: a later test gets the same xcode_run
        // answer three times.
        tools.registerToolHandler(QStringLiteral("launch_mac_app"), QStringList{QStringLiteral("✅ Launched")});
        tools.registerToolHandler(QStringLiteral("open_xcode"), QStringList{QStringLiteral("Opened Tuner.xcodeproj")});
        tools.registerToolHandler(QStringLiteral("xcode_run"), QStringList{QStringLiteral("✅ Xcode open + build OK")});
    }
};

} // namespace

TEST_F(OnCompleteTest, runsLaunchOpenRunInTheFixedOrderWhateverTheJobSays)
{
    const QString root = realProject(QStringLiteral("Tuner"));
    scriptAllSucceed();
    // The job lists the actions in reverse and xcodeRun twice. The expected calls show the fixed
    // order and each action once.
    const OnCompleteOutcome outcome =
        fulfil(root, jobFor(root, {Action::xcodeRun, Action::openXcode, Action::launchApp, Action::xcodeRun}));

    EXPECT_EQ(tools.names(), (QStringList{"launch_mac_app", "open_xcode", "xcode_run"}));
    EXPECT_EQ(outcome, (OnCompleteOutcome{true, QStringLiteral("🚀 **Launched** the built app.\n"
                                                               "📂 **Opened** Tuner in Xcode.\n"
                                                               "▶️ **Ran** Tuner in Xcode.")}));
    // The tools get the project's root as their path, not the path of the built app.
    for (const ScriptedToolHandlers::Call& call : tools.calls())
        EXPECT_EQ(call.args.value("path").toString(), root);
    // One build serves the three actions.
    EXPECT_EQ(xcodebuildRuns(), 1);
    // A depth of 0 shows that each terminal session opened during the run was closed again. The
    // failing runs below check this too.
    EXPECT_EQ(engine->terminalStream().depth(), 0);
    EXPECT_EQ(RunPartsSeed(engine->runs()).build().fulfilledOnComplete(),
              (std::set<Action>{Action::launchApp, Action::openXcode, Action::xcodeRun}));
}

TEST_F(OnCompleteTest, anActionDoneForATaskIsNeverDoneAgain)
{
    const QString root = realProject(QStringLiteral("Tuner"));
    scriptAllSucceed();
    const QUuid taskID = QUuid::createUuid();
    AgentTaskManager::ManagedTask row;
    row.id = taskID;
    row.status = DerozuTaskRunStatus::running;
    // The finished actions are stored with the task's row, so the row has to exist before the
    // first call.
    engine->taskManager().setTasks({row});
    const ParsedUserJob job = jobFor(root, {Action::launchApp});

    EXPECT_TRUE(fulfil(root, job, taskID).succeeded);
    // The second call still builds first, then finds nothing left to do.
    EXPECT_EQ(fulfil(root, job, taskID), (OnCompleteOutcome{true, QString()}));
    EXPECT_EQ(tools.count(QStringLiteral("launch_mac_app")), 1);
    // The build comes before the look at what is left to do, so two calls give two builds although
    // the app was launched once.
    EXPECT_EQ(xcodebuildRuns(), 2);
    EXPECT_EQ(engine->taskManager().fulfilledActions(taskID), std::set<Action>{Action::launchApp});

    // The foreground variant reads the engine's own set.
    RunPartsSeed(engine->runs()).foreground().setParsedJob(job);
    EXPECT_EQ(QCoro::waitFor(engine->agentLoop().onComplete().fulfillOnCompleteActions(root, true)), (OnCompleteOutcome{true, QString()}));
    EXPECT_EQ(tools.count(QStringLiteral("launch_mac_app")), 1);
}

TEST_F(OnCompleteTest, anActionThatKeepsFailingEndsAfterThreeCycles)
{
    const QString root = realProject(QStringLiteral("Tuner"));
    tools.registerToolHandler(QStringLiteral("launch_mac_app"), QStringList{QStringLiteral("✅ Launched")});
    tools.registerToolHandler(QStringLiteral("xcode_run"), QStringList{QStringLiteral("Error: no scheme to run")});

    const OnCompleteOutcome outcome = fulfil(root, jobFor(root, {Action::launchApp, Action::xcodeRun}));

    // In cycle 1 the launch succeeds and the run fails. Cycles 2 and 3 leave the launch out and
    // repeat the run, which gives 1 + 3 = 4 tool calls.
    EXPECT_EQ(tools.names(), (QStringList{"launch_mac_app", "xcode_run", "xcode_run", "xcode_run"}));
    // Each cycle builds again before it tries the actions that are left.
    EXPECT_EQ(xcodebuildRuns(), 3);
    // The summary grows over the cycles: the launch once, the error once for each failed run, then
    // the closing line.
    EXPECT_EQ(outcome, (OnCompleteOutcome{false, QStringLiteral("🚀 **Launched** the built app.\n"
                                                                "Error: no scheme to run\n"
                                                                "Error: no scheme to run\n"
                                                                "Error: no scheme to run\n"
                                                                "⚠️ Could not finish after 3 build/run attempts.")}));
    EXPECT_EQ(RunPartsSeed(engine->runs()).build().xcodeBuildAttempt(), 1); // the last cycle's build loop succeeded at once
    EXPECT_EQ(engine->terminalStream().depth(), 0);
}

// An action is done when its tool says so, whatever its words: a failed run that mentions
// the Xcode window it opened is no run, and a launch worded without any mark is a launch.
TEST_F(OnCompleteTest, anActionIsDoneByItsToolsVerdictNotByItsWords)
{
    const QString root = realProject(QStringLiteral("Tuner"));
    // A success whose text has no check mark and not the word "Launched".
    tools.registerToolResults(QStringLiteral("launch_mac_app"), {ToolResult::success(QStringLiteral("Started Tuner.app"))});
    // A failure whose text has a check mark and the word "Opened", so judging by the words would
    // take it for a success.
    const QString failedRun = QStringLiteral("Error: built Tuner but could neither launch it nor trigger Product → Run in "
                                             "Xcode\n✅ Opened Tuner with Xcode");
    tools.registerToolResults(QStringLiteral("xcode_run"), {ToolResult::failure(failedRun)});

    const OnCompleteOutcome outcome = fulfil(root, jobFor(root, {Action::launchApp, Action::xcodeRun}));

    EXPECT_FALSE(outcome.succeeded);
    // Just the start is compared, because the two further failed runs add their lines after it.
    EXPECT_TRUE(outcome.summary.startsWith(QStringLiteral("🚀 **Launched** the built app.\n") + failedRun))
        << outcome.summary.toStdString();
    EXPECT_EQ(tools.count(QStringLiteral("xcode_run")), 3);
    // The failed run must not be in the set, or a later call would leave it out as done.
    EXPECT_EQ(RunPartsSeed(engine->runs()).build().fulfilledOnComplete(), std::set<Action>{Action::launchApp});
}

TEST_F(OnCompleteTest, aBuildThatNeverSucceedsIsReportedAndNothingLaunches)
{
    const QString root = realProject(QStringLiteral("Tuner"));
    scriptAllSucceed();
    QStringList errors;
    // Each of the 12 lines has about 135 characters, some 1,600 together, so the summary has to
    // cut them to reach its limit of 800.
    for (int i = 0; i < 12; ++i)
        errors.append(QStringLiteral("Sources/Tuner.swift:%1:1: error: %2").arg(i).arg(QStringLiteral("cannot find tone in scope ").repeated(4).trimmed()));
    setBuildAnswer(errors.join(QLatin1Char('\n')) + QStringLiteral("\n** BUILD FAILED **"));

    const OnCompleteOutcome outcome = fulfil(root, jobFor(root, {Action::launchApp}));

    const QString head = QStringLiteral("⚠️ Build did not succeed after 3 attempts — cannot launch.\n");
    EXPECT_FALSE(outcome.succeeded);
    ASSERT_TRUE(outcome.summary.startsWith(head));
    // The limit holds for the error part alone; the sentence in front of it is not counted.
    EXPECT_EQ(Text::length(outcome.summary.mid(head.size())), 800);
    EXPECT_TRUE(outcome.summary.mid(head.size()).startsWith(QStringLiteral("ERRORS (")));
    // No action is tried before a build has succeeded.
    EXPECT_TRUE(tools.names().isEmpty());
    EXPECT_EQ(xcodebuildRuns(), 9); // three cycles of three attempts
    // The engine keeps the first error line, not the whole output, and the chat row below quotes
    // the same line.
    EXPECT_EQ(RunPartsSeed(engine->runs()).build().lastBuildError(), errors.first());
    EXPECT_EQ(engine->terminalStream().depth(), 0);
    bool toldChat = false;
    // Several progress rows can be there, so one that starts with the expected text is enough.
    for (const ChatMessage& row : rowsOf(ChatMessageRole::jobProgress))
        toldChat = toldChat || row.text.startsWith(QStringLiteral("⚠️ Build failed — ") + errors.first());
    EXPECT_TRUE(toldChat);
}

// Jobs that must not build: a placeholder shell, nothing listed, only the canvas.
TEST_F(OnCompleteTest, jobsThatNeedNoBuildNeverBuild)
{
    scriptAllSucceed();
    const QString shell = shellProject(QStringLiteral("Shell"));
    // This is the one refusal here that counts as failed, because the job did ask for something to
    // run. It comes before the build, so no xcodebuild is started for a shell.
    EXPECT_EQ(fulfil(shell, jobFor(shell, {Action::launchApp, Action::xcodeRun})),
              (OnCompleteOutcome{false, QStringLiteral("⚠️ Cannot run — project is still a placeholder shell. Ask "
                                                       "DUZIVE to implement Swift first.")}));

    const QString root = realProject(QStringLiteral("Tuner"));
    // Without a job, and with an empty list, there is nothing to do. That is a success with an
    // empty summary, not an error.
    EXPECT_EQ(fulfil(root, std::nullopt), (OnCompleteOutcome{true, QString()}));
    EXPECT_EQ(fulfil(root, jobFor(root, {})), (OnCompleteOutcome{true, QString()}));
    // The engine opens no canvas: listing it is done at once and builds nothing.
    EXPECT_EQ(fulfil(root, jobFor(root, {Action::openCanvas})), (OnCompleteOutcome{true, QString()}));

    // The counts cover the calls above together, so a single tool call or build in one of them
    // would fail the test.
    EXPECT_TRUE(tools.names().isEmpty());
    EXPECT_EQ(xcodebuildRuns(), 0);
    EXPECT_EQ(engine->terminalStream().depth(), 0);
}

TEST_F(OnCompleteTest, aProjectFoundAutomaticallyIsTheOpenProject)
{
    const QString root = realProject(QStringLiteral("Tuner"));
    scriptAllSucceed();
    ParsedUserJob job = jobFor(root, {Action::openXcode, Action::openCanvas});
    // With no target project in the job, the summary says "open project" where it would otherwise
    // say "Tuner". The canvas action is done as well but adds no line.
    job.targetProject = {};
    EXPECT_EQ(fulfil(root, job), (OnCompleteOutcome{true, QStringLiteral("📂 **Opened** open project in Xcode.")}));
}
