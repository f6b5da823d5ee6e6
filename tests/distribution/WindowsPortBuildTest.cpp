/*
 * Takes the Windows port from project folder to build and installer reports, checking the report
 * text, the files left under Windows/ and the live-feed lines. Two table tests cover the decisions
 * behind those reports: which advice an output gets and whether a run counts as a success. Other
 * tests put shell scripts in place of dotnet and iscc on a private PATH, while the last one packs
 * a real program with NSIS. Where feed lines matter, a test pumps events until the expected number
 * has arrived before it compares them.
 */
#include "WindowsPortFixture.h"

#include "services/distribution/WindowsPortBuild.h"
#include "services/distribution/WindowsPortGenerator.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// These texts are compared word for word with what the build reports, right after the heading, so
// a change to the advice has to be made in both places.
const QString kDotnetAdvice = "Install .NET SDK 8+: https://dotnet.microsoft.com/download then rerun.";
const QString kMauiAdvice = "Install MAUI workload: `dotnet workload install maui` then rerun build.";
const QString kInstallerAdvice =
    "Installer compiler missing. Use Inno Setup (iscc) on Windows or install NSIS with `sudo apt install nsis`.";
const QString kPayloadAdvice = "Windows publish payload missing. Run build on a Windows host/runner to produce `stage/publish`.";
const QString kGeneralAdvice = "Check build output for first compiler error, then rerun from Duzive Build/Setup.";

// A scripted .NET SDK: "publish" writes the program into its -o folder; anything else
// prints what the test asks and ends with its status.
const QByteArray kBuildingSdk = R"SH(echo "dotnet $*"
if [ "$1" = publish ]; then
  while [ $# -gt 0 ]; do
    if [ "$1" = -o ]; then mkdir -p "$2" && echo program > "$2/Notes.Windows.exe"; fi
    shift
  done
fi
if [ "$1" = build ] && [ -n "${DOTNET_SAYS:-}" ]; then echo "$DOTNET_SAYS"; exit "${DOTNET_STATUS:-0}"; fi
exit 0)SH";

// The commands member is built after the base class, so testHome is ready for its folder, and PATH
// is put back when the test object is destroyed, after TearDown. With all three names hidden, a
// tool is found only once a test adds it.
class WindowsPortBuildTest : public WindowsPortFixture {
protected:
    void TearDown() override
    {
        // Environment variables belong to the whole process, so a value left here would steer the
        // scripted dotnet of the next test.
        qunsetenv("DOTNET_SAYS");
        qunsetenv("DOTNET_STATUS");
        WindowsPortFixture::TearDown();
    }

    // Neither a real SDK nor a real installer compiler of this machine takes part.
    ScriptedCommands commands{testHome.path("bin"), {"dotnet", "iscc", "makensis"}};
};

using WindowsInstallerTest = WindowsPortFixture;

TEST(WindowsPortAdvice, FirstMatchingRowInOrder)
{
    struct Case {
        const char* output;
        QString advice;
    };
    // Several outputs match more than one row, which is what fixes the order. The second has
    // "command not found" beside "maui workload" and "iscc" and still gets the dotnet advice; the
    // third names MAUI and iscc and gets the MAUI advice. Output that matches no row, even empty
    // output, falls through to the general advice.
    const Case cases[] = {
        {"dotnet SDK not found. Install from https://dotnet.microsoft.com/download\n[exit 1]", kDotnetAdvice},
        {"bash: dotnet: command not found (maui workload iscc)", kDotnetAdvice},
        {"Restoring workloads...\nerror NETSDK1147: To build this project, the MAUI workload must be installed (iscc)", kMauiAdvice},
        {"Using Inno Setup compiler (iscc)...\nError: compile failed", kInstallerAdvice},
        {"makensis: Error in script", kInstallerAdvice},
        {"No installer compiler found.", kInstallerAdvice},
        {"stage/publish missing. Run build on a Windows host", kPayloadAdvice},
        {"CS1002: ; expected\n[exit 1]", kGeneralAdvice},
        {"", kGeneralAdvice},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        EXPECT_EQ(WindowsPortBuild::actionableError(QString::fromUtf8(c.output)), c.advice);
    }
}

TEST(WindowsPortAdvice, SuccessNeedsACleanExitAndNoErrorLine)
{
    struct Case {
        const char* label;
        ToolExecutor::TerminalRun run;
        bool succeeded;
    };
    // The flag after each result says whether the command ended cleanly, and it can fail a run
    // whose text looks fine, as in "exit status". The text can fail a clean run too: "warning
    // ERROR: something" counts whatever its case and wherever it stands in the line, while "0
    // Error(s)" has no colon after the word and passes.
    const Case cases[] = {
        {"clean", {ToolResult::success("Build succeeded.\n✅ Windows build complete"), true}, true},
        {"error count", {ToolResult::success("0 Error(s)"), true}, true},
        {"error line", {ToolResult::success("warning ERROR: something\n"), true}, false},
        {"exit status", {ToolResult::success("all fine\n[exit 2]"), false}, false},
        {"timed out", {ToolResult::failure("Error: command timed out after 600s"), false}, false},
        // The status decides, not a line that looks like the runner's.
        {"exit words", {ToolResult::success("printed [exit 2] and went on"), true}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(WindowsPortBuild::succeeded(c.run), c.succeeded);
    }
}

TEST_F(WindowsPortBuildTest, WithoutDotnetTheBuildFailsWithTheInstallAdviceAfterMakingThePayloadFolder)
{
    // The project has no Windows folder yet, so build() must generate the port itself before it
    // looks for the SDK.
    const QString root = makeProject("Notes");
    const QString report = WindowsPortBuild::build(root).text;

    EXPECT_TRUE(report.startsWith("❌ Windows build failed\n\n" + kDotnetAdvice + "\n\n")) << report.toStdString();
    EXPECT_TRUE(report.contains("dotnet SDK not found. Install from https://dotnet.microsoft.com/download"));
    // The folder is there although no SDK ever ran, so it is made before the build can fail.
    EXPECT_TRUE(QFileInfo(root + "/Windows/stage/publish").isDir());
    // Three lines are expected: scaffold, build start and failure. The failure line carries the
    // advice as its body, where the other two carry the folder.
    ASSERT_TRUE(processEventsUntil([&] { return live.entries().size() == 3; }));
    EXPECT_EQ(live.entries(), (QList<LiveEntry>{{"Windows Scaffold", "✅ Generated .NET MAUI scaffold", root + "/Windows"},
                                                {"Windows Build", "Building Windows project...", root + "/Windows"},
                                                {"Windows Build", "❌ Build failed", kDotnetAdvice}}));
}

TEST_F(WindowsPortBuildTest, ScriptedSdkBuildsPublishesOrFailsWithTheWorkloadAdvice)
{
    // From here on dotnet is this script, the only one on PATH because the machine's own is
    // hidden.
    commands.add("dotnet", kBuildingSdk);
    const QString root = makeProject("Notes");

    const ToolResult builtResult = WindowsPortBuild::build(root);
    EXPECT_TRUE(builtResult.ok);
    const QString built = builtResult.text;
    EXPECT_TRUE(built.startsWith("✅ Windows build succeeded\n\n")) << built.toStdString();
    EXPECT_TRUE(built.contains("✅ Windows build complete"));
    // The script echoes its arguments, so the report holds the exact command line, including
    // configuration and target framework.
    EXPECT_TRUE(built.contains("dotnet build " + root + "/Windows/src/Notes.Windows/Notes.Windows.csproj -c Release -f net8.0-windows10.0.19041.0"));
    // Only "publish" with -o writes this file, so its presence shows that the publish step ran
    // after the build and aimed at stage/publish. The newline comes from echo.
    EXPECT_EQ(readText(root + "/Windows/stage/publish/Notes.Windows.exe"), "program\n");

    // Every build restores workloads first, so a failing build that names MAUI gets that advice.
    qputenv("DOTNET_SAYS", "error NU1012: Platform version is not present for maui");
    // The script uses these variables only for "build", so its other subcommands still end with 0
    // and the failure comes from the compile step.
    qputenv("DOTNET_STATUS", "1");
    // The path given is inside the port, not the project root. Getting the compiler's failure
    // rather than a "not found" report shows that the port is located from there.
    const ToolResult failedResult = WindowsPortBuild::build(root + "/Windows/src");
    EXPECT_FALSE(failedResult.ok);
    const QString failed = failedResult.text;
    EXPECT_TRUE(failed.startsWith("❌ Windows build failed\n\n" + kMauiAdvice + "\n\n")) << failed.toStdString();
    EXPECT_TRUE(failed.endsWith("[exit 1]"));

    // Exit status 0 with an "Error:" line still fails.
    qputenv("DOTNET_SAYS", "Error: something the compiler said");
    qputenv("DOTNET_STATUS", "0");
    const ToolResult saidError = WindowsPortBuild::build(root);
    EXPECT_FALSE(saidError.ok);
    EXPECT_TRUE(saidError.text.startsWith("❌ Windows build failed\n\n" + kGeneralAdvice));
}

TEST_F(WindowsPortBuildTest, SetupAdviceWithoutPayloadOrCompiler)
{
    const QString root = makeProject("Notes");
    // The port is generated up front, so the failures below come from packaging and not from a
    // missing scaffold.
    ASSERT_TRUE(WindowsPortGenerator::generatePort(root).ok);

    // With false the local dotnet build is skipped, so the hidden SDK does not matter and the
    // missing stage/publish is the first obstacle.
    const QString noPayload = WindowsPortBuild::buildSetup(root, false).text;
    EXPECT_TRUE(noPayload.startsWith("❌ Windows setup build failed\n\n" + kPayloadAdvice + "\n\n")) << noPayload.toStdString();
    EXPECT_TRUE(noPayload.contains("Skipping local dotnet build; packaging existing stage/publish payload."));

    // An empty folder is enough to get past the payload check; the next report complains about the
    // compiler instead.
    ASSERT_TRUE(QDir().mkpath(root + "/Windows/stage/publish"));
    const QString noCompiler = WindowsPortBuild::buildSetup(root, false).text;
    EXPECT_TRUE(noCompiler.startsWith("❌ Windows setup build failed\n\n" + kInstallerAdvice + "\n\n")) << noCompiler.toStdString();
    EXPECT_TRUE(noCompiler.contains("- Install NSIS: sudo apt install nsis"));

    // With the local build first, the missing SDK is what it reports.
    EXPECT_TRUE(WindowsPortBuild::buildSetup(root, true).text.startsWith("❌ Windows setup build failed\n\n" + kDotnetAdvice));

    // The script writes to a relative dist folder, so finding the file in Windows/dist below also
    // shows that the compiler is started in the Windows folder.
    commands.add("iscc", R"(echo "iscc $*"; mkdir -p dist && echo setup > dist/Notes-Windows-Setup.exe)");
    // The earlier runs posted lines of their own; clearing them lets the wait below count just the
    // two of this run.
    live.clear();
    const QString packaged = WindowsPortBuild::buildSetup(root, false).text;
    EXPECT_TRUE(packaged.startsWith("✅ Windows installer build succeeded\n\n")) << packaged.toStdString();
    EXPECT_TRUE(packaged.contains("iscc " + root + "/Windows/installer.iss"));
    EXPECT_EQ(readText(root + "/Windows/dist/Notes-Windows-Setup.exe"), "setup\n");
    ASSERT_TRUE(processEventsUntil([&] { return live.entries().size() == 2; }));
    EXPECT_EQ(live.entries().last(), (LiveEntry{"Windows Setup", "✅ Installer ready", root + "/Windows/dist"}));
}

TEST_F(WindowsPortBuildTest, ALostProjectFileRegeneratesThePortFirst)
{
    const QString root = makeProject("Notes");
    ASSERT_TRUE(WindowsPortGenerator::generatePort(root).ok);
    const QString page = root + "/Windows/src/Notes.Windows/MainPage.xaml";
    const QString generated = readText(page);
    // The page is changed so that regeneration leaves a trace: if only the project file were
    // restored, this text would survive and the comparison below would fail.
    ASSERT_TRUE(writeTestFile(page, "<ContentPage/>"));
    // This file is what marks the port as present. Without it build() generates everything again,
    // even though the rest of the folder is still there.
    ASSERT_TRUE(QFile::remove(root + "/Windows/src/Notes.Windows/Notes.Windows.csproj"));
    live.clear();

    (void)WindowsPortBuild::build(root + "/Windows");
    // Regeneration overwrites edits: the page is back to its generated text.
    EXPECT_EQ(readText(page), generated);
    EXPECT_TRUE(QFileInfo(root + "/Windows/src/Notes.Windows/Notes.Windows.csproj").isFile());
    // The SDK is hidden, so the build itself fails after the scaffold; its result is ignored
    // because only the regeneration and its feed line matter here.
    ASSERT_TRUE(processEventsUntil([&] { return live.entries().size() == 3; }));
    EXPECT_EQ(live.entries().first().detail, "✅ Generated .NET MAUI scaffold");
}

TEST_F(WindowsPortBuildTest, NoPortWhereNoneCanBeMade)
{
    // This folder is never created, so there is no project to generate a port from.
    const QString missing = projects + "/Nowhere";
    EXPECT_EQ(WindowsPortBuild::build(missing).text, "❌ Windows project not found. Run deploy_windows_port first.");
    ASSERT_TRUE(processEventsUntil([&] { return live.entries().size() == 2; }));
    EXPECT_EQ(live.entries().last(), (LiveEntry{"Windows Build", "❌ Missing scaffold",
                                               "❌ Windows project not found. Run deploy_windows_port first."}));

    // A port that could not be written whole is not built.
    const QString blocked = makeProject("Blocked");
    // A plain file sits where the src folder should be, so nothing below it can be written. The
    // report names the paths that failed, starting with this one, and buildSetup stops before any
    // build.
    ASSERT_TRUE(writeTestFile(blocked + "/Windows/src", "a file"));
    EXPECT_TRUE(WindowsPortBuild::buildSetup(blocked, true).text.startsWith("❌ Windows port incomplete — could not write: Windows/src, "));
}

// The installer the NSIS script builds from a real program, for a name that needed
// escaping: the script compiles, and the file it links is in the installer.
TEST_F(WindowsInstallerTest, RealInstallerHoldsTheProgramItLinks)
{
    // Declared in the test instead of taken from WindowsPortBuildTest, because makensis must stay
    // visible here. Hiding iscc makes the build choose NSIS even on a machine that has Inno Setup.
    const ScriptedCommands commands(testHome.path("bin"), {"iscc", "dotnet"}); // makensis, mcs and 7z of this machine
    for (const char* tool : {"makensis", "mcs", "7z"}) {
        // The lookup goes through the private PATH, so it checks the links that the build will use
        // as well.
        if (QStandardPaths::findExecutable(tool).isEmpty())
            GTEST_FAIL() << tool << " is missing: install it (scripts/debian-packages.txt)";
    }
    // Quotes, an ampersand, a dollar sign and a line break all have to be escaped or dropped. File
    // names keep just the letters and digits, so this name becomes TomsQA5Shop.
    const QString root = makeProject("Tom's \"Q&A\" $5\nShop");
    ASSERT_TRUE(WindowsPortGenerator::generatePort(root).ok);
    const QString publish = root + "/Windows/stage/publish";
    ASSERT_TRUE(QDir().mkpath(publish));
    ASSERT_TRUE(writeTestFile(testHome.path("Hello.cs"),
                              "public static class Hello { public static void Main() { System.Console.WriteLine(\"hi\"); } }"));
    QProcess mcs;
    // The program must be saved under the very name the installer script links to, or the last two
    // checks could not both hold.
    mcs.start("mcs", {"-out:" + publish + "/TomsQA5Shop.Windows.exe", testHome.path("Hello.cs")});
    // The limit is raised to two minutes, since waitForFinished gives up after 30 seconds by
    // default.
    ASSERT_TRUE(mcs.waitForFinished(120'000));
    ASSERT_EQ(mcs.exitCode(), 0) << mcs.readAllStandardOutput().toStdString() << mcs.readAllStandardError().toStdString();

    const QString report = WindowsPortBuild::buildSetup(root, false).text;
    // Fatal, because without an installer the listing below would have nothing to read.
    ASSERT_TRUE(report.startsWith("✅ Windows installer build succeeded")) << report.toStdString();
    EXPECT_TRUE(report.contains("Using NSIS compiler (makensis)..."));
    const QString installer = root + "/Windows/dist/TomsQA5Shop-Windows-Setup.exe";
    ASSERT_TRUE(QFileInfo(installer).isFile());

    QProcess list;
    // 7z can list the contents of an NSIS installer without running it, so no Windows host is
    // needed.
    list.start("7z", {"l", installer});
    ASSERT_TRUE(list.waitForFinished(60'000));
    const QString listing = QString::fromUtf8(list.readAllStandardOutput());
    EXPECT_TRUE(listing.contains("TomsQA5Shop.Windows.exe")) << listing.toStdString();
    // The listing shows that the program was packed; this shows that the script points at the same
    // name in the install folder.
    EXPECT_TRUE(readText(root + "/Windows/installer.nsi").contains("\"$INSTDIR\\TomsQA5Shop.Windows.exe\""));
}

} // namespace
