/*
 * Runs the project tools by name through ToolExecutor, as a caller would, and compares their
 * answers, the folders on disk and the cloud calls they cause. The fixture registers a copy of the
 * application's scaffold rules whose three cloud functions only write a line to a list, so tests
 * can check which calls were made and in what order. One test puts the application's own functions
 * back and runs the tool on a worker thread. Paths are compared in the form WorkspaceBoundaryGuard
 * normalises them to.
 */
#include "support/DeclaredTools.h"
#include "support/EventLoopWait.h"
#include "support/TestClock.h"
#include "support/TestHome.h"

#include "platform/PathText.h"
#include "platform/ServiceRegistry.h"
#include "platform/WorkPool.h"
#include "app/ScaffoldToolRulesWiring.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/foundation/WorkspaceBoundaryGuard.h"
#include "services/generation/ProjectScaffolder.h"
#include "services/generation/ProjectToolHandlers.h"
#include "services/projects/ProjectRegistry.h"
#include "services/tools/ToolDispatcher.h"

#include <QDir>

namespace {

class ProjectToolHandlersTest : public TestHomeFixture {
protected:
    ProjectToolHandlersTest()
    {
        DuziveInstallLayout::resetForTesting();
        ProjectRegistry::shared().setProjects({});
        // The tools are declared before any test runs one by name.
        declareAllTools(QString());
        // The request readings are the application's; the cloud is recorded here.
        auto rules = std::make_shared<ScaffoldToolRules>(ScaffoldToolRulesWiring::rules());
        // These functions capture the fixture, so they must not stay registered after it is gone;
        // the destructor puts the previous rules back.
        rules->createCloudProject = [this](const QString& name, const QString& platform, const QString& id,
                                           const CancelToken*) {
            cloudCalls.append(QStringLiteral("create ") + name + QLatin1Char(' ') + platform + QLatin1Char(' ') + id);
        };
        rules->bindCloudTempRoot = [this](const QString& id, const QString& root) {
            cloudCalls.append(QStringLiteral("bind ") + id + QLatin1Char(' ') + root);
        };
        rules->pushCloudSnapshot = [this](const QString& id, const QString& root, const CancelToken*) {
            cloudCalls.append(QStringLiteral("push ") + id + QLatin1Char(' ') + root);
            // The test chooses this answer through the flag, and it decides which "Initial server
            // sync" text ends the report.
            return pushSends;
        };
        // Keeps what was registered before, for the destructor. A test may register other rules in
        // between, as the worker test does, and the earlier ones still return.
        previousRules = ServiceRegistry::set<ScaffoldToolRules>(rules);
    }
    ~ProjectToolHandlersTest() override
    {
        ServiceRegistry::set<ScaffoldToolRules>(previousRules);
        ProjectRegistry::shared().setProjects({});
        DuziveInstallLayout::resetForTesting();
    }

    // Reports hold normalised paths, so the expected ones are built from a normalised root as
    // well.
    static QString projects() { return WorkspaceBoundaryGuard::normalizeWorkspacePath(DuziveInstallLayout::projectsRoot()); }
    static QString run(const QString& tool, const ToolExecutor::ToolArgs& args,
                       const std::optional<QString>& projectRoot = std::nullopt)
    {
        return ToolExecutor::run(tool, args, projectRoot);
    }

    QStringList cloudCalls;
    bool pushSends = false;
    std::shared_ptr<ScaffoldToolRules> previousRules;
    TestClock::Scope clockScope;
};

TEST_F(ProjectToolHandlersTest, ScaffoldRefusalsComeInOrderAndNeverReachTheCloud)
{
    // The project.yml is what makes this folder an open Xcode project for the first case; it is
    // also the single entry the projects folder may hold at the end.
    const QString open = PathText::join(projects(), QStringLiteral("Harbor"));
    ASSERT_TRUE(writeTestFile(open + QStringLiteral("/project.yml"), "name: Harbor\n"));
    const QString editRefusal
        = QStringLiteral("Error: edit the **current** project with write_file/edit_file — new scaffold blocked.");
    const QString runRefusal
        = QStringLiteral("Error: 'run it' launches the active project — say **run it** instead of scaffold_project.");
    struct Case {
        ToolExecutor::ToolArgs args;
        std::optional<QString> projectRoot;
        QString expected;
    };
    const QList<Case> cases{
        // Asked to edit the open Xcode project, a request that would also be a run is
        // refused as the edit.
        {{{"name", "Tide"}, {"prompt_context", "run it in the current project"}}, open, editRefusal},
        {{{"name", "run it"}}, std::nullopt, runRefusal},
        // Only the first 32 characters of the name are quoted.
        {{{"name", "an app named MakeItHappen and keep it going"}, {"project_type", "cpp_app"}},
         std::nullopt,
         "Error: invalid project name 'an app named MakeItHappen and ke'. Use a short professional name like "
         "RovevovovareRurEvirori or PocketRelay — not the full chat message."},
    };
    for (const Case& c : cases) {
        // The expected text labels a failure, as the cases have no name of their own.
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(run(QStringLiteral("scaffold_project"), c.args, c.projectRoot), c.expected);
    }
    EXPECT_TRUE(cloudCalls.isEmpty()) << cloudCalls.join(QLatin1Char('\n')).toStdString();
    // Harbor was written by the test itself, so an exact list shows that no refused request left a
    // folder behind.
    EXPECT_EQ(QDir(projects()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Harbor"});

    // Without an Xcode project open the same request goes ahead.
    const QString plain = testHome.path(QStringLiteral("plain"));
    QDir().mkpath(plain);
    // Checks only that the edit refusal is not given; the rest of the answer is left open here.
    EXPECT_NE(run(QStringLiteral("scaffold_project"),
                  {{"name", "Tide"}, {"prompt_context", "change the current project"}, {"project_type", "cpp_app"}},
                  plain),
              editRefusal);
}

TEST_F(ProjectToolHandlersTest, AScaffoldInTheProjectsFolderStaysLocal)
{
    const QString report = run(QStringLiteral("scaffold_project"), {{"name", "Tides"}, {"project_type", "python_server"}});

    const QString folder = PathText::join(projects(), QStringLiteral("Tides"));
    EXPECT_TRUE(report.startsWith(QStringLiteral("✅ Scaffolded python_server 'Tides' → ") + folder))
        << report.toStdString();
    EXPECT_FALSE(report.contains(QStringLiteral("☁️")));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/app/main.py")).isFile());
    // The project is still created in the cloud under its own name. What a scaffold in the
    // projects folder leaves out is the bind and the push, along with the cloud lines at the end
    // of the report.
    EXPECT_EQ(cloudCalls, QStringList{QStringLiteral("create Tides python_server Tides")});
}

TEST_F(ProjectToolHandlersTest, AScaffoldElsewhereIsCloudFirstInTheTemporaryFolder)
{
    const QString desktop = testHome.path(QStringLiteral("home/Desktop"));
    // The requested Desktop path never becomes the project's location: the files go to the
    // temporary root, in a folder named after the project.
    const QString temp = PathText::join(DuziveInstallLayout::cloudTempRoot(), QStringLiteral("Relay"));
    struct Case {
        QString type;
        bool pushSends;
        QString platform;
        QString sync;
    };
    // The first round names a kind and has something to push; the second leaves the kind empty,
    // which is sent to the cloud as "multi", and its push returns false, giving the other sync
    // text.
    for (const Case& c : {Case{"html_site", true, "html_site", "complete"}, Case{"", false, "multi", "no text files to push yet"}}) {
        SCOPED_TRACE(c.platform.toStdString());
        // The list belongs to the fixture, so it is emptied for the exact comparison in each
        // round.
        cloudCalls.clear();
        pushSends = c.pushSends;
        const QString report = run(QStringLiteral("scaffold_project"),
                                   {{"name", "Relay"}, {"project_type", c.type}, {"path", desktop}});
        // With an empty kind only the end of the report is checked, since the heading depends on
        // the kind that was picked.
        if (!c.type.isEmpty()) {
            EXPECT_TRUE(report.startsWith(QStringLiteral("✅ Scaffolded html_site 'Relay' → ") + temp)) << report.toStdString();
        }
        EXPECT_TRUE(report.endsWith(QStringLiteral("\n\n☁️ Cloud-first: canonical project is on the server as `Relay`.\n"
                                                   "Local working copy is temp-only: ")
                                    + temp + QStringLiteral("\nInitial server sync: ") + c.sync))
            << report.toStdString();
        // The order is part of the rule: the project is created first, then tied to its temporary
        // folder, and only then pushed from there.
        EXPECT_EQ(cloudCalls, (QStringList{QStringLiteral("create Relay ") + c.platform + QStringLiteral(" Relay"),
                                           QStringLiteral("bind Relay ") + temp, QStringLiteral("push Relay ") + temp}));
    }
    EXPECT_TRUE(QFileInfo(temp + QStringLiteral("/index.html")).isFile());
    EXPECT_FALSE(QFileInfo::exists(desktop + QStringLiteral("/Relay")));
}

TEST_F(ProjectToolHandlersTest, TheApplicationsCloudCallsAnswerAToolOnAWorker)
{
    // Replaces the recording functions, so this test uses the application's cloud calls and the
    // call list stays out of it.
    ServiceRegistry::set<ScaffoldToolRules>(std::make_shared<ScaffoldToolRules>(ScaffoldToolRulesWiring::rules()));
    const QString desktop = testHome.path(QStringLiteral("home/Desktop"));
    // The tool runs on the pool while the main thread, where the cloud sync lives, turns.
    QFuture<QString> done = WorkPool::run([desktop] {
        return ToolExecutor::run(QStringLiteral("scaffold_project"),
                                 {{"name", "Relay"}, {"project_type", "html_site"}, {"path", desktop}}, std::nullopt);
    });
    // Events are processed while waiting because asking for the result straight away would block
    // the main thread that the worker's cloud calls depend on. Reaching the limit ends the test
    // before that call.
    ASSERT_TRUE(processEventsUntil([&done] { return done.isFinished(); }, std::chrono::seconds(30)));
    // The site's three files were queued and a flush was run.
    EXPECT_TRUE(done.result().endsWith(QStringLiteral("\nInitial server sync: complete")))
        << done.result().toStdString();
}

TEST_F(ProjectToolHandlersTest, BuildsStayInsideTheWorkspace)
{
    const QString outside = testHome.path(QStringLiteral("home/Desktop/Counter"));
    ASSERT_TRUE(writeTestFile(outside + QStringLiteral("/run.sh"), "echo outside\n"));
    // At this point the projects folder has no Counter, so there is nothing to build in place of
    // the outside folder and the request is refused.
    EXPECT_EQ(run(QStringLiteral("build_project"), {{"project_type", "shell_script"}, {"path", outside}}),
              WorkspaceBoundaryGuard::blockWriteMessage(outside));

    // A folder of the same name in the projects folder is built instead.
    ASSERT_TRUE(writeTestFile(projects() + QStringLiteral("/Counter/inside.sh"), "echo inside\n"));
    // The same outside path is passed again. Only its last part, "Counter", finds a match in the
    // projects folder, so the listing shows inside.sh and not the outside run.sh.
    const QString listing = run(QStringLiteral("build_project"), {{"project_type", "other"}, {"path", outside}});
    EXPECT_TRUE(listing.contains(QStringLiteral("inside.sh"))) << listing.toStdString();
    EXPECT_FALSE(listing.contains(QStringLiteral("run.sh")));
}

TEST_F(ProjectToolHandlersTest, TestsAndBuildLogsAnswerThroughTheirTools)
{
    const QString folder = projects() + QStringLiteral("/Api");
    ASSERT_TRUE(writeTestFile(folder + QStringLiteral("/app/main.py"), "x = 1\n"));
    // Both names must give the same kind of report, so each is run with nothing but a path.
    for (const QString& tool : {QStringLiteral("run_project_tests"), QStringLiteral("test_project")}) {
        const QString report = run(tool, {{"path", folder}});
        EXPECT_TRUE(report.startsWith(QStringLiteral("🧪 Project tests — ") + folder)) << report.toStdString();
        // The kind defaults to the Python server's test.
        EXPECT_TRUE(report.contains(QStringLiteral("(tip: add tests/ with pytest in Max mode)"))) << report.toStdString();
    }

    // An empty log counts as none, and without an output argument the tool asks for one of them.
    EXPECT_EQ(run(QStringLiteral("xcode_parse_build_log"), {{"log", ""}}),
              QStringLiteral("Error: pass log or output from xcodebuild"));
    // Here the log is empty too, but the output argument is used in its place and its error line
    // reaches the summary.
    const QString summary = run(QStringLiteral("xcode_parse_build_log"),
                                {{"log", ""}, {"output", "/p/View.swift:3:5: error: cannot find 'x' in scope\n** BUILD FAILED **"}});
    EXPECT_TRUE(summary.contains(QStringLiteral("cannot find 'x' in scope"))) << summary.toStdString();
}

} // namespace
