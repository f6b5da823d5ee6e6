/*
 * Checks three helpers of the local build path against real folders in a private home: the report
 * that a build succeeded, the choice of which workers are optional, and the writing of a minimal
 * Xcode project. The fixture lays out a project that is either real sources or a bare bootstrap,
 * and the tests then call the static report functions directly or reach the build support through
 * the engine's agent loop. Results are read back from disk, from the progress rows in the live
 * chat, and from the list of folders the workspace was aligned to. Scripted tools take the place
 * of the scaffold tool, so a test can count its calls and inspect their arguments.
 */
#include "engine/AgentToolFixture.h"
#include "services/engine/loop/LocalBuildSupport.h"

#include "platform/UserDefaults.h"
#include "services/ai/LocalOllamaStore.h"
#include "services/engine/loop/LocalBuildReport.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/understanding/LocalIntentRouter.h"

#include "support/RunPartsSeed.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The local build report, the optional-worker test and the minimal Xcode project, on
// real folders in a private home.
class AgentEngineLocalBuildReportTest : public AgentToolFixture {
protected:
    // An unreadable file yields the text "<missing>" instead of empty bytes, so a comparison shows
    // whether a file is absent or merely empty.
    static QByteArray readAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // A project with real sources (no bootstrap shell), or the bootstrap alone.
    QString makeProject(const QString& name, bool shell = false) const
    {
        const QString root = projects + "/" + name;
        // The helpers use EXPECT_TRUE because googletest's ASSERT macros return without a value,
        // which does not compile in a function that returns a QString.
        EXPECT_TRUE(writeTestFile(root + "/project.yml", "name: " + name.toUtf8() + "\n"));
        if (shell) {
            EXPECT_TRUE(writeTestFile(root + "/Sources/_Bootstrap.swift", "// placeholder bootstrap\n"));
            return root;
        }
        EXPECT_TRUE(writeTestFile(root + "/Sources/LedgerApp.swift",
                                  "import SwiftUI\n@main struct LedgerApp: App { var body: some Scene { "
                                  "WindowGroup { ContentView() } } }\n"));
        EXPECT_TRUE(writeTestFile(root + "/Sources/ContentView.swift",
                                  "import SwiftUI\nstruct ContentView: View { var body: some View { List {} } }\n"));
        EXPECT_TRUE(writeTestFile(root + "/Sources/Ledger.swift", "struct Ledger {}\n"));
        return root;
    }

    // Rows keep the order of the messages, so a test can compare the whole list or take the last
    // row as the latest step.
    QStringList progressRows() const
    {
        QStringList rows;
        for (const ChatMessage& message : engine->live().messages()) {
            if (message.role == ChatMessageRole::jobProgress)
                rows.append(message.text);
        }
        return rows;
    }
};

TEST_F(AgentEngineLocalBuildReportTest, MinimalProjectFilesAreWrittenByteForByte)
{
    const QString folder = home.path("work/Ledger");
    LocalBuildReport::writeMinimalFrontierProject(folder, "my-app!");

    // The name "my-app!" loses its "-" and "!" and gets a capital, giving "Myapp" for the target,
    // product and scheme, while the bundle identifier takes the lower-case form "myapp". The
    // expected text has no newline after the last line, and an added one would fail the
    // comparison.
    EXPECT_EQ(readAll(folder + "/project.yml"),
              QByteArray("name: Myapp\n"
                         "options:\n"
                         "  bundleIdPrefix: com.duzive\n"
                         "  deploymentTarget:\n"
                         "    macOS: \"14.0\"\n"
                         "targets:\n"
                         "  Myapp:\n"
                         "    type: application\n"
                         "    platform: macOS\n"
                         "    sources:\n"
                         "      - path: Sources\n"
                         "    settings:\n"
                         "      base:\n"
                         "        PRODUCT_BUNDLE_IDENTIFIER: com.duzive.myapp\n"
                         "        PRODUCT_NAME: Myapp\n"
                         "        GENERATE_INFOPLIST_FILE: YES\n"
                         "        SWIFT_VERSION: \"5.9\"\n"
                         "schemes:\n"
                         "  Myapp:\n"
                         "    build:\n"
                         "      targets:\n"
                         "        Myapp: all"));
    const QByteArray bootstrap = readAll(folder + "/Sources/_Bootstrap.swift");
    EXPECT_EQ(bootstrap, QByteArray("import SwiftUI\n// Bootstrap file — the AI writes App.swift (@main), "
                                    "ContentView.swift, and feature code here."));
    // The size counts bytes, not characters: the text has 109 characters, but the long dash takes
    // three bytes in UTF-8, which makes 111.
    EXPECT_EQ(bootstrap.size(), 111);
    EXPECT_EQ(readAll(folder + "/build.sh"),
              QByteArray("#!/usr/bin/env bash\nset -euo pipefail\nxcodegen generate\n"
                         "xcodebuild -scheme Myapp -destination 'platform=macOS' -configuration Debug build"));

    // A second write over the same folder leaves the same files.
    ASSERT_TRUE(writeTestFile(folder + "/build.sh", "changed"));
    // The script was just replaced by "changed", so finding its usual ending again proves that the
    // second call overwrites existing files instead of skipping them.
    LocalBuildReport::writeMinimalFrontierProject(folder, "my-app!");
    EXPECT_TRUE(readAll(folder + "/build.sh").endsWith("Debug build"));
}

TEST_F(AgentEngineLocalBuildReportTest, ProjectNameIsCleanedToAnIdentifier)
{
    struct Case {
        QString name;
        QByteArray firstLine;
        // The newline at the end is part of the match, so an identifier with extra characters
        // after the expected ones does not pass.
        QByteArray bundleLine;
    };
    // The rows show the cleaning rules one by one. Punctuation, spaces and the accented letter are
    // dropped ("Café Timer" becomes "CafTimer"), a path is cut to its last component, underscores
    // and a leading digit stay, and a name with nothing left becomes "App".
    const QList<Case> cases{
        {"my-app!", "name: Myapp", "com.duzive.myapp\n"},
        {"!!!", "name: App", "com.duzive.\n"},
        {"", "name: App", "com.duzive.\n"},
        {"/Users/me/Projects/notes_v2", "name: Notes_v2", "com.duzive.notes_v2\n"},
        {"Café Timer", "name: CafTimer", "com.duzive.caftimer\n"},
        {"9lives", "name: 9lives", "com.duzive.9lives\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // The folder is named by a hash of the raw name, because the names themselves can be empty
        // or contain slashes and would not serve as one folder name each.
        const QString folder = home.path("names/" + QString::number(qHash(c.name)));
        LocalBuildReport::writeMinimalFrontierProject(folder, c.name);
        const QByteArray yml = readAll(folder + "/project.yml");
        EXPECT_TRUE(yml.startsWith(c.firstLine + "\n")) << yml.toStdString();
        EXPECT_TRUE(yml.contains("PRODUCT_BUNDLE_IDENTIFIER: " + c.bundleLine)) << yml.toStdString();
    }
}

TEST_F(AgentEngineLocalBuildReportTest, MacAppFolderThatHoldsAProjectIsLeftAlone)
{
    const QString root = makeProject("Ledger");
    const QByteArray before = readAll(root + "/project.yml");
    // The counter is captured by reference, so it is declared ahead of the tool that increments
    // it. A scaffold call would show here even though the scripted handler touches no files.
    int scaffolds = 0;
    ScriptedTool scaffold("scaffold_project", [&scaffolds](const ToolExecutor::ToolCall&) {
        ++scaffolds;
        return QString("✅ Scaffolded");
    });

    // An existing project is recognised from the folder alone: the request asks for a new Mac app,
    // yet the same path comes back with no file changed, no progress row, no tool call and no
    // alignment.
    EXPECT_EQ(QCoro::waitFor(engine->agentLoop().buildSupport().ensureMacAppFolderForDerozuBuild(root, "build a swiftui mac app")), root);
    EXPECT_EQ(readAll(root + "/project.yml"), before);
    EXPECT_TRUE(progressRows().isEmpty());
    EXPECT_EQ(scaffolds, 0);
    EXPECT_TRUE(workspaceActions.aligned.isEmpty());
}

TEST_F(AgentEngineLocalBuildReportTest, NewMacAppFolderGetsTheMinimalProjectOrOneScaffoldCall)
{
    QList<ToolExecutor::ToolArgs> scaffoldArgs;
    ScriptedTool scaffold("scaffold_project", [&scaffoldArgs](const ToolExecutor::ToolCall& call) {
        scaffoldArgs.append(call.args);
        return QString("✅ Scaffolded");
    });

    // Local models may build the app directly: the minimal project is written here.
    const QString direct = projects + "/Ledger";
    // This call runs before the direct-build setting is touched, so it relies on the setting being
    // on from the start. Moving it below the set(false) would send it down the tool route.
    EXPECT_EQ(QCoro::waitFor(engine->agentLoop().buildSupport().ensureMacAppFolderForDerozuBuild(direct, "build a swiftui mac app for ledgers")),
              direct);
    EXPECT_TRUE(readAll(direct + "/project.yml").startsWith("name: Ledger\n"));
    EXPECT_EQ(progressRows(), QStringList{"📁 Creating Xcode project Ledger — AI will write the Swift next…"});
    EXPECT_TRUE(scaffoldArgs.isEmpty());
    EXPECT_EQ(workspaceActions.aligned, QStringList{direct});

    // Without direct builds the scaffold tool makes the folder beside it.
    LocalOllamaStore::Settings::aiDirectBuild.set(false);
    const QString viaTool = projects + "/Budget";
    EXPECT_EQ(QCoro::waitFor(engine->agentLoop().buildSupport().ensureMacAppFolderForDerozuBuild(viaTool, "build a swiftui mac app for budgets")),
              viaTool);
    // The scripted scaffold writes nothing, so the absence of project.yml shows that the tool
    // route does not also write the minimal project itself.
    EXPECT_FALSE(QFileInfo::exists(viaTool + "/project.yml"));
    EXPECT_EQ(progressRows().last(), "📁 Creating minimal Xcode folder — AI will write all Swift next…");
    ASSERT_EQ(scaffoldArgs.size(), 1);
    // The tool receives the folder's last component as the name: ".../Budget" gives "Budget". The
    // request's own words, "budgets", are not used for it.
    EXPECT_EQ(scaffoldArgs.first().value("name").toString(), "Budget");
    EXPECT_EQ(scaffoldArgs.first().value("project_type").toString(), "apple_app");
    EXPECT_EQ(workspaceActions.aligned, (QStringList{direct, viaTool}));
}

TEST_F(AgentEngineLocalBuildReportTest, BuildReportCountsBuildsOrFindsABuiltApp)
{
    const QString root = makeProject("Ledger");
    const QString task = "User task:\nbuild the ledger tracker";
    // A count of 1 gives the singular "(1 build)", and the count of 3 below gives "(3 builds)".
    EXPECT_EQ(LocalBuildReport::localBuildSuccessMessage(task, root, 1),
              std::optional<QString>("✅ **Build succeeded on this computer** (1 build).\n\n"
                                     "AI server unreachable — xcodebuild finished successfully anyway."));
    const std::optional<QString> three = LocalBuildReport::localBuildSuccessMessage(task, root, 3);
    ASSERT_TRUE(three);
    EXPECT_TRUE(three->startsWith("✅ **Build succeeded on this computer** (3 builds)."));

    // A request a built-in template serves is reported by the template's name.
    const QString scaffoldTask = "User task:\nbuild a business calculator";
    EXPECT_EQ(LocalBuildReport::localBuildSuccessMessage(scaffoldTask, root, 1),
              std::optional<QString>("✅ **Build succeeded** — "
                                     + LocalIntentRouter::directScaffoldLabel("build a business calculator")
                                     + " is ready in Xcode.\n\nLocal scaffold + xcodebuild completed on this computer. "
                                       "AI server was unreachable for follow-up steps — no action needed unless you "
                                       "want edits."));

    // No build counted and nothing built: no report.
    EXPECT_EQ(LocalBuildReport::localBuildSuccessMessage(task, root, 0), std::nullopt);
    // A built app in Xcode's build products stands for the build.
    ASSERT_TRUE(writeTestFile(home.home() + "/Library/Developer/Xcode/DerivedData/Ledger-abc/Build/Products/Debug/"
                                            "Ledger.app/Contents/Info.plist",
                              "<plist/>"));
    // The count is still 0, the same input that gave no report a moment earlier, so only the new
    // app bundle can explain the change. The check for no report must therefore stay ahead of the
    // write. The message prints the count as passed, hence "(0 builds)".
    const std::optional<QString> found = LocalBuildReport::localBuildSuccessMessage(task, root, 0);
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->startsWith("✅ **Build succeeded on this computer** (0 builds)."));
}

TEST_F(AgentEngineLocalBuildReportTest, BuildReportIsWithheldWhereABuildIsNoAnswer)
{
    const QString root = makeProject("Ledger");
    const QString shell = makeProject("Shelly", true);
    struct Case {
        const char* label;
        QString task;
        QString root;
        bool reported;
    };
    // The first two rows hold the same two sentences in opposite order, which isolates the rule
    // for picking the request: text after "User task:" wins, with surrounding spaces tolerated,
    // and otherwise the last line counts. "run the app" is not a build request, so the second row
    // gets no report.
    const QList<Case> cases{
        {"the words after the marker decide", "run the app\nUser task:\n  build the ledger tracker  ", root, true},
        {"without the marker the last line decides", "build the ledger tracker\nrun the app", root, false},
        {"a bootstrap shell", "User task:\nbuild the ledger tracker", shell, false},
        {"an edit of the project", "User task:\nadd a dark mode toggle to the ledger app", root, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Two builds are passed for every row, so a withheld report is due to the task or the
        // project and not to a missing build.
        EXPECT_EQ(LocalBuildReport::localBuildSuccessMessage(c.task, c.root, 2).has_value(), c.reported);
    }
}

TEST_F(AgentEngineLocalBuildReportTest, OptionalPolishWorkerIsReadFromTheRoleLine)
{
    const QUuid mapped = QUuid::createUuid();
    const QUuid outOfRange = QUuid::createUuid();
    MissionCoordinator& missions = engine->missions();
    // The mission has two prompts, so the valid worker indexes are 0 (Core) and 1 (Polish). Index
    // 7 below is registered on purpose without a prompt behind it.
    missions.startWorkerMission(QString(), {"Build the core.\nYOUR ROLE: Core\n", "Finish.\nYOUR ROLE: Polish\nDo it."},
                                QString(), std::nullopt);
    missions.registerWorkerJob(mapped, 1);
    missions.registerWorkerJob(outOfRange, 7);

    struct JobCase {
        const char* prompt;
        bool optional;
    };
    // The role must match in full and in case once the spaces around it are trimmed: "  Docs  "
    // counts, while "polish" and "Polisher" do not. The word "Polish" elsewhere in the prompt has
    // no effect without a role line.
    const QList<JobCase> jobCases{
        {"YOUR ROLE: Docs", true},
        {"Write docs.\nYOUR ROLE:  Docs  \nmore", true},
        {"YOUR ROLE: polish", false},
        {"YOUR ROLE: Polisher", false},
        {"Polish the app (no role line)", false},
        {"", false},
    };
    QList<AgentJob> jobs;
    for (const JobCase& c : jobCases) {
        AgentJob job;
        job.id = QUuid::createUuid();
        job.prompt = c.prompt;
        jobs.append(job);
    }
    RunPartsSeed(engine->runs()).background().setJobs(jobs);

    // This job is known only through the mission, so its role comes from the prompt at index 1.
    // The jobs in the loop below have no mission entry and are judged by their own prompts. An
    // index out of range, no id and an unknown id all give false.
    EXPECT_TRUE(engine->agentLoop().buildSupport().isOptionalPolishWorker(mapped));
    EXPECT_FALSE(engine->agentLoop().buildSupport().isOptionalPolishWorker(outOfRange));
    EXPECT_FALSE(engine->agentLoop().buildSupport().isOptionalPolishWorker(std::nullopt));
    EXPECT_FALSE(engine->agentLoop().buildSupport().isOptionalPolishWorker(QUuid::createUuid()));
    // Jobs were appended in the order of the cases, so index i pairs each job's random id with its
    // expected answer.
    for (qsizetype i = 0; i < jobCases.size(); ++i)
        EXPECT_EQ(engine->agentLoop().buildSupport().isOptionalPolishWorker(jobs[i].id), jobCases[i].optional) << jobCases[i].prompt;
}

} // namespace
