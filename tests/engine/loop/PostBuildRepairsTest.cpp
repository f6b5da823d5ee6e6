/*
 * Runs scripted builds through the engine's tool call path and checks what the engine does on its
 * own afterwards: a signing fix, removal of a duplicate view, one rebuild, tests, and the job's
 * on-complete actions. The scripted handlers in `tools` stand in for the real tools and record
 * each call, so a test compares the order of names with the expected chain. Build logs and build
 * verdicts are scripted together, because the verdict travels as an effect beside the text. The
 * parameterised test covers the matrix of failures, and the plain tests cover the edited file, a
 * call without a folder, and the chat row.
 */
#include "engine/AppleProjectFixture.h"

#include "platform/Utf8File.h"

#include "support/RunPartsSeed.h"

using Action = ParsedUserJob::OnCompleteAction;

namespace {

// Holds neither success mark that scriptedBuilds looks for, so a build with this log gets a failed
// verdict.
const QString kSigningFailure = QStringLiteral("error: No signing certificate \"Mac Development\" found\n** BUILD FAILED **");
const QString kRedeclarationFailure = QStringLiteral("Sources/TunerApp.swift:12:8: error: invalid redeclaration of "
                                                     "'ContentView'\n** BUILD FAILED **");
// Both causes in one log, so a row can show which repair the engine picks when either would match.
const QString kBothFailures = kSigningFailure + QLatin1Char('\n') + kRedeclarationFailure;
// Compared as the exact tail of the output, so it has to match the engine's wording character by
// character, including the two leading line breaks.
const QString kShellWarning = QStringLiteral(
    "\n\n⚠️ Build blocked — still placeholder shell. Use write_file to implement Swift before build/launch.");

// The state of the folder on disk before the build. The log alone does not decide the outcome: the
// same redeclaration error leads to a rebuild in one state and to nothing in another.
enum class Project { real, realWithDuplicate, withoutContentView, shell };

// One row of the matrix. A `rebuild` or `signingFix` the engine should not reach may still be
// filled in; `expectedTools` then shows that it went unused.
struct RepairCase {
    const char* label;
    Project project;
    QString firstBuild;
    QString rebuild;
    QString signingFix;
    QStringList expectedTools;
    bool warned;
};

// A scripted build of `root` that ran: it succeeded when its log says so, as xcodebuild
// or the build script would; the engine reads only the verdict.
QList<ToolResult> scriptedBuilds(const QStringList& logs, const QString& root)
{
    QList<ToolResult> builds;
    for (const QString& log : logs) {
        // "** BUILD SUCCEEDED **" and "✅ built" give true, while "** BUILD FAILED **", a bare
        // compiler error and an empty log give false. The ToolResult itself is a success either
        // way: the tool ran, and only the effect says how the build ended.
        const bool succeeded = log.contains(QLatin1String("BUILD SUCCEEDED")) || log.startsWith(QStringLiteral("✅"));
        builds.append(ToolResult::success(log, {ToolEffects::BuildFinished{root, succeeded}}));
    }
    return builds;
}

// Names the row by its label in the test list, not by its bytes (which hold addresses).
void PrintTo(const RepairCase& row, std::ostream* os)
{
    *os << row.label;
}

class PostBuildRepairTest : public AppleProjectFixture, public ::testing::WithParamInterface<RepairCase> {
};

} // namespace

// Each row: what the first build said, what the follow-ups answer, which tools the
// engine then ran on its own, and whether the model's text gained the shell warning.
// The model always gets the first build's text.
TEST_P(PostBuildRepairTest, repairsOnceAndFollowsThroughAfterASuccess)
{
    const RepairCase& row = GetParam();
    QString root;
    switch (row.project) {
    case Project::real:
        root = realProject(QStringLiteral("Tuner"));
        break;
    case Project::realWithDuplicate:
        root = realProject(QStringLiteral("Tuner"), true);
        break;
    case Project::withoutContentView:
        root = realProject(QStringLiteral("Tuner"), true);
        // With this file gone, the copy in the entry file is the only ContentView left. The row
        // expects no second build, since nothing was repaired that a rebuild could profit from.
        QFile::remove(root + QStringLiteral("/Sources/ContentView.swift"));
        break;
    case Project::shell:
        root = shellProject(QStringLiteral("Tuner"));
        break;
    }
    // The list is in call order: the first build call gets `firstBuild`, and a follow-up build
    // gets `rebuild`.
    tools.registerToolResults(QStringLiteral("build_project"), scriptedBuilds({row.firstBuild, row.rebuild}, root));
    tools.registerToolHandler(QStringLiteral("xcode_fix_signing"), QStringList{row.signingFix});
    tools.registerToolHandler(QStringLiteral("run_project_tests"), QStringList{QStringLiteral("3 tests passed")});

    AIMessages conversation;
    const QString output = runTool(QStringLiteral("build_project"),
                                   {{"path", root}, {"project_type", "apple_app"}}, conversation, true, projects);

    // Compares order as well as names. Removing a duplicate is not a tool call, so that repair
    // shows up only as two builds in a row.
    EXPECT_EQ(tools.names(), row.expectedTools);
    EXPECT_EQ(output, row.warned ? row.firstBuild + kShellWarning : row.firstBuild);
    // One message for the call and one for its result. Follow-up builds, fixes and tests add none,
    // however many ran.
    ASSERT_EQ(conversation.size(), 2);
    // Tests the start only, because the engine puts further instructions after the result.
    EXPECT_TRUE(conversation[1].value("content").startsWith(QStringLiteral("Tool result:\n") + output));
    // Follow-ups carry the build's folder and kind; the signing fix only the folder.
    for (const ScriptedToolHandlers::Call& call : tools.calls()) {
        EXPECT_EQ(call.args.value("path").toString(), root) << call.name.toStdString();
        if (call.name == QLatin1String("xcode_fix_signing"))
            EXPECT_FALSE(call.args.contains("project_type"));
        else
            EXPECT_EQ(call.args.value("project_type").toString(), "apple_app") << call.name.toStdString();
    }
    // A depth of zero means that the terminal scopes opened by the build and its follow-ups have
    // all been closed again, on the failing paths too.
    EXPECT_EQ(engine->terminalStream().depth(), 0);
}

// Example: signingWinsOverRedeclaration starts with both errors, runs xcode_fix_signing, rebuilds
// with a success and so reaches the tests. In failingRebuildEndsQuietly the rebuild reports the
// signing error again, and the chain stops there instead of starting a second repair.
INSTANTIATE_TEST_SUITE_P(
    Matrix, PostBuildRepairTest,
    ::testing::Values(
        RepairCase{"success", Project::real, "** BUILD SUCCEEDED **", "", "",
                   {"build_project", "run_project_tests"}, false},
        RepairCase{"shellGetsWarningNoTests", Project::shell, "✅ built", "", "", {"build_project"}, true},
        RepairCase{"signingWinsOverRedeclaration", Project::realWithDuplicate, kBothFailures,
                   "** BUILD SUCCEEDED **", "✅ Signing fix applied — Using DEVELOPMENT_TEAM=ABCDE12345",
                   {"build_project", "xcode_fix_signing", "build_project", "run_project_tests"}, false},
        RepairCase{"failedSigningFixStillRebuilds", Project::real, kSigningFailure, "** BUILD SUCCEEDED **",
                   "Error: no Development Team found.",
                   {"build_project", "xcode_fix_signing", "build_project", "run_project_tests"}, false},
        RepairCase{"failingRebuildEndsQuietly", Project::real, kSigningFailure, kSigningFailure, "✅ Signing fix applied",
                   {"build_project", "xcode_fix_signing", "build_project"}, false},
        RepairCase{"dedupeThenRebuild", Project::realWithDuplicate, kRedeclarationFailure, "✅ built", "",
                   {"build_project", "build_project", "run_project_tests"}, false},
        RepairCase{"failedDedupeSkipsRebuild", Project::withoutContentView, kRedeclarationFailure, "✅ built", "",
                   {"build_project"}, false},
        RepairCase{"unknownFailureGetsNothing", Project::real,
                   "Sources/Tuner.swift:3:1: error: cannot find 'x' in scope", "✅ built", "", {"build_project"},
                   false}),
    [](const ::testing::TestParamInfo<RepairCase>& info) { return std::string(info.param.label); });

TEST_F(AppleProjectFixture, dedupeRemovesTheSecondContentViewFromTheEntryFile)
{
    const QString root = realProject(QStringLiteral("Tuner"), true);
    // The redeclaration error leads to the repair, and the "✅ built" that follows lets the chain
    // go on to the tests.
    tools.registerToolResults(QStringLiteral("build_project"), scriptedBuilds({kRedeclarationFailure, "✅ built"}, root));
    tools.registerToolHandler(QStringLiteral("run_project_tests"), QStringList{QStringLiteral("ok")});
    AIMessages conversation;
    runTool(QStringLiteral("build_project"), {{"path", root}}, conversation, true, projects);

    const QString app = Utf8File::read(root + QStringLiteral("/Sources/TunerApp.swift")).value_or(QString());
    // The word "placeholder" belongs to the duplicate view's body, so its absence shows that the
    // body went, while the next check shows that the use of ContentView stayed.
    EXPECT_FALSE(app.contains(QLatin1String("placeholder")));
    EXPECT_TRUE(app.contains(QLatin1String("WindowGroup { ContentView() }")));
    EXPECT_TRUE(engine->live().terminalLog().contains(QStringLiteral("🩹 ✅ Removed duplicate ContentView from TunerApp.swift")));
    // Without "project_type" the follow-ups name the default kind.
    EXPECT_EQ(tools.calls().at(1).args.value("project_type").toString(), "python_server");
}

TEST_F(AppleProjectFixture, withoutAnyFolderNothingFollowsTheBuild)
{
    // The log would call for a signing fix, but the build reports an empty root and the call names
    // no folder, so a follow-up would have no path to work on.
    tools.registerToolResults(QStringLiteral("build_project"), scriptedBuilds({kSigningFailure, "✅ built"}, QString()));
    tools.registerToolHandler(QStringLiteral("xcode_fix_signing"), QStringList{QStringLiteral("✅ fixed")});
    tools.registerToolHandler(QStringLiteral("run_project_tests"), QStringList{QStringLiteral("ok")});
    AIMessages conversation;
    const QString output = runTool(QStringLiteral("build_project"), {}, conversation, true, std::nullopt);
    EXPECT_EQ(tools.names(), QStringList{"build_project"});
    EXPECT_EQ(output, kSigningFailure);
    EXPECT_EQ(engine->terminalStream().depth(), 0);
}

// After a successful build the job's on-complete actions run; their report becomes an
// assistant row only when the call speaks to the chat.
TEST_F(AppleProjectFixture, onCompleteReportReachesTheChatOnlyInTheForeground)
{
    const QString root = realProject(QStringLiteral("Tuner"));
    // A single scripted result has to serve both passes of the loop below.
    tools.registerToolResults(QStringLiteral("build_project"), scriptedBuilds({QStringLiteral("** BUILD SUCCEEDED **")}, root));
    tools.registerToolHandler(QStringLiteral("run_project_tests"), QStringList{QStringLiteral("ok")});
    tools.registerToolHandler(QStringLiteral("launch_mac_app"), QStringList{QStringLiteral("✅ Launched Tuner.app")});

    // The silent pass must come first: both passes share one engine, and a row left by the
    // speaking pass would make `reported` true in the silent one.
    for (const bool logToChat : {false, true}) {
        RunPartsSeed(engine->runs()).foreground().setParsedJob(jobFor(root, {Action::launchApp}));
        // Forgets that the launch was already done. Without this the second pass would find the
        // action fulfilled, and the launch count would not reach 2.
        RunPartsSeed(engine->runs()).build().clearFulfilledOnComplete();
        AIMessages conversation;
        runTool(QStringLiteral("build_project"), {{"path", root}}, conversation, logToChat, projects);
        bool reported = false;
        for (const ChatMessage& row : rowsOf(ChatMessageRole::assistant))
            reported = reported || row.text == QStringLiteral("🚀 **Launched** the built app.");
        EXPECT_EQ(reported, logToChat);
        EXPECT_EQ(engine->terminalStream().depth(), 0);
    }
    EXPECT_EQ(tools.count(QStringLiteral("launch_mac_app")), 2);
    EXPECT_EQ(tools.names().first(), "build_project");
    // The tests come directly after the build, so the launch runs after them.
    EXPECT_EQ(tools.names().at(1), "run_project_tests");
}
