/*
 * Runs local plans from prompt to final result and checks the text, the verdict and the trail left
 * in the live state. Each test stores a plan under a prompt, and the fixture's plan source hands
 * it to the runner when that prompt is executed. The steps then reach scripted tools, some of
 * which write real project files, because the audit that follows reads the disk. A failed audit of
 * a scaffold makes the runner ask the same source for a repair plan, so the recorded prompts also
 * show whether a repair was tried. One test skips the runner and calls the fulfillment check
 * directly.
 */
#include "engine/AgentToolFixture.h"
#include "services/engine/loop/LocalPlanRunner.h"

#include "services/engine/loop/AgentToolArgumentRepair.h"
#include "services/engine/common/LocalPlanActions.h"
#include "services/engine/loop/PlanFulfillment.h"
#include "services/foundation/TaskAuditLog.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>
#include <map>

namespace {

using Plan = LocalIntentRouter::Plan;
using Step = LocalIntentRouter::Plan::Step;

// Local plans run against plans handed in through the plan source, scripted tool
// handlers, and real project folders that the real shell test and smoke audit read.
class AgentEngineLocalPlansTest : public AgentToolFixture {
protected:
    // The base SetUp has to come first, since the lines after it already use the engine.
    void SetUp() override
    {
        AgentToolFixture::SetUp();
        // The source records every prompt it is asked for, including the repair prompt the runner
        // makes up itself. A prompt with no stored plan gives nullopt, which is how a test says
        // that no local plan exists.
        engine->agentLoop().localPlans().setLocalPlanSource([this](QString prompt, QString, QList<ChatAttachment>, bool) {
            asked.append(prompt);
            const auto found = plans.find(prompt);
            return found == plans.end() ? std::nullopt : std::optional<Plan>(found->second);
        });
    }

    // Blocks until the plan's coroutine has finished, so the live state can be checked on the next
    // line. Nullopt means that no plan was found, which differs from a result whose ok is false.
    std::optional<ToolResult> execute(const QString& prompt, const QString& root = QString(),
                                   std::optional<ChatAttachmentContext::InferredTask> inferred = std::nullopt)
    {
        return QCoro::waitFor(engine->agentLoop().localPlans().executeLocalPlan(prompt, root, std::nullopt, true, {}, inferred));
    }

    // An Xcode project with three real sources, or only the generated bootstrap.
    static void writeProject(const QString& folder, bool shell)
    {
        EXPECT_TRUE(writeTestFile(folder + "/project.yml", "name: Notes\n"));
        // The bootstrap is removed first, so that writing the real sources over an earlier shell
        // leaves no placeholder behind. On a fresh folder the removal fails harmlessly and its
        // result is ignored.
        QFile::remove(folder + "/Sources/_Bootstrap.swift");
        if (shell) {
            EXPECT_TRUE(writeTestFile(folder + "/Sources/_Bootstrap.swift",
                                      "import SwiftUI\n// AI will implement features — placeholder bootstrap\n"));
            return;
        }
        EXPECT_TRUE(writeTestFile(folder + "/Sources/NotesApp.swift",
                                  "import SwiftUI\n@main struct NotesApp: App { var body: some Scene { "
                                  "WindowGroup { ContentView() } } }\n"));
        EXPECT_TRUE(writeTestFile(folder + "/Sources/ContentView.swift",
                                  "import SwiftUI\nstruct ContentView: View { var body: some View { List {} } }\n"));
        EXPECT_TRUE(writeTestFile(folder + "/Sources/NoteStore.swift", "final class NoteStore {}\n"));
    }

    // The path is the parent folder and the name is given separately, so the project folder has to
    // be derived from both, as scaffoldFolder does.
    Plan scaffoldPlan(const QString& summary = "Build Notes") const
    {
        return Plan{{Step{"scaffold_project", {{"project_type", "apple_app"}, {"name", "Notes"}, {"path", projects}}}},
                    summary};
    }

    // Takes the folder from the shared path helper instead of spelling it out, so the scripted
    // tools write to the place that helper derives from the plan. A plan without an output path
    // gives an empty string.
    QString scaffoldFolder(const Plan& plan) const
    {
        return AgentToolArgumentRepair::scaffoldOutputPath(plan, QString()).value_or(QString());
    }

    QStringList thoughts(AgentThoughtPhase phase) const { return thoughtsOf(phase); }

    bool hasThoughtStartingWith(const QString& start) const
    {
        for (const AgentThoughtEntry& entry : engine->live().thoughtLog()) {
            if (entry.text.startsWith(start))
                return true;
        }
        return false;
    }

    // The detail of the newest activity row with that title; none without one.
    std::optional<QString> activity(const QString& title) const
    {
        // Returns at the first match. A row without a detail gives an empty string, which keeps it
        // distinct from nullopt for no such row.
        for (const AgentActivity& row : engine->live().activities()) {
            if (row.title == title)
                return row.detail.value_or(QString());
        }
        return std::nullopt;
    }

    // Keyed by the exact prompt. The source looks a plan up at the moment it is asked, so a test
    // may replace an entry between two runs.
    std::map<QString, Plan> plans;
    QStringList asked;
};

TEST_F(AgentEngineLocalPlansTest, NoPlanReturnsNothingAndNamesTheCodeFixRoute)
{
    EXPECT_EQ(execute("write me something new"), std::nullopt);
    // This must be checked before the second run, which does leave a thought in the log.
    EXPECT_TRUE(engine->live().thoughtLog().isEmpty());

    ChatAttachmentContext::InferredTask codeFix;
    codeFix.requiresCodeFix = true;
    EXPECT_EQ(execute("fix what the screenshot shows", QString(), codeFix), std::nullopt);
    EXPECT_EQ(thoughts(AgentThoughtPhase::route),
              QStringList{"Skipping browser/direct shortcuts — Max agent will edit source files"});
    // An empty phase shows that progress is not started when there is no plan to run.
    EXPECT_EQ(engine->live().jobProgress().phase, QString());
}

TEST_F(AgentEngineLocalPlansTest, ScaffoldThatPassesTheAuditEndsCompleteWithItsProjectDocument)
{
    const Plan plan = scaffoldPlan();
    plans["build notes"] = plan;
    const QString folder = scaffoldFolder(plan);
    const QString toolText = "✅ Scaffolded Notes → " + folder;
    // The handler creates the project before it returns, because the audit looks at the files and
    // a success message alone would not satisfy it.
    ScriptedTool scaffold("scaffold_project", [folder, toolText](const ToolExecutor::ToolCall&) {
        writeProject(folder, false);
        return toolText;
    });

    const std::optional<ToolResult> result = execute("build notes");

    ASSERT_TRUE(result);
    // The final text is a mark and the plan's summary, a blank line, then the tool's own output
    // unchanged.
    EXPECT_EQ(result->text, "✅ Build Notes\n\n" + toolText);
    EXPECT_TRUE(result->ok);
    EXPECT_DOUBLE_EQ(engine->live().jobProgress().fraction, 1.0);
    EXPECT_EQ(engine->live().jobProgress().phase, "Complete");
    EXPECT_EQ(engine->live().jobProgress().detail, "Build Notes");
    EXPECT_TRUE(QFileInfo(folder + "/PROJECT.md").isFile());
    EXPECT_TRUE(thoughts(AgentThoughtPhase::plan).contains("Direct plan: Build Notes"));
    EXPECT_TRUE(thoughts(AgentThoughtPhase::plan).contains("1. Scaffolding project"));
    EXPECT_FALSE(thoughts(AgentThoughtPhase::reasoning).isEmpty()); // the architecture notes
    EXPECT_EQ(activity("Direct action"), std::optional<QString>("Build Notes"));
    EXPECT_TRUE(engine->live().terminalLog().contains("⚡ Local: Build Notes"));
    EXPECT_FALSE(hasThoughtStartingWith("Smoke test failed"));
}

TEST_F(AgentEngineLocalPlansTest, ShellScaffoldIsRepairedThreeTimesThenReportedIncomplete)
{
    const Plan plan = scaffoldPlan();
    plans["build notes"] = plan;
    const QString folder = scaffoldFolder(plan);
    // The tool reports success but leaves only the bootstrap on disk, so it is the audit and not
    // the step's verdict that fails the plan.
    ScriptedTool scaffold("scaffold_project", [folder](const ToolExecutor::ToolCall&) {
        writeProject(folder, true);
        return "✅ Scaffolded Notes → " + folder;
    });
    QStringList buildPaths;
    ScriptedTool build("build_project", [&buildPaths](const ToolExecutor::ToolCall& call) {
        buildPaths.append(call.args.value("path").toString());
        return QString("BUILD FAILED: no sources");
    });

    const std::optional<ToolResult> result = execute("build notes");

    ASSERT_TRUE(result);
    const QString reason = "scaffold produced placeholder shell — rich template required";
    EXPECT_TRUE(result->text.startsWith("❌ Build Notes incomplete — " + reason + "\n\n")) << result->text.toStdString();
    // The reason is the same for all three attempts because the scripted build changes no files
    // and the folder remains a shell.
    EXPECT_EQ(thoughts(AgentThoughtPhase::situation),
              (QStringList{"Smoke test failed — auto-repair attempt 1/3: " + reason,
                           "Smoke test failed — auto-repair attempt 2/3: " + reason,
                           "Smoke test failed — auto-repair attempt 3/3: " + reason}));
    // No repair plan: each attempt rebuilds the scaffolded folder.
    EXPECT_TRUE(asked.contains("fix browser repair rebuild"));
    // No plan is stored under the repair prompt, so each attempt falls back to one build_project
    // call: three attempts, three paths. The paths are normalized before comparing because the
    // same folder can be spelled in more than one way.
    ASSERT_EQ(buildPaths.size(), 3);
    for (const QString& path : buildPaths)
        EXPECT_EQ(WorkspaceBoundaryGuard::normalizeWorkspacePath(path), folder);
    EXPECT_EQ(engine->live().jobProgress().phase, "Incomplete");
    EXPECT_FALSE(QFileInfo(folder + "/PROJECT.md").exists());
}

TEST_F(AgentEngineLocalPlansTest, RepairPlanRunsOnlyItsScaffoldAndBuildCalls)
{
    const Plan plan = scaffoldPlan();
    plans["build notes"] = plan;
    const QString folder = scaffoldFolder(plan);
    int scaffolds = 0;
    ScriptedTool scaffold("scaffold_project", [folder, &scaffolds](const ToolExecutor::ToolCall&) {
        ++scaffolds;
        // The first call writes the shell, which fails the audit and starts the repair. The second
        // call writes the real sources, so the next audit passes.
        writeProject(folder, scaffolds == 1); // the repair's scaffold writes the real app
        return "✅ Scaffolded Notes → " + folder;
    });
    bool wrote = false;
    ScriptedTool write("write_file", [&wrote](const ToolExecutor::ToolCall&) {
        wrote = true;
        return QString("Wrote");
    });
    // The write_file step stands ahead of the scaffold, so the test shows that it is passed over
    // and does not stop the steps after it.
    plans["fix browser repair rebuild"]
        = Plan{{Step{"write_file", {{"path", folder + "/x.txt"}, {"content", "x"}}},
                Step{"scaffold_project", {{"project_type", "apple_app"}, {"name", "Notes"}, {"path", projects}}}},
               "Repair browser"};

    const std::optional<ToolResult> result = execute("build notes");

    ASSERT_TRUE(result);
    EXPECT_TRUE(result->text.startsWith("✅ Build Notes\n\n")) << result->text.toStdString();
    EXPECT_EQ(scaffolds, 2);
    EXPECT_FALSE(wrote);
    // One entry means that repair stopped after the first attempt that passed, with two of the
    // three attempts left.
    EXPECT_EQ(thoughts(AgentThoughtPhase::situation).size(), 1);
}

TEST_F(AgentEngineLocalPlansTest, BoundaryBlockStopsThePlanAndSkipsRepair)
{
    // The build step is there to prove that the plan stops: it comes after the blocked scaffold
    // and must never run.
    const Plan plan{{Step{"scaffold_project", {{"project_type", "apple_app"}, {"name", "Notes"}, {"path", projects}}},
                     Step{"build_project", {{"path", projects + "/Notes"}}}},
                    "Build Notes"};
    plans["build notes"] = plan;
    const QString blocked = "❌ Outside DUZIVE workspace: /etc/Notes";
    ScriptedTool scaffold("scaffold_project", [blocked](const ToolExecutor::ToolCall&) { return blocked; });
    int builds = 0;
    ScriptedTool build("build_project", [&builds](const ToolExecutor::ToolCall&) {
        ++builds;
        return QString("✅ BUILD SUCCEEDED");
    });

    const std::optional<ToolResult> result = execute("build notes");

    ASSERT_TRUE(result);
    // The stated reason names build_project, the step that was not reached, while the text after
    // it ends with the boundary message from the scaffold that was blocked.
    EXPECT_TRUE(result->text.startsWith("❌ Build Notes incomplete — build_project did not succeed\n\n"))
        << result->text.toStdString();
    EXPECT_TRUE(result->text.endsWith(blocked));
    EXPECT_EQ(builds, 0);
    // Two separate decisions are logged: the remaining steps are dropped, and then the repair is
    // skipped. The check below confirms that the plan source was not even asked for a repair plan.
    EXPECT_EQ(thoughts(AgentThoughtPhase::situation),
              (QStringList{"Stopped — path blocked by workspace boundary (not retrying)",
                           "Auto-repair skipped — workspace boundary block is not retryable"}));
    EXPECT_FALSE(asked.contains("fix browser repair rebuild"));
}

TEST_F(AgentEngineLocalPlansTest, ResultFollowsTheCheckAndTheStepsVerdictsNotTheirWording)
{
    // Each command answers with its own verdict, whatever its words say.
    ScriptedTool terminal("run_terminal", [](const ToolExecutor::ToolCall& call) {
        // The command selects the verdict. "quiet-fail" fails without a cross in its text and
        // "marked" succeeds with one, so a runner that judged by the mark would get both wrong.
        const QString command = call.args.value("command").toString();
        if (command == "fail")
            return ToolResult::failure("❌ command failed");
        if (command == "quiet-fail")
            return ToolResult::failure("exit status 1");
        if (command == "marked")
            return ToolResult::success("❌ 0 tests failed");
        return ToolResult::success("done");
    });
    // Unlike the terminal handler, this one and the build handler return plain text without an
    // explicit verdict. The cases below expect their answers that start with "Error:" to count as
    // failures and "Wrote" to count as success.
    ScriptedTool write("write_file", [](const ToolExecutor::ToolCall& call) {
        return call.args.value("content").toString() == "bad" ? QString("Error: disk full") : QString("Wrote");
    });
    ScriptedTool build("build_project", [](const ToolExecutor::ToolCall&) { return QString("Error: BUILD FAILED"); });

    struct Case {
        const char* label;
        QList<Step> steps;
        QString expected;
        bool ok;
    };
    const QString file = projects + "/Demo/a.txt";
    // A reason after "incomplete" appears only where the fulfillment check itself fails. A failed
    // terminal step fails the plan without one. Step outputs are joined by a blank line, so "done"
    // and "exit status 1" become "done\n\nexit status 1", and a plan without steps ends right
    // after the blank line.
    const QList<Case> cases{
        {"a fulfilled plan with a failed step is incomplete without a reason",
         {Step{"run_terminal", {{"command", "fail"}}}},
         "❌ Demo incomplete\n\n❌ command failed", false},
        {"a step that failed without a mark fails the plan too",
         {Step{"run_terminal", {{"command", "ok"}}}, Step{"run_terminal", {{"command", "quiet-fail"}}}},
         "❌ Demo incomplete\n\ndone\n\nexit status 1", false},
        {"a step that succeeded with a mark in its words leaves the plan complete",
         {Step{"run_terminal", {{"command", "marked"}}}},
         "✅ Demo\n\n❌ 0 tests failed", true},
        {"a failed build of a plan without a scaffold is not repaired",
         {Step{"write_file", {{"path", file}, {"content", "ok"}}}, Step{"build_project", {{"path", projects}}}},
         "❌ Demo incomplete — build_project did not succeed\n\nWrote\n\nError: BUILD FAILED", false},
        {"no successful write",
         {Step{"write_file", {{"path", file}, {"content", "bad"}}}},
         "❌ Demo incomplete — no successful write_file/edit_file\n\nError: disk full", false},
        {"a plan without calls and without a built-in action reports nothing", {}, "✅ Demo\n\n", true},
        {"clean steps", {Step{"run_terminal", {{"command", "ok"}}}}, "✅ Demo\n\ndone", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        plans["demo"] = Plan{c.steps, "Demo"};
        const std::optional<ToolResult> result = execute("demo");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->text, c.expected);
        EXPECT_EQ(result->ok, c.ok);
        // None of these plans contains a scaffold step, so even the failed build must not start a
        // repair.
        EXPECT_FALSE(hasThoughtStartingWith("Smoke test failed"));
        EXPECT_EQ(engine->live().jobProgress().detail, "Demo");
    }
}

TEST_F(AgentEngineLocalPlansTest, ProgressShowsEachStepOfTheSummary)
{
    plans["two"] = Plan{{Step{"run_terminal", {{"command", "a"}}}, Step{"run_terminal", {{"command", "b"}}}}, "Two"};
    ScriptedTool terminal("run_terminal", [](const ToolExecutor::ToolCall&) { return QString("ok"); });
    QStringList seen;
    // The signal is followed during the run because the steps' values are overwritten: afterwards
    // the live state holds only the final one.
    QObject::connect(&engine->live(), &LiveState::jobProgressChanged, engine.get(), [this, &seen] {
        const JobProgressSnapshot& bar = engine->live().jobProgress();
        const QString line = QString::number(bar.fraction) + " " + bar.phase + " " + bar.detail;
        // Repeated signals with the same content are folded into one line, so the list holds
        // changes and not notifications.
        if (seen.isEmpty() || seen.last() != line)
            seen.append(line);
    });

    ASSERT_TRUE(execute("two"));

    // The fraction counts finished steps, not the one under way: step 1 of 2 shows 0/2 = 0, step 2
    // shows 1/2 = 0.5, and 1 appears only with "Complete".
    EXPECT_TRUE(seen.contains("0 Terminal command Step 1/2 · Two"));
    EXPECT_TRUE(seen.contains("0.5 Terminal command Step 2/2 · Two"));
    EXPECT_EQ(seen.last(), "1 Complete Two");
}

TEST_F(AgentEngineLocalPlansTest, BuiltInActionsAnswerAloneWithoutProgress)
{
    // The entry must be recorded before the cases are built, because the first case computes its
    // expected text from the log at that point.
    TaskAuditLog::record("open_project", "Opened the notes project", projects + "/Notes", true);
    const JobProgressSnapshot before = engine->live().jobProgress();
    LocalPlanActions::Request seen;
    // The handler is installed under the plan's summary, which is what selects a built-in action
    // when a plan has no steps. It keeps the request so that the folder and prompt can be checked
    // after the loop.
    engine->agentLoop().localPlans().localPlanActions().install("List project vault",
                                       [&seen](const LocalPlanActions::Request& request, const CancelToken&) {
                                           seen = request;
                                           return ToolResult::success("🔐 Vault is empty");
                                       });

    struct Case {
        QString summary;
        QString root;
        QString expected;
        bool ok;
    };
    // The installed handler's text comes back as it is, without an added check mark or summary.
    // The last two summaries have no handler here and answer with an error built from their own
    // name.
    const QList<Case> cases{
        {"Show audit log", QString(), "✅ " + TaskAuditLog::formatSummary(25), true},
        {"List project vault", QString(), "🔐 Vault is empty", true},
        {"Build DUZIVE in sandbox", QString(), "Error: Build DUZIVE in sandbox is not available in this build yet", false},
        {"Save credential to vault", QString(), "Error: Save credential to vault is not available in this build yet",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.summary.toStdString());
        plans["action"] = Plan{{}, c.summary};
        const std::optional<ToolResult> result = execute("action", c.root);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->text, c.expected);
        EXPECT_EQ(result->ok, c.ok);
    }
    // Only the vault handler writes to this variable, so it still holds that case's request
    // although two other cases ran later. With no root given, its folder is the general projects
    // folder.
    EXPECT_EQ(seen.prompt, "action");
    EXPECT_EQ(seen.folder, AgentToolArgumentRepair::projectsFolder());
    // Comparing with the snapshot taken at the start shows that none of the actions moved the
    // progress bar.
    EXPECT_EQ(engine->live().jobProgress(), before);
    EXPECT_TRUE(engine->live().activities().isEmpty());
    for (const AgentThoughtEntry& entry : engine->live().thoughtLog())
        EXPECT_TRUE(entry.text.startsWith("Direct plan: ")) << entry.text.toStdString();

    // With a project root the action works on that project.
    plans["action"] = Plan{{}, "List project vault"};
    // Only the request matters in this run, so the returned result is dropped.
    execute("action", projects + "/Notes");
    EXPECT_EQ(seen.folder, projects + "/Notes");
}

TEST_F(AgentEngineLocalPlansTest, GameBuildIsProvenOnlyByThePageInItsOwnFolder)
{
    const QString game = projects + "/Games/Orbit";
    ASSERT_TRUE(writeTestFile(game + "/index.html", "<html></html>"));
    // An unrelated page in the working folder must not count for a build without a folder.
    ASSERT_TRUE(writeTestFile(home.root() + "/index.html", "<html></html>"));
    // The working folder is moved to where the unrelated page lies, so a lookup with an empty or
    // relative path would find it and wrongly prove the build.
    QDir::setCurrent(home.root());
    // The path is the parent and the name adds the last part, so the game's own folder is
    // projects/Games/Orbit, where the genuine page was written.
    const Step scaffold3d{"scaffold_3d_game", {{"name", "Orbit"}, {"path", projects + "/Games"}}};

    struct Case {
        const char* label;
        QList<Step> steps;
        bool fulfilled;
    };
    // The genuine page exists in all three cases and the scaffold step is the same, so the path on
    // the build call alone makes the difference. A missing path and an empty one are treated
    // alike, with no fallback to the scaffold's folder.
    const QList<Case> cases{
        {"the page in the game folder", {scaffold3d, Step{"build_game", {{"path", game}}}}, true},
        {"no path on the build call", {scaffold3d, Step{"build_game", {{"engine", "three"}}}}, false},
        {"an empty path on the build call", {scaffold3d, Step{"build_game", {{"path", ""}}}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The session statistics are empty and no tool has run, so the proof of a build can come
        // only from the page on disk.
        const PlanFulfillment check
            = PlanFulfillment::localPlanFulfilled(Plan{c.steps, "Orbit"}, QString(), AgentSessionStats{});
        EXPECT_EQ(check.fulfilled, c.fulfilled);
        if (!c.fulfilled) {
            EXPECT_EQ(check.reason, "build_game did not succeed");
        }
    }
}

TEST_F(AgentEngineLocalPlansTest, OpensTheLastGeneratedImageWhenAsked)
{
    // A stand-in opener that records what it was asked to open.
    const QString bin = home.path("bin");
    const QString record = home.path("opened.txt");
    // The script writes to a temporary name and then renames it, so the record appears only when
    // its content is complete. The wait below relies on that, since it checks for nothing but the
    // file's existence. One arg() call fills all three "%1" markers and leaves printf's "%s"
    // alone.
    ASSERT_TRUE(writeTestFile(bin + "/xdg-open",
                              QString("#!/bin/sh\nprintf '%s' \"$@\" > '%1.tmp' && mv '%1.tmp' '%1'\n")
                                  .arg(record)
                                  .toUtf8()));
    // Without the execute permission, the search through PATH would not run this script.
    QFile::setPermissions(bin + "/xdg-open", QFile::permissions(bin + "/xdg-open") | QFileDevice::ExeOwner);
    const QByteArray savedPath = qgetenv("PATH");
    // The folder goes in front of the saved value, so this xdg-open is found before an installed
    // one while other commands stay reachable.
    qputenv("PATH", QFile::encodeName(bin) + ":" + savedPath);

    const QString first = projects + "/first.png";
    const QString second = projects + "/second.png";
    ASSERT_TRUE(writeTestFile(first, QByteArray(9000, 'a')));
    ASSERT_TRUE(writeTestFile(second, QByteArray(9000, 'b')));
    int call = 0;
    // The message does not name the file, so the path to open has to come from the MediaCreated
    // effect. The two calls report different files, which lets the test tell the last image from
    // the first.
    ScriptedTool image("generate_image", [&call, first, second](const ToolExecutor::ToolCall&) {
        ++call;
        const QString saved = call == 1 ? first : second;
        return ToolResult::success("✅ Image saved", {ToolEffects::MediaCreated{saved}});
    });
    // Neither the summary nor the steps mention opening, so that wish has to be taken from the
    // user's prompt.
    plans["generate an image of a cat and open it"] = Plan{
        {Step{"generate_image", {{"prompt", "cat"}}}, Step{"generate_image", {{"prompt", "cat"}}}}, "Draw a cat"};
    engine->chatPanel().rememberUserPrompt("generate an image of a cat and open it");

    const std::optional<ToolResult> result = execute("generate an image of a cat and open it");
    // PATH is restored before the first assertion after the run, because a failed ASSERT leaves
    // the test at once and would carry the changed value into later tests.
    qputenv("PATH", savedPath);

    ASSERT_TRUE(result);
    EXPECT_EQ(call, 2);
    EXPECT_EQ(activity("Opened image"), std::optional<QString>("second.png"));
    EXPECT_TRUE(result->text.contains("Opened")) << result->text.toStdString();
    // The opener is a separate process and may still be running when the plan has returned. The
    // wait polls every 10 ms and gives up after 5 seconds, and the ASSERT on opening the record
    // then reports the failure.
    QDeadlineTimer deadline(5000);
    while (!QFile::exists(record) && !deadline.hasExpired())
        QThread::msleep(10);
    QFile opened(record);
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    // Only the end is compared, so the check holds whether the opener is given a plain path or a
    // file URL.
    EXPECT_TRUE(opened.readAll().endsWith("second.png"));
}

} // namespace
