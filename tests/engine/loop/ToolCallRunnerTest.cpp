/*
 * Drives single tool calls through the engine and checks all they leave behind: the returned text,
 * the conversation the model reads, chat rows, counters, build errors, terminal scopes and calls
 * to the workspace. A ScriptedTool usually replaces the handler, so a test chooses text, verdict
 * and effects separately; a few tests use the real tools on files and shell commands. `run` holds
 * the state of the current run and `engine` the state the user sees, and several tests compare the
 * two. Where rows must not influence each other, both are made anew inside the loop.
 */
#include "engine/AgentToolFixture.h"

#include "platform/NotificationHub.h"
#include "services/engine/live/ToolCallWording.h"
#include "services/jobs/JobProgress.h"
#include "services/routing/ModelRegistry.h"
#include "services/tools/TerminalStream.h"
#include "services/workspace/ProjectMemoryStore.h"
#include "support/EventLoopWait.h"
#include "support/RunPartsSeed.h"

#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>

namespace {

class AgentEngineToolCallTest : public AgentToolFixture {
protected:
    // Reads a call message back as JSON. Broken JSON gives an empty object, so a badly escaped
    // name shows up as a missing one.
    static QJsonObject parsedCall(const QMap<QString, QString>& message)
    {
        return QJsonDocument::fromJson(message.value("content").toUtf8()).object();
    }
};

} // namespace

// The call's typed verdict, not its wording, decides the build error, the counters, the
// chat's treatment and the thought phase: a success may read "❌", a failure "✅".
TEST_F(AgentEngineToolCallTest, ResultVerdictDecidesBookkeepingChatAndThoughtPhase)
{
    // Pairs a verdict with a text that often points the other way, so an engine that judged by the
    // wording would fail some rows.
    struct Case {
        bool ok;
        const char* output;
        bool errorMarked; // lastBuildError set, stats count no success
    };
    const Case cases[] = {
        {false, "Error: disk full", true},
        {true, "❌ odd, but done", false},
        {false, "done ✅", true},
        // An edit's text is its own wording, which may quote what it changed: only a
        // program's output is read for "error:" (below).
        {true, "Replaced log(\"compile error: missing brace\")", false},
        {true, "errors found: none", false},
        {true, "Wrote 12 bytes", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        // Rows, thoughts, activities and the build error live in the engine, so a fresh one keeps
        // a failure in one row from marking the next. The run context is reset with it for the
        // same reason.
        engine = std::make_unique<AgentEngine>();
        run = AgentRunContext{};
        const QString output = QString::fromUtf8(c.output);
        const ToolResult scripted{c.ok, output, {}};
        ScriptedTool edit("edit_file", ToolExecutor::ToolHandler([scripted](const ToolExecutor::ToolCall&) { return scripted; }));
        AIMessages conversation;

        const QString result = runTool("edit_file", {{"path", projects + "/A/x.swift"}}, conversation);

        EXPECT_EQ(result, output);
        // For {false, "done ✅"} the error is set and no change is counted; for {true, "❌ odd, but
        // done"} it is the other way round.
        EXPECT_EQ(RunPartsSeed(engine->runs()).build().lastBuildError().has_value(), c.errorMarked);
        EXPECT_EQ(run.stats.mutationsSucceeded, c.errorMarked ? 0 : 1);
        // A failed call takes the quiet failure path, with no tool line, and its thought is a diagnosis.
        EXPECT_EQ(rowsOf(ChatMessageRole::toolLog).size(), c.ok ? 1 : 0);
        EXPECT_EQ(engine->live().activities().first().icon,
                  c.ok ? ToolCallWording::activityIcon("edit_file") : QString("xmark.circle.fill"));
        // The thought is the call's display line, an arrow and the output. The text is the same
        // for both verdicts; only the phase it is filed under differs.
        const QString thought = ToolCallWording::derozuStyleLine("edit_file", {{"path", projects + "/A/x.swift"}})
            + " → " + output;
        EXPECT_TRUE(thoughtsOf(c.ok ? AgentThoughtPhase::tool : AgentThoughtPhase::diagnosis).contains(thought));
        ASSERT_EQ(conversation.size(), 2);
        EXPECT_EQ(conversation[1].value("role"), "user");
        EXPECT_TRUE(conversation[1].value("content").startsWith("Tool result:\n" + output + "\n\nKeep going"));
    }
}

// A program's own "error:" in a call's output is the run's build error; the engine's live
// status shows it only for a run whose build state is the engine's, so a background job's
// failing command never becomes the foreground's diagnosis.
TEST_F(AgentEngineToolCallTest, BuildErrorIsTheRunsOwnAndPublishedOnlyByThePublishingRun)
{
    // Splits the result in two because one call can mark the run without marking the engine, as
    // the second row does.
    struct Case {
        const char* tool;
        const char* output;
        bool publishes;
        bool runError;    // the run's own last build error
        bool engineError; // the engine's
    };
    // "0 errors, all done" has no "error:" in it and marks nothing. The read_file row does have
    // it, but as the content of a file, so it marks nothing either.
    const Case cases[] = {
        {"run_terminal", "main.c:3:1: error: expected ';'", true, true, true},
        {"run_terminal", "main.c:3:1: error: expected ';'", false, true, false},
        {"run_terminal", "0 errors, all done", true, false, false},
        {"read_file", "log(\"error: retry\")", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + (c.publishes ? " published" : " background"));
        engine = std::make_unique<AgentEngine>();
        run = AgentRunContext{};
        // Set after the reset above, which would wipe it, and before the call that reads it.
        run.publishesBuildState = c.publishes;
        const ToolResult scripted = ToolResult::success(QString::fromUtf8(c.output));
        ScriptedTool tool(c.tool, ToolExecutor::ToolHandler([scripted](const ToolExecutor::ToolCall&) { return scripted; }));
        AIMessages conversation;

        // One set of arguments serves both tools: run_terminal has its command and read_file its
        // path.
        runTool(c.tool, {{"command", "make"}, {"path", projects + "/A/x.c"}}, conversation, false, projects + "/A");

        EXPECT_EQ(run.lastBuildError.has_value(), c.runError);
        EXPECT_EQ(RunPartsSeed(engine->runs()).build().lastBuildError().has_value(), c.engineError);
    }
}

// A build clears or sets the build error by the verdict its build reported, whatever
// its text says.
TEST_F(AgentEngineToolCallTest, BuildVerdictClearsOrSetsTheBuildError)
{
    // `built` is the reported verdict; the text of each row is chosen to say the opposite.
    struct Case {
        const char* output;
        bool built;
        bool errorAfter;
    };
    const Case cases[] = {
        {"❌ odd wording", true, false},
        {"done ✅", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        engine = std::make_unique<AgentEngine>();
        run = AgentRunContext{};
        // Gives the successful row something to clear; with no earlier error, an engine that never
        // cleared it would pass too.
        RunPartsSeed(engine->runs()).build().recordBuildError(QStringLiteral("an earlier failure"));
        const QString folder = projects + "/Built";
        // Here the call is a success even when the build is not, since `c.built` goes into the
        // effect. That is the value the counters and the build error must follow.
        const ToolResult scripted = ToolResult::success(QString::fromUtf8(c.output), {ToolEffects::BuildFinished{folder, c.built}});
        ScriptedTool build("build_project", ToolExecutor::ToolHandler([scripted](const ToolExecutor::ToolCall&) { return scripted; }));
        AIMessages conversation;

        runTool("build_project", {{"path", folder}, {"project_type", "cpp_app"}}, conversation, false, folder);

        EXPECT_EQ(RunPartsSeed(engine->runs()).build().lastBuildError().has_value(), c.errorAfter);
        EXPECT_EQ(run.stats.buildsSucceeded, c.built ? 1 : 0);
    }
}

TEST_F(AgentEngineToolCallTest, WriteFileReachesDiskCanvasAndCallbacks)
{
    const QString file = projects + "/Demo/Sources/App.swift";
    AIMessages conversation;

    const QString output = runTool("write_file", {{"path", file}, {"content", "import SwiftUI\n"}}, conversation);

    QFile written(file);
    // Stops here if the file is missing, printing the tool's answer, because the checks below
    // would only repeat that failure.
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << output.toStdString();
    EXPECT_EQ(written.readAll(), "import SwiftUI\n");
    EXPECT_EQ(workspaceActions.mutated, QStringList{file});
    // The canvas carries path, content and a language name, "Swift" for a .swift file.
    EXPECT_EQ(workspaceActions.canvases,
              (QList<RecordingWorkspaceActions::Canvas>{{file, "import SwiftUI\n", "Swift"}}));
    ASSERT_EQ(rowsOf(ChatMessageRole::canvas).size(), 1);
    EXPECT_EQ(rowsOf(ChatMessageRole::canvas).first().canvasContent, "import SwiftUI\n");
    // The two counters are separate: this one counts the write call, the next one a change that
    // took effect. They part when a project memory rule blocks the write, which leaves 1 and 0.
    EXPECT_EQ(run.stats.filesWritten, 1);
    EXPECT_EQ(run.stats.mutationsSucceeded, 1);
    // The foreground run's counters are the ones shown.
    EXPECT_EQ(RunPartsSeed(engine->runs()).build().stats(), run.stats);

    // Empty content: the file is still reported changed, but there is nothing to show.
    workspaceActions.mutated.clear();
    runTool("write_file", {{"path", projects + "/Demo/empty.txt"}, {"content", ""}}, conversation);
    EXPECT_EQ(workspaceActions.mutated, QStringList{projects + "/Demo/empty.txt"});
    // Still the one canvas from App.swift.
    EXPECT_EQ(workspaceActions.canvases.size(), 1);

    // A background job's write shows its canvas row too, but no tool line.
    const qsizetype toolLines = rowsOf(ChatMessageRole::toolLog).size();
    runTool("write_file", {{"path", projects + "/Demo/bg.txt"}, {"content", "x"}}, conversation, false);
    // App.swift and bg.txt give two rows; empty.txt added none.
    EXPECT_EQ(rowsOf(ChatMessageRole::canvas).size(), 2);
    EXPECT_EQ(rowsOf(ChatMessageRole::toolLog).size(), toolLines);
}

TEST_F(AgentEngineToolCallTest, ConversationKeepsTheModelsArgumentsAndEscapesTheName)
{
    // Keeps the arguments as the handler received them, to set against those the model wrote.
    QJsonObject dispatched;
    ScriptedTool build("build_project", [&dispatched](const ToolExecutor::ToolCall& call) {
        dispatched = QJsonObject::fromVariantMap(call.args);
        return QString("✅ BUILD SUCCEEDED");
    });
    const QJsonObject written{{"project_type", "apple_app"}};
    AIMessages conversation;

    // The call has no path, and the folder passed last is what the engine can complete it from.
    runTool("build_project", written, conversation, true, projects);

    // The dispatcher worked on a completed folder; the model sees what it wrote.
    EXPECT_TRUE(dispatched.contains("path"));
    ASSERT_EQ(conversation.size(), 2);
    EXPECT_EQ(conversation[0].value("role"), "assistant");
    // QJsonObject writes its keys sorted, which would put "arguments" before "name". The expected
    // text has the name first, so the message cannot be one serialised object.
    EXPECT_EQ(conversation[0].value("content"), R"({"name":"build_project","arguments":{"project_type":"apple_app"}})");
    EXPECT_EQ(run.stats.buildsSucceeded, 1);

    // A name the model made up cannot break the object.
    const QString odd = QString("we\"ird\\tool");
    const QString output = runTool(odd, {{"a", 1}}, conversation);
    EXPECT_TRUE(output.startsWith("Error: unknown tool"));
    // Index 2, because the first call and its result take 0 and 1.
    const QJsonObject call = parsedCall(conversation[2]);
    EXPECT_EQ(call.value("name").toString(), odd);
    EXPECT_EQ(call.value("arguments").toObject(), QJsonObject({{"a", 1}}));
    EXPECT_TRUE(conversation[2].value("content").startsWith(R"({"name":)"));
}

TEST_F(AgentEngineToolCallTest, MediaGuardRefusesWithoutTouchingConversationOrChat)
{
    // Connected before the call, as a spy sees only later signals. The hub is shared by the
    // process, so the loop at the end looks at names and does not count signals.
    QSignalSpy posted(&NotificationHub::shared(), &NotificationHub::posted);
    // The guard judges the remembered user prompt, not the arguments of the tool call, so this
    // must come before the call.
    engine->chatPanel().rememberUserPrompt("Build me a calculator app for macOS");
    // Starts with one message, so a size of 1 afterwards means that neither the call nor the
    // refusal was added.
    AIMessages conversation{{{"role", "system"}, {"content", "s"}}};
    const qsizetype rows = engine->live().messages().size();

    const QString refusal = runTool("generate_image", {{"prompt", "a cat"}}, conversation);

    EXPECT_EQ(refusal, "❌ generate_image blocked — this task is code/build/scaffold, not media generation. Use "
                       "scaffold_project, write_file, or build_project.");
    EXPECT_EQ(conversation.size(), 1);
    // Only the work record made before the guard reaches the chat.
    ASSERT_EQ(engine->live().messages().size(), rows + 1);
    EXPECT_EQ(engine->live().messages().last().role, ChatMessageRole::workTrace);
    // The counter goes up before the guard refuses, so it tells how many calls were made, not how
    // many ran.
    EXPECT_EQ(run.stats.otherTools, 1); // counted all the same
    EXPECT_EQ(engine->live().workTrace().size(), 1);
    EXPECT_EQ(engine->terminalStream().depth(), 0);
    // Delivers posts still waiting in the event queue. Without it a progress notice sent late
    // would escape the check below.
    QCoreApplication::processEvents();
    for (const QList<QVariant>& signal : posted)
        EXPECT_NE(signal.at(0).toString(), JobProgress::updatedNotification());
}

// Clips, 3D models and story videos are media requests of their own; a build is not.
TEST_F(AgentEngineToolCallTest, MediaGuardLetsVideoAndModelRequestsThrough)
{
    // Scripted to answer with "✅", so the first character of the output tells a call that ran from
    // one the guard refused with "❌".
    const ScriptedTool video("generate_video", [](const ToolExecutor::ToolCall&) { return QString("✅ Video saved → /v.mp4"); });
    const ScriptedTool model("generate_3d", [](const ToolExecutor::ToolCall&) { return QString("✅ 3D model GLB → /m.glb"); });
    // The last row matters most: "3D" appears in the prompt, but the request is to build a game,
    // so generate_3d stays blocked.
    const struct {
        const char* prompt;
        const char* tool;
        bool runs;
    } cases[] = {
        {"make a short video clip of a harbour at night", "generate_video", true},
        {"tell the story of a lighthouse keeper as a narrated story video", "generate_video", true},
        {"generate a 3D model of a brass teapot", "generate_3d", true},
        {"Build me a calculator app for macOS", "generate_video", false},
        {"Build me a 3D game for the web", "generate_3d", false},
    };
    for (const auto& c : cases) {
        // Replaces the prompt of the row before; the engine itself is kept for all rows.
        engine->chatPanel().rememberUserPrompt(c.prompt);
        AIMessages conversation{{{"role", "system"}, {"content", "s"}}};
        const QString output = runTool(c.tool, {{"prompt", "x"}}, conversation);
        EXPECT_EQ(output.startsWith("✅"), c.runs) << c.prompt << ": " << output.toStdString();
    }
}

TEST_F(AgentEngineToolCallTest, ImageRequestPostsTheGpuNoticeAndRuns)
{
    QVariantMap notice;
    // The connection is kept so that it can be cut below: the lambda writes to a local variable,
    // while the shared hub lives on after the test.
    const QMetaObject::Connection watch = QObject::connect(
        &NotificationHub::shared(), &NotificationHub::posted, [&notice](const QString& name, const QVariantMap& info) {
            // Other notices pass through the same signal. If several progress notices arrive, the
            // last one is kept.
            if (name == JobProgress::updatedNotification())
                notice = info;
        });
    engine->chatPanel().rememberUserPrompt("generate an image of a red fox in the snow");
    // A failing tool is enough here, as the notice announces the attempt and does not depend on
    // its outcome.
    ScriptedTool image("generate_image", [](const ToolExecutor::ToolCall&) { return QString("Error: no GPU server"); });
    AIMessages conversation;

    const QString output = runTool("generate_image", {{"prompt", "fox"}}, conversation);
    QCoreApplication::processEvents();
    QObject::disconnect(watch);

    EXPECT_EQ(output, "Error: no GPU server");
    EXPECT_EQ(notice.value("fraction").toDouble(), 0.12);
    EXPECT_EQ(notice.value("detail").toString(), "Connecting to GPU server…");
    EXPECT_EQ(notice.value("phase").toString(), JobProgress::toolLabel("generate_image"));
    // Call and result are both there although the tool failed, unlike a refusal by the media
    // guard, which adds nothing.
    EXPECT_EQ(conversation.size(), 2);
}

TEST_F(AgentEngineToolCallTest, TheSystemAuditReportsEachCheckToTheRunBeforeItsResult)
{
    AIMessages conversation;
    const int shownBefore = workspaceActions.terminalShown;
    // Only a path is formed here; nothing creates the folder, so the project check has to report
    // it as not on disk.
    const QString missing = home.path("Missing");

    const QString report = runTool("duzive_system_audit", {}, conversation, true, missing);

    EXPECT_TRUE(report.startsWith("## DUZIVE Feature Audit\n")) << report.toStdString();
    EXPECT_TRUE(report.contains("| VoiceRecorder-Pro | ❌ | Project folder not on disk |")) << report.toStdString();
    EXPECT_GT(workspaceActions.terminalShown, shownBefore);
    // The checks report from the worker that runs them: their lines reach the run
    // through the main thread's queue.
    const auto failureInFeed = [this] {
        for (const LiveActivityFeedEntry& entry : engine->live().liveActivityFeed()) {
            if (entry.kind == LiveActivityFeedKind::audit && entry.title == "❌ VoiceRecorder-Pro integration")
                return true;
        }
        return false;
    };
    // Runs the event loop until the line appears or the wait gives up. Reading the feed straight
    // after runTool could come too early, with the line still in the queue.
    EXPECT_TRUE(processEventsUntil(failureInFeed));
    // The start and every check are situation lines, each before the line that shows the result.
    const QStringList situations = thoughtsOf(AgentThoughtPhase::situation);
    // Each table row starts with a line break, a bar and a space. The start line has no check of
    // its own, so the report needs one such row more than it has checks for the counts to agree.
    EXPECT_EQ(situations.size(), report.count("\n| ")) << situations.join('\n').toStdString();
    // -1 means not found. With no check the ASSERT stops the test, and with no result line the
    // last comparison fails, as -1 is not greater than a valid index.
    qsizetype lastCheck = -1;
    qsizetype resultLine = -1;
    const QList<AgentThoughtEntry>& thoughts = engine->live().thoughtLog();
    // Keeps overwriting `lastCheck`, so it ends at the last situation line. The result has to lie
    // after that one, and so after all of them.
    for (qsizetype i = 0; i < thoughts.size(); ++i) {
        if (thoughts[i].phase == AgentThoughtPhase::situation)
            lastCheck = i;
        else if (thoughts[i].text.contains(" → ## DUZIVE Feature Audit"))
            resultLine = i;
    }
    ASSERT_GE(lastCheck, 0);
    EXPECT_GT(resultLine, lastCheck);
    EXPECT_TRUE(conversation[1].value("content").startsWith("Tool result:\n## DUZIVE Feature Audit\n"));
}

// Uses the real terminal tool for two commands, one that succeeds and one that exits with 3, then
// a scripted tool that does not stream for contrast.
TEST_F(AgentEngineToolCallTest, StreamingToolsLogOnlyTheirEndAndCloseTheirScope)
{
    AIMessages conversation;

    const QString ok = runTool("run_terminal", {{"command", "echo streamed-marker"}}, conversation, true, projects);
    EXPECT_TRUE(ok.contains("streamed-marker")) << ok.toStdString();
    EXPECT_EQ(engine->terminalStream().depth(), 0);
    // The handler is reached through ToolExecutor itself, not through the engine. If it stayed set
    // after the call, output of a later command could go to a scope that is already closed.
    EXPECT_FALSE(ToolExecutor::terminalStreamHandler());
    EXPECT_GE(workspaceActions.terminalShown, 1);
    EXPECT_TRUE(engine->live().terminalLog().contains("— done"));

    // Empties the log so that "— done" from the first command cannot satisfy a check on the
    // second.
    engine->activity().clearLog();
    const QString failed = runTool("run_terminal", {{"command", "echo boom >&2; exit 3"}}, conversation, true, projects);
    QCoreApplication::processEvents();
    const QString log = engine->live().terminalLog();
    // The expected end line follows the wording of the result: a text that starts with "❌" or
    // holds "error:" must be logged as failed, cut to its first 160 characters, and other text as
    // done.
    if (failed.startsWith("❌") || failed.toLower().contains("error:"))
        EXPECT_TRUE(log.contains("— failed: " + failed.left(160))) << log.toStdString();
    else
        EXPECT_TRUE(log.contains("— done")) << log.toStdString();
    // The whole output is never copied in a second time.
    EXPECT_FALSE(log.contains("Tool result"));

    // A tool that does not stream logs its whole output.
    ScriptedTool read("read_file", [](const ToolExecutor::ToolCall&) { return QString("line one\nline two"); });
    runTool("read_file", {{"path", projects + "/x"}}, conversation);
    EXPECT_TRUE(engine->live().terminalLog().contains("line one\nline two"));
}

// The views follow what a tool reports it did, whatever its text says.
TEST_F(AgentEngineToolCallTest, ReportedEffectsOpenProjectsAndTheBrowser)
{
    AIMessages conversation;

    // The text names no folder, so the path that is opened can only come from the effect.
    ScriptedTool scaffold("scaffold_project", [this](const ToolExecutor::ToolCall&) {
        return ToolResult::success("All set, have fun", {ToolEffects::ProjectScaffolded{projects + "/Fox"}});
    });
    runTool("scaffold_project", {{"name", "Fox"}}, conversation, true, projects);
    EXPECT_EQ(workspaceActions.opened, (QList<std::pair<QString, bool>>{{projects + "/Fox", true}}));
    // The changed path is `projects`, the folder that holds the new project, and not the project
    // folder itself.
    EXPECT_EQ(workspaceActions.mutated, QStringList{projects});

    // A text that names a folder opens nothing when the tool reports no effect.
    ScriptedTool terminal("run_terminal", [this](const ToolExecutor::ToolCall&) {
        return QString("Scaffolded apple_app\n✅ Created → " + projects + "/Fox\nOpened in Xcode → " + projects + "/Fox");
    });
    runTool("run_terminal", {{"command", "echo hi"}}, conversation);
    EXPECT_EQ(workspaceActions.opened.size(), 1);

    // A click can report a navigation without knowing the address. That still reaches the browser
    // view, as an empty string, and is the first entry in the list checked below.
    ScriptedTool browser("browser_click", [](const ToolExecutor::ToolCall&) {
        return ToolResult::success("clicked", {ToolEffects::BrowserNavigated{}});
    });
    ScriptedTool navigate("browser_navigate", [](const ToolExecutor::ToolCall& call) {
        return ToolResult::success("loaded", {ToolEffects::BrowserNavigated{call.args.value("url").toString()}});
    });
    runTool("browser_click", {{"text", "OK"}}, conversation);
    runTool("browser_navigate", {{"url", "http://127.0.0.1:1/"}}, conversation);
    EXPECT_EQ(workspaceActions.browsed, (QStringList{"", "http://127.0.0.1:1/"}));
}

// The real terminal tool reports the project a command opened in Xcode.
TEST_F(AgentEngineToolCallTest, TerminalCommandThatOpensXcodeOpensItsFolder)
{
    AIMessages conversation;
    // The command only echoes the words, so no application starts; the tool recognises the open
    // command in the text all the same. It reports the folder around the project, so
    // Fox/Fox.xcodeproj becomes Fox.
    runTool("run_terminal", {{"command", "echo open -a Xcode '" + projects + "/Fox/Fox.xcodeproj'"}}, conversation);
    EXPECT_EQ(workspaceActions.opened, (QList<std::pair<QString, bool>>{{projects + "/Fox", false}}));
}

// Opening a path that is not there switches no project.
TEST_F(AgentEngineToolCallTest, OpeningAMissingPathOpensNoProject)
{
    AIMessages conversation;
    runTool("open_item", {{"path", projects + "/Nowhere/App.xcodeproj"}}, conversation);
    EXPECT_TRUE(workspaceActions.opened.isEmpty());
}

// A write that was refused or failed shows no canvas and reports no changed file.
TEST_F(AgentEngineToolCallTest, RefusedOrFailedWritesShowNothing)
{
    // An ordinary file where the second case needs a folder. The path lies inside the workspace,
    // so that write gets past the location rule and fails on disk.
    ASSERT_TRUE(writeTestFile(projects + "/Demo/plain", "a file, not a folder"));
    const struct {
        const char* label;
        QString path;
    } cases[] = {
        {"outside the workspace", QStringLiteral("/etc/duzive-test.txt")},
        {"a file in the way", projects + "/Demo/plain/inner.txt"},
    };
    // The recorded actions are not cleared between rows, so a canvas or change from the first row
    // would fail the second as well.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        AIMessages conversation;
        const QString output = runTool("write_file", {{"path", c.path}, {"content", "hello"}}, conversation);
        EXPECT_FALSE(output.startsWith("Wrote")) << output.toStdString();
        EXPECT_TRUE(workspaceActions.canvases.isEmpty());
        EXPECT_TRUE(workspaceActions.mutated.isEmpty());
        EXPECT_TRUE(rowsOf(ChatMessageRole::canvas).isEmpty());
    }
}

TEST_F(AgentEngineToolCallTest, MaxModeHintOnlyForWritesAndBuildsInMaxMode)
{
    // The hint needs a bound registry and max mode as well as a suitable tool. The steps add one
    // condition at a time, and the hint appears only when all are met.
    EXPECT_EQ(engine->agentLoop().tools().maxModeWriteHint("write_file"), ""); // no registry bound
    ModelRegistry registry;
    engine->bindRegistry(&registry);
    registry.setAgentMode(AgentMode::fast);
    EXPECT_EQ(engine->agentLoop().tools().maxModeWriteHint("write_file"), "");
    registry.setAgentMode(AgentMode::max);
    for (const char* name : {"write_file", "edit_file", "build_project"})
        EXPECT_TRUE(engine->agentLoop().tools().maxModeWriteHint(name).startsWith("\n\nMax mode: code must include")) << name;
    EXPECT_EQ(engine->agentLoop().tools().maxModeWriteHint("read_file"), "");

    ScriptedTool edit("edit_file", [](const ToolExecutor::ToolCall&) { return QString("Edited"); });
    AIMessages conversation;
    runTool("edit_file", {{"path", projects + "/a.swift"}}, conversation);
    // The hint comes last in the result message, after the output and the usual instructions.
    EXPECT_TRUE(conversation[1].value("content").endsWith("After build_project use run_project_tests."));
    // The registry is a local variable and the engine holds only its address, so it must be
    // unbound before the test returns and destroys it.
    engine->bindRegistry(nullptr);
}

// When the host's `offload` hook returns a result, that result takes the place of the local
// handler's, and the later steps treat it like any other.
TEST_F(AgentEngineToolCallTest, OffloadedStepSkipsTheDispatcher)
{
    bool ranHere = false;
    ScriptedTool build("build_project", [&ranHere](const ToolExecutor::ToolCall&) {
        ranHere = true;
        return QString("local");
    });
    // The hook is a coroutine. It takes its arguments by value, so they live in its frame and stay
    // valid if it is suspended.
    hostServices.offload = [](QString name, QVariantMap, std::optional<QString>, std::optional<QString>,
                              CancelToken) -> QCoro::Task<std::optional<ToolResult>> {
        co_return ToolResult::success(QString("remote ") + name + " ✅ BUILD SUCCEEDED");
    };
    AIMessages conversation;

    const QString output = runTool("build_project", {{"path", projects + "/Fox"}}, conversation);

    EXPECT_FALSE(ranHere);
    // The folder holds no sources yet, so the engine adds its placeholder-shell warning.
    EXPECT_TRUE(output.startsWith("remote build_project ✅ BUILD SUCCEEDED"));
    EXPECT_TRUE(std::any_of(engine->live().thoughtLog().cbegin(), engine->live().thoughtLog().cend(), [](const auto& entry) {
        return entry.text.startsWith("☁️ Heavy step on ");
    }));
    // The remote build counts for the run just as a local one would.
    EXPECT_EQ(run.stats.buildsSucceeded, 1);
    EXPECT_EQ(engine->terminalStream().depth(), 0);
}

TEST_F(AgentEngineToolCallTest, MissionWorkerCountsInstantSlicesOnlyForCleanFileSteps)
{
    const QUuid worker = QUuid::createUuid();
    // The mission must exist before a worker can be registered, and the worker before its calls,
    // since the job id is what links a call to a slice. Index 0 is the first of the three slices.
    engine->missions().startWorkerMission("goal", {"slice 1", "slice 2", "slice 3"}, "ctx", std::nullopt);
    engine->missions().registerWorkerJob(worker, 0);
    // Both handlers hold this by reference, so assigning a failure to it further down changes what
    // they return without scripting them again.
    ToolResult output = ToolResult::success("done");
    ScriptedTool list("list_directory", ToolExecutor::ToolHandler([&output](const ToolExecutor::ToolCall&) { return output; }));
    ScriptedTool make("create_directory", ToolExecutor::ToolHandler([&output](const ToolExecutor::ToolCall&) { return output; }));
    AIMessages conversation;

    // Of the three calls only this one counts. The listing succeeds but changes no file, and the
    // last create_directory fails, so the total is 1.
    runTool("create_directory", {{"path", projects + "/A"}}, conversation, false, std::nullopt, worker);
    runTool("list_directory", {{"path", projects}}, conversation, false, std::nullopt, worker);
    output = ToolResult::failure("❌ nope");
    runTool("create_directory", {{"path", projects + "/B"}}, conversation, false, std::nullopt, worker);

    EXPECT_EQ(engine->missions().hyperMission()->instantMicroCompleted, 1);
    EXPECT_EQ(engine->live().hyperMissionLog().filter("instant").size(), 1);
    // A worker's calls never reach the chat.
    EXPECT_TRUE(rowsOf(ChatMessageRole::toolLog).isEmpty());
}

TEST_F(AgentEngineToolCallTest, ProjectMemoryRuleBlocksTheWriteAndTellsTheModel)
{
    // The rule names only the file, ContentView.swift, while the write uses its full path, so the
    // engine has to match the one within the other.
    const QString root = projects + "/Locked";
    const QString target = root + "/Sources/ContentView.swift";
    ProjectMemoryStore::Memory memory;
    memory.doNot.append({QUuid::createUuid(), ProjectMemoryStore::EntryKind::doNot,
                         "never touch ContentView.swift", QDateTime::currentDateTimeUtc()});
    // Stored on disk under the project root, not in the engine. Both passes below therefore find
    // the same rule, although each makes a new engine.
    ASSERT_TRUE(writeTestFile(ProjectMemoryStore::memoryFilePath(root),
                              QJsonDocument(memory.toJson()).toJson(QJsonDocument::Compact)));

    for (const bool logToChat : {true, false}) {
        SCOPED_TRACE(logToChat);
        engine = std::make_unique<AgentEngine>();
        run = AgentRunContext{};
        AIMessages conversation;

        // `root` is passed as the run's folder, and the memory file belongs to that folder.
        const QString refusal
            = runTool("write_file", {{"path", target}, {"content", "struct X {}"}}, conversation, logToChat, root);

        EXPECT_TRUE(refusal.startsWith("⛔ PROJECT MEMORY BLOCK — edit NOT applied.\n\nUser previously said ("));
        // The refusal must come before the write; a file that was written and then reported as
        // blocked would fail here.
        EXPECT_FALSE(QFile::exists(target));
        ASSERT_EQ(conversation.size(), 2);
        EXPECT_TRUE(conversation[0].value("content").startsWith(R"({"name":"write_file")"));
        // The heading differs from the usual "Tool result:", and the closing sentence tells the
        // model to answer the user instead of going on with the task.
        EXPECT_EQ(conversation[1].value("content"),
                  "Tool blocked by project memory:\n" + refusal
                      + "\n\nRespond to the user — do not retry this edit until they confirm override.");
        // Counted as a call, never as a change.
        EXPECT_EQ(run.stats.filesWritten, 1);
        EXPECT_EQ(run.stats.mutationsSucceeded, 0);
        const QList<ChatMessage> replies = rowsOf(ChatMessageRole::assistant);
        EXPECT_EQ(replies.size(), logToChat ? 1 : 0);
        // A refusal row, though its "⛔" is none of the marks a failure's words begin with.
        if (logToChat) {
            EXPECT_EQ(replies.first().failure, ChatFailureKind::failed);
        }
        // Compares two truth values: the activity must be there when the call speaks to the chat
        // and absent when it does not. The empty check guards `first()`.
        EXPECT_EQ(!engine->live().activities().isEmpty() && engine->live().activities().first().title == "Memory block", logToChat);
        EXPECT_TRUE(rowsOf(ChatMessageRole::canvas).isEmpty());
        // The early return on a block must also leave no terminal scope open.
        EXPECT_EQ(engine->terminalStream().depth(), 0);
    }
}
