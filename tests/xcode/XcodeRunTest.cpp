/*
 * Drives the whole run of a project, from checking the folder and its project file through the
 * build and a signing repair to launching the app or scripting Xcode, with fake command line tools
 * in place of the real ones. Each test scripts what the tools print and how they exit, calls
 * ensureXcodeProject or runInXcode, and then checks the message, the files and the log of calls.
 * The log matters as much as the message, because several tests are about a step that must not
 * happen, such as a second build or a call to osascript. Scripts set in SetUp describe a project
 * that builds at the first try, and the tests override only what they need to go wrong.
 */
#include "files/ProjectFolderFixture.h"

#include "platform/Shell.h"
#include "platform/Utf8File.h"
#include "services/xcode/XcodeCommandRepair.h"
#include "services/xcode/XcodeTools.h"
#include "support/FakeBuildTools.h"
#include "support/SandboxWritable.h"
#include "support/FakeOpeners.h"
#include "support/ScopedService.h"

#include <QDir>
#include <QFile>

namespace {

// The first line is what sets off the signing repair; the second is the usual end of a failed
// build.
const char kSigningFailure[] = "error: Signing for \"Demo\" requires a development team.\n** BUILD FAILED **";

// A real-looking Apple project with fake xcodegen, xcodebuild, osascript and security
// first on the search path (the openers' fakes behind them, for the launch).
class XcodeRunTest : public ProjectFolderFixture {
protected:
    void SetUp() override
    {
        ProjectFolderFixture::SetUp();
        // The runner's own wrong-scheme retry would add builds the counts below don't expect.
        m_noRunnerRepair.emplace(nullptr);
        // Put in place before the tools, which have to come ahead of it on the search path.
        openers.emplace(inHome(QStringLiteral("openers")));
        tools.emplace(inHome(QStringLiteral("tools")));
        // Both succeed without printing anything, so security offers no signing identity and a
        // team can only come from the environment or the caller.
        for (const char* program : {"osascript", "security"})
            tools->script(QLatin1String(program), QString(), 0);
        tools->script(QStringLiteral("xcodebuild"), QStringLiteral("** BUILD SUCCEEDED **"), 0);
        put(at("project.yml"), "name: Demo\n");
        put(at("Sources/ContentView.swift"), "struct ContentView: View { var body: some View { Text(\"Hi\") } }\n");
        put(at("Sources/DemoApp.swift"), "@main struct DemoApp: App { var body: some Scene { WindowGroup { ContentView() } } }\n");
        put(at("Sources/Model.swift"), "struct Model { }\n");
        put(at("Demo.xcodeproj/project.pbxproj"), "CODE_SIGN_STYLE = Automatic;\n");
    }
    void TearDown() override
    {
        // Undone in the opposite order to SetUp, and before the base class cleans up the folder
        // they were built in.
        tools.reset();
        openers.reset();
        // Tests here set the variable and leave the clearing to this line, so it also happens when
        // an assertion ends a test early.
        qunsetenv("DEVELOPMENT_TEAM");
        ProjectFolderFixture::TearDown();
    }

    // The calls of one program, in order.
    QStringList callsOf(const QString& program) const
    {
        QStringList found;
        // A log entry starts with the program name, a colon and a space. Matching all of that
        // keeps a program from picking up the calls of another whose name merely begins the same
        // way.
        for (const QString& call : tools->calls()) {
            if (call.startsWith(program + QStringLiteral(": ")))
                found.append(call);
        }
        return found;
    }
    // xcodebuild answers `first` once, then `later` with exit status 65 unless it succeeded.
    void buildAnswers(const QString& first, const QString& later)
    {
        const QString counter = sandboxWritableFile(QStringLiteral("xcodebuild-builds"));
        // A marker left from an earlier use would make the very first build give the later answer.
        QFile::remove(counter);
        // The first build finds no marker, creates it and prints the first text; builds after that
        // print the later one. Both branches run on to exit 65, whatever the text says. The three
        // values are filled in by one arg call, so a percent sign inside an answer is not taken
        // for a placeholder, and quoting keeps line breaks and quotes intact in the shell.
        tools->scriptShell(QStringLiteral("xcodebuild"),
                           QStringLiteral("if [ -f %1 ]; then printf '%s\\n' %2; else touch %1; printf '%s\\n' %3; fi\n"
                                          "exit 65")
                               .arg(Shell::quote(counter), Shell::quote(later), Shell::quote(first)));
    }
    // A bundle the launcher finds in derived data.
    void builtApp()
    {
        // The launcher looks below the home folder, which is the test's own here. The bundle needs
        // an executable file named like the app to count as something that can be started.
        const QString bundle = inHome(QStringLiteral("Library/Developer/Xcode/DerivedData/Demo-x/Build/Products/Release/Demo.app"));
        put(bundle + QStringLiteral("/Contents/MacOS/Demo"), "#!/bin/sh\n");
        QFile::setPermissions(bundle + QStringLiteral("/Contents/MacOS/Demo"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString read(const QString& relative) const { return Utf8File::read(at(relative)).value_or(QString()); }

    // Optional so that SetUp creates them and TearDown destroys them at a chosen moment, not along
    // with the fixture object.
    std::optional<FakeOpeners> openers;
    std::optional<FakeBuildTools> tools;

private:
    std::optional<ScopedService<ToolExecutor::XcodeRunRepair>> m_noRunnerRepair;
};

} // namespace

TEST_F(XcodeRunTest, ensureXcodeProjectRegeneratesOnlyWhatIsMissing)
{
    // The paths are relative, so the project file lands in the right place only if xcodegen is
    // started inside the project folder.
    const QString writesProject = QStringLiteral("mkdir -p Demo.xcodeproj && echo '// generated' > Demo.xcodeproj/project.pbxproj");

    // A complete project: nothing to do, xcodegen never runs.
    EXPECT_EQ(XcodeTools::ensureXcodeProject(project), std::nullopt);
    EXPECT_TRUE(callsOf("xcodegen").isEmpty());

    // The bundle lost its project file: xcodegen writes it again.
    QFile::remove(at("Demo.xcodeproj/project.pbxproj"));
    tools->scriptShell(QStringLiteral("xcodegen"), writesProject);
    EXPECT_EQ(XcodeTools::ensureXcodeProject(project), "Auto-repaired missing project.pbxproj via xcodegen");

    // xcodegen failing leaves the bundle without it: the error carries its output.
    QFile::remove(at("Demo.xcodeproj/project.pbxproj"));
    tools->script(QStringLiteral("xcodegen"), QStringLiteral("error: project.yml is invalid"), 1);
    const std::optional<QString> failed = XcodeTools::ensureXcodeProject(project);
    // An assertion that ends the test, because the lines below dereference the value.
    ASSERT_TRUE(failed);
    EXPECT_TRUE(failed->startsWith("Error: missing Demo.xcodeproj/project.pbxproj — xcodegen failed\nerror: project.yml is invalid"))
        << failed->toStdString();

    // No bundle at all: regenerated when xcodegen makes one; a machine without xcodegen
    // makes none and claims nothing.
    QDir(at("Demo.xcodeproj")).removeRecursively();
    tools->remove(QStringLiteral("xcodegen"));
    // nullopt covers two outcomes, nothing to do and nothing that could be done, so a caller
    // cannot take it as proof that a project file exists.
    EXPECT_EQ(XcodeTools::ensureXcodeProject(project), std::nullopt);
    tools->scriptShell(QStringLiteral("xcodegen"), writesProject);
    EXPECT_EQ(XcodeTools::ensureXcodeProject(project), "Regenerated Xcode project (xcodegen)");

    // Without project.yml there is nothing to generate from.
    QFile::remove(at("project.yml"));
    // xcodegen is still scripted to write a project at this point, so the missing project.yml
    // alone accounts for the empty result.
    QDir(at("Demo.xcodeproj")).removeRecursively();
    EXPECT_EQ(XcodeTools::ensureXcodeProject(project), std::nullopt);
}

TEST_F(XcodeRunTest, aBuildFailureEndsTheRunBeforeXcodeIsScripted)
{
    // The reported text keeps the error line and drops the BUILD FAILED line, and unlike the
    // output of the repair loop it carries no log tail.
    tools->script(QStringLiteral("xcodebuild"),
                  QStringLiteral("Sources/Model.swift:1:1: error: expected declaration\n** BUILD FAILED **"), 65);
    const ToolResult failedBuild = XcodeTools::runInXcode(project);
    EXPECT_FALSE(failedBuild.ok);
    EXPECT_EQ(failedBuild.text,
              "❌ Build failed before Run:\nERRORS (1):\nSources/Model.swift:1:1: error: expected declaration");

    // A build that names no error (no xcodebuild on this machine) still says why.
    tools->remove(QStringLiteral("xcodebuild"));
    const QString missing = XcodeTools::runInXcode(project).text;
    EXPECT_TRUE(missing.startsWith("❌ Build failed before Run:\n")) << missing.toStdString();
    EXPECT_TRUE(missing.contains("xcodebuild")) << missing.toStdString();
    // Holds for both runs above, as the log covers the whole test.
    EXPECT_TRUE(callsOf("osascript").isEmpty());
}

TEST_F(XcodeRunTest, aSigningFailureIsRepairedOnceAndBuiltAgain)
{
    qputenv("DEVELOPMENT_TEAM", "ABCDE12345");
    // The second answer is a different error, so the message shows which build it came from:
    // "after signing fix" and not "before Run".
    buildAnswers(QString::fromUtf8(kSigningFailure), QStringLiteral("Sources/Model.swift:2:1: error: still broken"));
    EXPECT_EQ(XcodeTools::runInXcode(project).text,
              "❌ Build failed after signing fix:\nERRORS (1):\nSources/Model.swift:2:1: error: still broken");
    EXPECT_EQ(callsOf("xcodebuild").size(), 2);
    // The team must be in the project file by the time of the second build, or that build would
    // fail on signing again.
    EXPECT_EQ(read("Demo.xcodeproj/project.pbxproj"), "CODE_SIGN_STYLE = Automatic;\n\t\t\t\tDEVELOPMENT_TEAM = ABCDE12345;\n");
}

TEST_F(XcodeRunTest, aRefusedTeamStopsTheRunWithoutASecondBuild)
{
    // Has both lower case letters and a line break. Written out unchecked, the second part would
    // become a line of its own in project.yml.
    qputenv("DEVELOPMENT_TEAM", "abc\nsettings: {}");
    // Both answers are the same signing failure, so a second build would not show in the text. The
    // count of calls below is what rules it out.
    buildAnswers(QString::fromUtf8(kSigningFailure), QString::fromUtf8(kSigningFailure));
    const QString before = read("project.yml");
    const ToolResult refused = XcodeTools::runInXcode(project);
    const QString& result = refused.text;
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(result.startsWith("Error: invalid Development Team ID in DEVELOPMENT_TEAM")) << result.toStdString();
    EXPECT_EQ(callsOf("xcodebuild").size(), 1);
    EXPECT_EQ(read("project.yml"), before);
}

TEST_F(XcodeRunTest, aFailedLaunchHandsTheRunToXcodeAndReportsItsVerdict)
{
    // No app bundle is created in this test, so the build succeeds but the launch finds nothing to
    // start, and the run goes on to osascript.
    tools->script(QStringLiteral("osascript"), QString(), 0);
    const ToolResult told = XcodeTools::runInXcode(project);
    EXPECT_TRUE(told.ok);
    const QString& scripted = told.text;
    EXPECT_TRUE(scripted.startsWith("✅ Opened Xcode, built Demo, triggered Product → Run\n")) << scripted.toStdString();
    const QString script = QDir::tempPath() + QStringLiteral("/duzive_xcode_run.scpt");
    // One call with one argument, the path of the script; the log ends each argument with a bar.
    EXPECT_EQ(callsOf("osascript"), QStringList{QStringLiteral("osascript: ") + script + QLatin1Char('|')});
    // The script stays on disk after the run, which lets the test read it back. The delay gives
    // Xcode time to come to the front before the menu is clicked.
    EXPECT_EQ(Utf8File::read(script),
              "tell application \"Xcode\"\n    activate\n    delay 1.5\nend tell\ntell application \"System Events\"\n"
              "    tell process \"Xcode\"\n        try\n            click menu item \"Run\" of menu \"Product\" of menu "
              "bar 1\n        end try\n    end tell\nend tell");

    // osascript failing (as it does where there is no Xcode) is no success.
    tools->script(QStringLiteral("osascript"), QStringLiteral("execution error: Xcode got an error"), 1);
    const ToolResult notTold = XcodeTools::runInXcode(project);
    EXPECT_FALSE(notTold.ok);
    const QString& failed = notTold.text;
    EXPECT_TRUE(failed.startsWith("Error: built Demo but could neither launch it nor trigger Product → Run in Xcode\n"))
        << failed.toStdString();
    EXPECT_TRUE(failed.contains("execution error: Xcode got an error"));
}

TEST_F(XcodeRunTest, aLaunchedAppNeedsNoScript)
{
    // The only difference from the test before: with a bundle in derived data the launch works,
    // and the fallback through osascript is never reached.
    builtApp();
    const ToolResult launched = XcodeTools::runInXcode(project);
    EXPECT_TRUE(launched.ok);
    const QString& result = launched.text;
    EXPECT_TRUE(result.startsWith("✅ Xcode open + build OK + app launched\n")) << result.toStdString();
    EXPECT_TRUE(result.contains("✅ Launched ")) << result.toStdString();
    EXPECT_TRUE(callsOf("osascript").isEmpty());
}

TEST_F(XcodeRunTest, refusalsBeforeAnyBuild)
{
    const QString missing = inHome(QStringLiteral("DUZIVE/Projects/Nowhere"));
    EXPECT_EQ(XcodeTools::runInXcode(missing).text, QStringLiteral("Error: project folder missing — ") + missing);

    QFile::remove(at("Demo.xcodeproj/project.pbxproj"));
    tools->script(QStringLiteral("xcodegen"), QStringLiteral("error: project.yml is invalid"), 1);
    EXPECT_TRUE(XcodeTools::runInXcode(project).text.startsWith("Error: missing Demo.xcodeproj/project.pbxproj"));

    // The project file is still missing and xcodegen still fails, yet the message is now about the
    // sources. They are therefore checked before the project file.
    QDir(at("Sources")).removeRecursively();
    EXPECT_TRUE(XcodeTools::runInXcode(project).text.startsWith("Error: placeholder shell only — write real Swift"));
    // Covers all three refusals, since the log is never cleared in between.
    EXPECT_TRUE(callsOf("xcodebuild").isEmpty());
}
