/*
 * Runs the research-first route on real project folders, with scripted scaffold and docs tools and
 * the research pass itself real. The route creates a minimal project, posts the research report,
 * has the documents written and hands its results on through the run's composedPrompt,
 * researchNotes and rootSnapshot. The tests follow that path when it succeeds, when the scaffold
 * fails, when the run is stopped inside a tool and when the army is enabled. The last test needs
 * no route: it checks how the project folder is chosen from a plan.
 */
#include "engine/runs/routes/ForegroundBuildRouteFixture.h"

#include "services/engine/runs/ResearchBootstrapRoot.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/chat/ResearchEngine.h"
#include "services/projects/ProjectNameSanitizer.h"
#include "services/understanding/LocalIntentRouterScaffoldPlans.h"
#include "support/RunPartsSeed.h"
#include "support/ScriptedToolHandlers.h"

#include <QFile>
#include <QFileInfo>

namespace {

using Plan = LocalIntentRouter::Plan;
using Step = LocalIntentRouter::Plan::Step;

// Spelled out here because the composed prompt is compared as a whole: the request, this heading
// and then the full report.
const QString kNotesHeading = "\n\n## Research notes (implement this architecture — do NOT use built-in rich templates)\n";

// A file that cannot be opened reads as empty text, so a missing document shows up as a failed
// `contains` check.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The research route with its bootstrap and docs tools scripted; the research itself is
// the real pass, kept offline (built-in hits).
class ResearchFirstRouteTest : public ForegroundBuildRouteFixture {
protected:
    void SetUp() override
    {
        ForegroundBuildRouteFixture::SetUp();
        // With no search source the report depends on the prompt alone, so a test can call
        // research() again and expect the text that the route posted.
        ResearchEngine::setSearchSource({});
        StudioPreferences::shared().setHyperArmyEnabled(false);
        // The answer names the folder it was called for, which lets a test check the path. The
        // handler writes no file, so documents found on disk do not come from it.
        tools.registerToolHandler("generate_project_docs", [](const ScriptedToolHandlers::Call& call) {
            return "Docs written for " + call.args.value("path").toString();
        });
    }

    // The scaffold writes the folder and reports success, or writes nothing and fails.
    void scriptScaffold(bool succeeds)
    {
        // The failing variant leaves no folder behind, and that is what makes the route skip the
        // docs step.
        if (!succeeds) {
            tools.registerToolResults("scaffold_project", {ToolResult::failure("❌ Scaffold failed: disk full")});
            return;
        }
        tools.registerToolHandler("scaffold_project", [](const ScriptedToolHandlers::Call& call) {
            const QString folder = call.args.value("path").toString() + "/" + call.args.value("name").toString();
            writeTestFile(folder + "/project.yml", "name: X\n");
            return "✅ Created minimal Xcode project at " + folder;
        });
    }

    // The folder the bootstrap of `prompt` creates next to the projects folder's children.
    QString bootstrapFolder(const QString& prompt)
    {
        // Asks the planner for the bootstrap plan, so the expected folder follows its naming and
        // is not written out in the tests. "Probe" is just a sibling path for the plan to start
        // from; nothing is created there.
        const auto plan = LocalIntentRouter::researchFirstBootstrapPlan(prompt, projects + "/Probe");
        EXPECT_TRUE(plan) << "no bootstrap plan for: " << prompt.toStdString();
        if (!plan)
            return {};
        // The scaffold is the plan's first step, and its folder is the `path` argument joined with
        // `name`.
        const Step& step = plan->steps.first();
        // Normalized because the tests compare this text directly with the paths in chat rows and
        // in the run.
        return WorkspaceBoundaryGuard::normalizeWorkspacePath(step.args.value("path").toString() + "/"
                                                              + step.args.value("name").toString());
    }

    // The browser build in the folder its bootstrap creates (kept in `folder`).
    std::shared_ptr<ForegroundRun> runBrowserBuild(bool scaffoldSucceeds)
    {
        scriptScaffold(scaffoldSucceeds);
        folder = bootstrapFolder(kBrowserPrompt);
        auto run = makeRun(kBrowserPrompt, folder);
        // Without a bootstrap plan there is no folder to work in, so the route is not started; the
        // run is still returned and the caller's assertion on `folder` ends the test.
        if (!folder.isEmpty())
            QCoro::waitFor(RunPartsSeed(engine->runs()).foregroundWalk().researchFirst().run(run));
        return run;
    }

    const QString kBrowserPrompt = "build a professional web browser app called Surfer";
    ScriptedToolHandlers tools;
    QString folder;
};

TEST_F(ResearchFirstRouteTest, BootstrapResearchAndDocsFeedTheAgentAndTheMissionRoute)
{
    auto run = runBrowserBuild(true);
    ASSERT_FALSE(folder.isEmpty());
    const QString prompt = kBrowserPrompt;

    EXPECT_TRUE(intentRouteLines().contains("Intent route: runNow.researchFirstAIBuild — " + prompt));
    const QString report = ResearchEngine::research(prompt).markdown;
    const QStringList rows = assistantTexts();
    ASSERT_GE(rows.size(), 3);
    EXPECT_EQ(rows[0], "🔬 **Building from research + AI (not a pre-made template)**\n\nCreating a minimal Xcode "
                       "project on this computer first — then searching docs and writing real code.");
    EXPECT_EQ(rows[1], "✅ Created minimal Xcode project at " + folder);
    EXPECT_EQ(rows[2], "🔬 **Research phase complete** — use these notes when writing code:\n\n" + report);
    // The scaffold comes first because the docs tool needs the folder it creates.
    EXPECT_EQ(tools.names().mid(0, 2), (QStringList{"scaffold_project", "generate_project_docs"}));

    // Exactly the report's first six non-empty lines become thoughts.
    const QStringList reasoning = thoughtsOf(AgentThoughtPhase::reasoning);
    // The research line marks where the report's lines begin among the thoughts, and the six
    // entries after it are compared in order.
    const qsizetype start = reasoning.indexOf("ResearchEngine.run — internet search (no Ollama)");
    ASSERT_GE(start, 0);
    const QStringList reportLines = report.split('\n');
    EXPECT_EQ(reasoning.mid(start + 1, 6),
              (QStringList{"## Research Summary", reportLines.at(1), reportLines.at(2), reportLines.at(3),
                           reportLines.at(4), "**Sources consulted:**"}));
    ASSERT_TRUE(reportLines.at(7).startsWith("- Apple WKWebView Documentation"));
    EXPECT_FALSE(reasoning.contains(reportLines.at(7)));
    EXPECT_TRUE(reasoning.contains("Research-first build — bootstrap locally before any model wait"));

    // The documents of the bootstrapped folder carry the research.
    EXPECT_TRUE(readText(folder + "/.vodozev/project-meta.json").contains("Research Summary"));
    EXPECT_TRUE(readText(folder + "/PROJECT.md").contains("## Implementation Plan"));
    // The docs tool's answer is posted as a job progress row, not as an assistant row like the
    // scaffold's success text.
    const QList<ChatMessage> progress = rowsOf(ChatMessageRole::jobProgress);
    const QString docsLine = "📄 Docs written for " + folder;
    EXPECT_TRUE(std::any_of(progress.cbegin(), progress.cend(),
                            [&docsLine](const ChatMessage& row) { return row.text == docsLine; }));

    EXPECT_EQ(run->composedPrompt, prompt + kNotesHeading + report);
    // Straight to the mission route with the research (the army is switched off).
    EXPECT_FALSE(thinkingTexts().join('\n').contains("Deploying Army of Workers"));
    EXPECT_EQ(run->rootSnapshot, folder);
    EXPECT_EQ(run->researchNotes, std::optional<QString>(report));
    EXPECT_FALSE(run->singleCoderBuild);
    EXPECT_EQ(run->root, folder); // the cell itself is left as it was
    settle();
}

TEST_F(ResearchFirstRouteTest, FailedBootstrapSkipsTheDocsOfAMissingFolderButKeepsTheResearch)
{
    auto run = runBrowserBuild(false);
    ASSERT_FALSE(folder.isEmpty());
    const QString prompt = kBrowserPrompt;

    // A failed scaffold is reported with the "Bootstrap" prefix among the progress rows, and its
    // text stays out of the assistant rows.
    const QList<ChatMessage> progress = rowsOf(ChatMessageRole::jobProgress);
    EXPECT_TRUE(std::any_of(progress.cbegin(), progress.cend(), [](const ChatMessage& row) {
        return row.text == "⚠️ Bootstrap: ❌ Scaffold failed: disk full";
    }));
    EXPECT_FALSE(assistantTexts().contains("❌ Scaffold failed: disk full"));
    EXPECT_EQ(tools.count("generate_project_docs"), 0);
    EXPECT_FALSE(QFileInfo::exists(folder));
    const QString report = ResearchEngine::research(prompt).markdown;
    EXPECT_EQ(run->composedPrompt, prompt + kNotesHeading + report);
    // The snapshot names the intended folder even though it does not exist, so whatever takes the
    // run from here cannot count on finding it on disk.
    EXPECT_EQ(run->rootSnapshot, folder);
    settle();
}

TEST_F(ResearchFirstRouteTest, StopDuringABuildStepEndsTheRouteBeforeTheNextStep)
{
    struct Case {
        const char* name;
        QString stoppingTool; // the scripted tool whose call stops the run
        bool researched;      // the research ran and its report reached the chat
        int docsCalls;
    };
    // The steps run as bootstrap, research, docs. A stop in the first therefore prevents the
    // research, while a stop in the last finds the report already in the chat and its one docs
    // call made.
    const Case cases[] = {
        {"stopped in the bootstrap", "scaffold_project", false, 0},
        {"stopped in the docs", "generate_project_docs", true, 1},
    };
    const QString researchLine = "ResearchEngine.run — internet search (no Ollama)";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Registered afresh in each pass, because the first pass replaces the scaffold handler
        // with the stopping one and the second needs a scaffold that writes the folder, or the
        // docs step would not be reached. It has to come before the stopping handler is set, which
        // it would otherwise overwrite.
        scriptScaffold(true);
        folder = bootstrapFolder(kBrowserPrompt);
        ASSERT_FALSE(folder.isEmpty());
        auto run = makeRun(kBrowserPrompt, folder);
        const std::shared_ptr<CancelToken> token = run->token;
        // Chat rows, thoughts and tool calls add up over both passes, so each is measured against
        // its count before the route starts.
        const qsizetype docsBefore = tools.count("generate_project_docs");
        const qsizetype rowsBefore = assistantTexts().size();
        const qsizetype researchesBefore = thoughtsOf(AgentThoughtPhase::reasoning).count(researchLine);
        tools.registerToolHandler(c.stoppingTool, [token](const ScriptedToolHandlers::Call& call) {
            // The tool cancels the run and still answers with a success text, so the route can
            // notice the stop only by looking at the token once the call is back.
            token->cancel();
            return "✅ Stopped while running for " + call.args.value("path").toString();
        });

        QCoro::waitFor(RunPartsSeed(engine->runs()).foregroundWalk().researchFirst().run(run));

        const QStringList rows = assistantTexts().mid(rowsBefore);
        const bool researched = std::any_of(rows.cbegin(), rows.cend(), [](const QString& row) {
            return row.startsWith("🔬 **Research phase complete**");
        });
        EXPECT_EQ(researched, c.researched);
        EXPECT_EQ(thoughtsOf(AgentThoughtPhase::reasoning).count(researchLine) - researchesBefore,
                  c.researched ? 1 : 0);
        EXPECT_EQ(tools.count("generate_project_docs") - docsBefore, c.docsCalls);
        // Nothing is handed on: no notes for the agent, no mission route.
        EXPECT_EQ(run->composedPrompt, kBrowserPrompt);
        EXPECT_FALSE(run->researchNotes.has_value());
        EXPECT_TRUE(run->rootSnapshot.isEmpty());
        EXPECT_FALSE(run->handedOff);
        settle();
        // Both passes use the same prompt and so the same folder; the second has to start without
        // it.
        QDir(folder).removeRecursively();
    }
}

TEST_F(ResearchFirstRouteTest, ArmyLineShowsWheneverItsConditionsHoldEvenWithoutAnArmy)
{
    scriptScaffold(true);
    StudioPreferences::shared().setHyperArmyEnabled(true);
    StudioPreferences::shared().setWorkerCount(4);
    struct Case {
        const char* name;
        QString prompt;
        bool line;
    };
    const Case cases[] = {
        // An action the army coordinator does not want (the browser template serves it), in
        // fast mode: the line, then the mission route.
        {"action", "build a professional web browser like chrome", true},
        {"question", "what would a professional web browser need?", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second case expects the line to be absent, so the one shown in the first case must
        // not remain.
        engine->activity().setThinkingLines({});
        auto run = makeRun(c.prompt, projects + "/Elsewhere");
        const int workers = RunPartsSeed(engine->runs()).background().workerLimit(run->mode, c.prompt);
        // More than one worker in both cases, so the line missing for the question comes from how
        // the request is worded and not from a lack of workers.
        ASSERT_GT(workers, 1);

        QCoro::waitFor(RunPartsSeed(engine->runs()).foregroundWalk().researchFirst().run(run));

        const QString line = "Deploying Army of Workers — " + QString::number(workers)
            + " roles on 2×7B GPU slots (research already done)";
        EXPECT_EQ(thinkingTexts().contains(line), c.line);
        // The research is handed on in both cases; the army line has no bearing on it.
        EXPECT_TRUE(run->researchNotes.has_value());
        settle();
    }
}

TEST(ResearchBootstrapRootTest, FirstOfFiveRulesWins)
{
    TestHome home;
    // Not "calculator app": its "tor " would name a second feature family.
    const QString calculatorPrompt = "build a scientific calculator";
    const auto calculator = ProjectNameSanitizer::calculatorProjectPath(calculatorPrompt);
    // The first case below dereferences this optional while the table is built, so the test must
    // stop here if there is no path.
    ASSERT_TRUE(calculator);
    const Step scaffold{"scaffold_project", {{"path", "/p/parent"}, {"name", "App"}}};
    const Step build{"build_project", {{"path", "/p/built"}}};
    const Step buildWithoutPath{"build_project", {{"scheme", "App"}}};
    // The path is a number, which does not count as a folder.
    const Step buildNumericPath{"build_project", {{"path", 7}}};
    const Step laterBuild{"build_project", {{"path", "/p/later"}}};
    const Step lastNumeric{"open_xcode", {{"path", 3}}};

    struct Case {
        const char* name;
        QString prompt;
        Plan plan;
        QString start;
        // The flag is true when the folder comes from the request or the plan, and false when the
        // start root is kept, even an empty one.
        ResearchBootstrapRoot::Choice choice;
    };
    // In the third case the first build has the numeric path, so the start root stays and
    // "/p/later" is not tried. In the fourth there is no start root and the last step gives
    // "/p/parent", its `path` without the name "App". In the fifth the last step's path is the
    // number 3, and the search does not go back to the scaffold before it.
    const Case cases[] = {
        {"the calculator the request names", calculatorPrompt, Plan{{scaffold, build}, {}}, "/p/start",
         {*calculator, true}},
        {"a multi-feature request takes the first build's folder",
         "build one app with a web browser, an antivirus and a calculator", Plan{{scaffold, build, laterBuild}, {}},
         "/p/start", {"/p/built", true}},
        {"only the first build counts; without a text path the start root", "build a notes app",
         Plan{{scaffold, buildNumericPath, laterBuild}, {}}, "/p/start", {"/p/start", false}},
        {"no start root: the last call's folder", "build a notes app", Plan{{buildWithoutPath, scaffold}, {}}, "",
         {"/p/parent", true}},
        {"no start root and no usable last path", "build a notes app", Plan{{scaffold, lastNumeric}, {}}, "",
         {"", false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ResearchBootstrapRoot::choose(c.plan, c.prompt, c.start), c.choice);
    }
}

} // namespace
