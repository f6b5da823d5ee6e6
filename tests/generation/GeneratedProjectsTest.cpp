/*
 * Scaffolds projects into a test home, builds them through ProjectScaffolder::build and checks the
 * result by its report text, its files and, for the C++ program and the server, by running it.
 * Each test gets its project folder from scaffolded(), which reads the path out of the scaffold
 * report, or writes the files itself. Tools that Linux lacks are replaced by scripted fakes that
 * log their calls, and the Windows port service by a counting one. The install layout and the
 * project registry outlive a test, so the fixture resets both before and after.
 */
#include "support/FakeBuildTools.h"
#include "support/TestClock.h"
#include "support/TestHome.h"

#include "platform/HttpClient.h"
#include "platform/PathText.h"
#include "platform/ServiceRegistry.h"
#include "services/distribution/WindowsDeploymentService.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/generation/ProjectScaffolder.h"
#include "services/projects/ProjectRegistry.h"
#include "services/tools/ShellRunner.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>

// Generated projects where Linux has their tools: built, run and answering as generated.
// The Apple and Arduino tools are fakes first on PATH.

namespace {

class GeneratedProjectsTest : public TestHomeFixture {
protected:
    GeneratedProjectsTest()
    {
        // Both calls change state that outlives the fixture; the destructor undoes them in the
        // opposite order so that the next test does not inherit this test's projects or layout.
        DuziveInstallLayout::resetForTesting();
        ProjectRegistry::shared().setProjects({});
    }
    ~GeneratedProjectsTest() override
    {
        ProjectRegistry::shared().setProjects({});
        DuziveInstallLayout::resetForTesting();
    }

    static QString projects() { return DuziveInstallLayout::projectsRoot(); }
    static QString scaffolded(const QString& type, const QString& name)
    {
        const QString report = ProjectScaffolder::scaffold(type, name, projects(), QString()).text;
        EXPECT_TRUE(report.startsWith(QStringLiteral("✅ Scaffolded "))) << report.toStdString();
        // The folder is named after the proposed project name, which may differ in case.
        const qsizetype from = report.indexOf(QStringLiteral("→ ")) + 2;
        // Adding 2 steps over the arrow and its blank, and the path runs to the first blank line:
        // "→ /p/Folio" followed by an empty line gives /p/Folio.
        return report.mid(from, report.indexOf(QStringLiteral("\n\n")) - from);
    }
    // A Python with FastAPI and uvicorn: the one on PATH, else the system's.
    static QString serverPython()
    {
        // Importing both modules is the real test, since an interpreter may exist without them. An
        // empty result tells the caller to skip.
        for (const QString& candidate : {QStringLiteral("python3"), QStringLiteral("/usr/bin/python3")}) {
            QProcess probe;
            probe.start(candidate, {QStringLiteral("-c"), QStringLiteral("import fastapi, uvicorn")});
            // The wait comes first because the exit status and code mean nothing until the process
            // has ended; it also returns false for a program that could not start, which moves on
            // to the next candidate.
            if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
                return candidate;
        }
        return QString();
    }

    TestClock::Scope clockScope;
};

TEST_F(GeneratedProjectsTest, TheCppProgramBuildsAndRuns)
{
    const QString folder = scaffolded(QStringLiteral("cpp_app"), QStringLiteral("Counter"));

    // The kind is given in capitals here and in small letters when scaffolding; both have to reach
    // the same build.
    const QString built = ProjectScaffolder::build(QStringLiteral("CPP_APP"), folder).text;

    // A failing command leaves an "[exit" mark with its code in the output, as the Apple test
    // shows with "[exit 65]", so its absence stands for success.
    EXPECT_FALSE(built.contains(QStringLiteral("[exit"))) << built.toStdString();
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/build/Counter")).isExecutable()) << built.toStdString();
    // The relative path works because the command runs with the project folder as its working
    // directory.
    EXPECT_EQ(ToolExecutor::runTerminal(QStringLiteral("./build/Counter"), folder).trimmed(),
              QStringLiteral("Counter — built with DUZIVE Studio"));
    // The project's own script does the same.
    EXPECT_TRUE(ToolExecutor::runTerminal(QStringLiteral("bash build.sh"), folder)
                    .endsWith(QStringLiteral("Counter — built with DUZIVE Studio\n")));
}

TEST_F(GeneratedProjectsTest, TheFastApiServerAnswersOnLoopback)
{
    const QString python = serverPython();
    if (python.isEmpty())
        GTEST_SKIP() << "no Python with fastapi and uvicorn";
    const QString folder = scaffolded(QStringLiteral("python_server"), QStringLiteral("TestAPI"));

    QProcess server;
    server.setWorkingDirectory(folder);
    // uvicorn logs its start-up messages to standard error, so without merging, readAll() would
    // not return the line naming the port.
    server.setProcessChannelMode(QProcess::MergedChannels);
    // Port 0 lets the system pick a free port, so the test cannot collide with another server; the
    // number has to be read from the log afterwards.
    server.start(python, {"-m", "uvicorn", "app.main:app", "--host", "127.0.0.1", "--port", "0"});
    ASSERT_TRUE(server.waitForStarted());
    // uvicorn names the port it was given once it listens.
    static const QRegularExpression listening(QStringLiteral("http://127\\.0\\.0\\.1:(\\d+)"));
    QString log;
    QString port;
    const QDeadlineTimer deadline(std::chrono::seconds(60));
    // Stops on whichever comes first: the port is found, 60 seconds pass, or the server exits, so
    // an early crash fails at once instead of using up the deadline.
    while (port.isEmpty() && !deadline.hasExpired() && server.state() == QProcess::Running) {
        server.waitForReadyRead(200);
        // Output can arrive in pieces, so the whole log is kept and searched again each time; it
        // is also the failure message if no port turns up.
        log += QString::fromUtf8(server.readAll());
        if (const QRegularExpressionMatch match = listening.match(log); match.hasMatch())
            port = match.captured(1);
    }
    ASSERT_FALSE(port.isEmpty()) << log.toStdString();

    // Captures port by reference and is usable only once the loop above has filled it.
    auto get = [&](const QString& path) {
        HttpClient::Request request;
        request.url = QStringLiteral("http://127.0.0.1:") + port + path;
        request.timeout = std::chrono::seconds(30);
        return HttpClient::send(request);
    };
    const HttpClient::Response health = get(QStringLiteral("/health"));
    EXPECT_EQ(health.status, 200);
    // Comparing parsed objects keeps the order of keys and the spacing of the answer out of the
    // test.
    EXPECT_EQ(QJsonDocument::fromJson(health.body).object(), (QJsonObject{{"healthy", true}}));
    const HttpClient::Response root = get(QStringLiteral("/"));
    EXPECT_EQ(QJsonDocument::fromJson(root.body).object(), (QJsonObject{{"app", "TestAPI"}, {"status", "ok"}}));
    EXPECT_EQ(get(QStringLiteral("/admin")).status, 404);

    // Asks the server to stop, forces it after 10 seconds, and then waits again so that a killed
    // process has ended before its QProcess is destroyed.
    server.terminate();
    if (!server.waitForFinished(10000))
        server.kill();
    server.waitForFinished();
}

TEST_F(GeneratedProjectsTest, ShellAndHtmlProjectsPassTheirChecks)
{
    const QString deploy = scaffolded(QStringLiteral("shell_script"), QStringLiteral("Shipper"));
    // The expected text is the placeholder for a command that printed nothing, so any complaint
    // from the check would fail the comparison.
    EXPECT_EQ(ProjectScaffolder::build(QStringLiteral("shell_script"), deploy).text, QStringLiteral("(no output)"));
    const QString site = scaffolded(QStringLiteral("html_site"), QStringLiteral("Folio"));
    // Built as "html" although scaffolded as "html_site": both names lead to the same kind of
    // build.
    EXPECT_EQ(ProjectScaffolder::build(QStringLiteral("html"), site).text,
              QStringLiteral("HTML site ready at ") + site + QStringLiteral("/index.html — open in Browser panel"));
    // A kind outside the build groups lists the folder instead of failing.
    EXPECT_TRUE(ProjectScaffolder::build(QStringLiteral("website"), site).text.contains(QStringLiteral("index.html")));
}

TEST_F(GeneratedProjectsTest, ASketchFolderWhoseNameHoldsAQuoteCompilesAsOneArgument)
{
    // Created before the build, because the fakes are found through PATH when the build starts its
    // tools.
    FakeBuildTools tools(testHome.path(QStringLiteral("tools")));
    tools.script(QStringLiteral("arduino-cli"), QStringLiteral("Sketch uses 2048 bytes"), 0);
    // The name holds both a blank and a single quote: the blank would split an unquoted argument,
    // and the quote would end a single-quoted one early.
    const QString folder = PathText::join(projects(), QStringLiteral("Bob's Blink"));
    ASSERT_TRUE(writeTestFile(folder + QStringLiteral("/Bob's Blink.ino"), "void setup() {}\nvoid loop() {}\n"));

    EXPECT_EQ(ProjectScaffolder::build(QStringLiteral("Arduino"), folder).text.trimmed(), QStringLiteral("Sketch uses 2048 bytes"));
    // The log puts "|" after each argument, so the folder showing up whole between two bars proves
    // that it arrived as one argument.
    EXPECT_EQ(tools.calls(), QStringList{QStringLiteral("arduino-cli: compile|--fqbn|arduino:avr:uno|") + folder
                                         + QStringLiteral("|")});

    // Without the tool the sketch is reported ready, with the upload hint.
    tools.remove(QStringLiteral("arduino-cli"));
    const QString ready = ProjectScaffolder::build(QStringLiteral("ino"), folder).text;
    EXPECT_TRUE(ready.startsWith(QStringLiteral("✅ Arduino sketch ready at ") + folder + QStringLiteral("\n./Bob's Blink.ino")))
        << ready.toStdString();

    const QString scaffoldedSketch = scaffolded(QStringLiteral("arduino"), QStringLiteral("Blink"));
    EXPECT_TRUE(ProjectScaffolder::build(QStringLiteral("arduino"), scaffoldedSketch).text
                    .startsWith(QStringLiteral("✅ Arduino sketch ready at ")));
    // The projects root holds sketch folders but no main sketch file of its own, so the build
    // reports an error rather than a ready sketch.
    EXPECT_TRUE(ProjectScaffolder::build(QStringLiteral("arduino"), projects()).text
                    .startsWith(QStringLiteral("Error: main file missing from sketch — expected ")));
}

TEST_F(GeneratedProjectsTest, AnAppleBuildRunsTheToolsAsWrittenAndReportsTheirFailure)
{
    FakeBuildTools tools(testHome.path(QStringLiteral("tools")));
    // The fake prints a failure and exits with 65; both the text and the code must reach the
    // report.
    tools.script(QStringLiteral("xcodebuild"), QStringLiteral("main.swift:3: error: cannot find 'x'\n** BUILD FAILED **"), 65);
    const QString folder = PathText::join(projects(), QStringLiteral("Calc"));
    ASSERT_TRUE(writeTestFile(folder + QStringLiteral("/project.yml"), "name: Calc\noptions:\n  bundleIdPrefix: x\n"));
    // Gives the project Swift sources of its own, so that it is built rather than turned away as a
    // bootstrap shell like the one at the end of this test.
    for (const char* file : {"CalcApp.swift", "ContentView.swift", "Engine.swift"})
        ASSERT_TRUE(writeTestFile(folder + QStringLiteral("/Sources/") + QLatin1String(file), "import SwiftUI\n"));

    const QString output = ProjectScaffolder::build(QStringLiteral("Apple_App"), folder).text;

    EXPECT_TRUE(output.contains(QStringLiteral("** BUILD FAILED **"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[exit 65]"))) << output.toStdString();
    // The order matters: xcodegen has to write the Xcode project before xcodebuild can build its
    // scheme.
    EXPECT_EQ(tools.calls(), (QStringList{QStringLiteral("xcodegen: generate|"),
                                          QStringLiteral("xcodebuild: -scheme|Calc|-destination|platform=macOS|"
                                                         "-configuration|Release|build|")}));

    // Without the tools the build cannot run here: it says why in plain words, runs
    // nothing, and its verdict tells "not built here" from a failed build.
    tools.remove(QStringLiteral("xcodegen"));
    tools.remove(QStringLiteral("xcodebuild"));
    // The earlier calls stay in the log, so "runs nothing" is shown by an unchanged count rather
    // than an empty list.
    const qsizetype callsBefore = tools.calls().size();
    const ToolResult missing = ProjectScaffolder::build(QStringLiteral("swift"), folder);
    EXPECT_EQ(missing.text, QStringLiteral("⚠️ Not built here: xcodebuild is not installed on this computer — Xcode "
                                           "projects build only on macOS."));
    ASSERT_EQ(missing.effects.size(), 1);
    // get_if gives null when the effect is of another type, so the assertion below must come
    // before the fields are read.
    const auto* verdict = std::get_if<ToolEffects::BuildFinished>(&missing.effects.first());
    ASSERT_TRUE(verdict);
    EXPECT_FALSE(verdict->succeeded);
    // Carries the bare reason, without the "Not built here" lead-in and the closing full stop of
    // the text; a filled reason is what separates this verdict from a failed build.
    EXPECT_EQ(verdict->notRunHere,
              QStringLiteral("xcodebuild is not installed on this computer — Xcode projects build only on macOS"));
    EXPECT_EQ(tools.calls().size(), callsBefore);

    // A new app is still the bootstrap shell and is not built at all.
    const QString shell = scaffolded(QStringLiteral("apple_app"), QStringLiteral("Harbor"));
    EXPECT_EQ(ProjectScaffolder::build(QStringLiteral("mac_app"), shell).text,
              QStringLiteral("Error: bootstrap shell only — AI must implement Swift sources first (write_file / "
                             "edit_file), then build again.\nProject: ")
                  + shell);
}

// Stands in for the port service, counting how often a port is asked for and leaving behind a
// script that can really be run.
class CountingWindowsPort : public WindowsDeploymentService {
public:
    int generated = 0;
    QCoro::Task<QString> buildWindowsProject(QString) override { co_return QString(); }
    QCoro::Task<QString> buildWindowsSetup(QString, bool) override { co_return QString(); }
    QCoro::Task<QString> runWindowsProject(QString) override { co_return QString(); }
    QString stopWindowsRun() override { return QString(); }
    QString generatePort(const QString& projectPath) override
    {
        ++generated;
        // The script prints the folder it runs in, so the build's output shows both that it ran
        // and where.
        writeTestFile(projectPath + QStringLiteral("/Windows/build_windows.sh"), "echo \"port built in $PWD\"\n");
        return QStringLiteral("✅ port");
    }
};

TEST_F(GeneratedProjectsTest, AWindowsPortIsGeneratedOnceThenBuilt)
{
    auto port = std::make_shared<CountingWindowsPort>();
    // Setting the service returns the one it replaces, which must be put back at the end. The
    // checks in between are EXPECTs, which carry on after a failure, so the restoring line is
    // still reached.
    const auto previous = ServiceRegistry::set<WindowsDeploymentService>(port);
    const QString folder = scaffolded(QStringLiteral("html_site"), QStringLiteral("Folio"));
    const QString expected = QStringLiteral("port built in ") + folder + QStringLiteral("/Windows\n");

    // The first build finds no port and has one generated; the second finds the script already
    // there and only runs it.
    EXPECT_EQ(ProjectScaffolder::build(QStringLiteral("windows"), folder).text, expected);
    EXPECT_EQ(ProjectScaffolder::build(QStringLiteral("windows_maui"), folder).text, expected);
    // A path that is the port folder itself is used as it is.
    EXPECT_EQ(ProjectScaffolder::build(QStringLiteral("windows_csharp"), folder + QStringLiteral("/Windows")).text, expected);
    // Three builds, one generation: the repeated build and the direct path to the port folder both
    // reused the existing script.
    EXPECT_EQ(port->generated, 1);

    ServiceRegistry::set<WindowsDeploymentService>(previous);
}

} // namespace
