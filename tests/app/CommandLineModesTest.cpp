/*
 * Checks the command-line modes at two levels. The first tests call the parser and the route-test
 * printer directly, in this process, with a made-up program path and a callback in place of the
 * provider. The later ones start the built program as a child process, because only a real run
 * shows the exit status, the exact text on standard output and the files left on disk. Those runs
 * share the fixture's home folder, so a test prepares folders or an install there first, then runs
 * the program, then reads the output and the folder again.
 */
#include "app/CommandLineModes.h"
#include "support/TestHome.h"

#include "platform/UserDefaults.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/ai/LocalOllamaStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>

using CommandLineModes::Kind;
using CommandLineModes::Request;

namespace {

// Stands for the first element of the argument list, which the parser receives whole, program path
// included. It only has to be a text that matches no flag, since the parser searches that element
// as well.
const QString kProg = QStringLiteral("/opt/duzive/duzive");

// One row of the parser's table. The label is printed when the row fails, so it should name the
// rule that the row holds.
struct ParseCase {
    const char* label;
    QStringList arguments;
    Request expected;
};

Request scaffoldRequest(const QString& name, const QString& root, const QString& context)
{
    return {Kind::writeScaffold, name, root, context};
}

// The prompt goes into the last value, the same one that carries a scaffold's context. The kind
// alone tells the two apart, and name and root stay empty.
Request routeRequest(const QString& prompt)
{
    return {Kind::routeTest, {}, {}, prompt};
}

const Request kCanonical{Kind::scaffoldCanonical, {}, {}, {}};
// The default request is what the parser returns when no mode applies, so its default kind must
// stay different from the three real modes.
const Request kNone{};

} // namespace

// A flag counts only with enough values after it: two for a scaffold, one for a route test.
// Otherwise the next mode gets its turn. Everything after the required values is joined with one
// blank and not trimmed, so "a", " two ", "c" becomes "a  two  c" with two blanks on each side of
// the middle word. Flags among those words are plain text.
TEST(CommandLineModesTest, ParsePicksTheFirstModeThatHasItsValues)
{
    // Read from the code under test rather than spelled out, so rewording the sample request does
    // not break the table.
    const QString sample = CommandLineModes::sampleScaffoldContext();
    const QList<ParseCase> cases = {
        {"no flag", {kProg}, kNone},
        {"scaffold without words takes the sample request", {kProg, "--write-scaffold", "Pong", "/p"},
         scaffoldRequest("Pong", "/p", sample)},
        {"scaffold words joined by single blanks", {kProg, "--write-scaffold", "Pong", "/p", "a", " two ", "c"},
         scaffoldRequest("Pong", "/p", "a  two  c")},
        {"scaffold with one value does not apply", {kProg, "--write-scaffold", "Pong"}, kNone},
        {"another flag among the scaffold's values is a value",
         {kProg, "--write-scaffold", "Pong", "/p", "--route-test", "hi"},
         scaffoldRequest("Pong", "/p", "--route-test hi")},
        {"the first scaffold flag counts", {kProg, "--write-scaffold", "A", "/a", "--write-scaffold", "B", "/b"},
         scaffoldRequest("A", "/a", "--write-scaffold B /b")},
        {"a scaffold without values lets the route test run", {kProg, "--route-test", "hi", "--write-scaffold", "X"},
         routeRequest("hi --write-scaffold X")},
        {"route test as the last argument does not apply", {kProg, "--route-test"}, kNone},
        {"route test prompt keeps its letter case", {kProg, "--route-test", "Build", "a", "Mac", "App"},
         routeRequest("Build a Mac App")},
        {"canonical applies anywhere", {kProg, "x", "--scaffold-canonical", "y"}, kCanonical},
        {"route test without words falls to canonical", {kProg, "--scaffold-canonical", "--route-test"}, kCanonical},
        {"another letter case is a plain argument", {kProg, "--Route-Test", "hi", "--WRITE-SCAFFOLD", "a", "b"}, kNone},
        {"a flag with more text is a plain argument", {kProg, "--route-test=hi", "--scaffold-canonical2"}, kNone},
        {"the program path is searched too", {"--route-test", "hello"}, routeRequest("hello")},
    };
    for (const ParseCase& c : cases)
        EXPECT_EQ(CommandLineModes::parse(c.arguments), c.expected) << c.label;
}

TEST(CommandLineModesTest, RouteTestLinesHaveTheirLabelsAndFallbacks)
{
    TestHome home;
    int frontierReads = 0;
    // The callback counts its calls, because when the provider is asked is checked below as well
    // as what it answers.
    const QStringList lines = CommandLineModes::routeTestLines(QStringLiteral("hello there"), [&] {
        ++frontierReads;
        return true;
    });
    // An assertion that stops the test, since the checks below index up to lines[8].
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines[0], QStringLiteral("PROMPT: hello there"));
    const QStringList names = {"explicitName", "wantsNewProject", "looksLikeEdit", "intendedFolder",
                               "proposedName", "directScaffold", "aiDirectBuild", "frontierActive"};
    for (int i = 1; i < 9; ++i) {
        // The label column is 22 characters wide: two blanks, the name padded to 18, then "= ".
        // For example, "explicitName" has 12 letters and gets 6 blanks. A name longer than 18
        // would push its value out of line.
        EXPECT_EQ(lines[i].left(22), QStringLiteral("  ") + names[i - 1].leftJustified(18) + QStringLiteral("= "))
            << lines[i].toStdString();
    }
    EXPECT_EQ(lines[1], QStringLiteral("  explicitName      = (none)"));
    EXPECT_EQ(lines[4], QStringLiteral("  intendedFolder    = (nil)"));
    // The proposed name itself is left open. Only the shape of the line is fixed: an "(ask=" part
    // and a closing bracket at the end.
    EXPECT_TRUE(lines[5].endsWith(QStringLiteral(")")) && lines[5].contains(QStringLiteral(" (ask=")));
    // Not a build request: the provider is read only for the last line.
    EXPECT_EQ(lines[7], QStringLiteral("  aiDirectBuild     = false"));
    EXPECT_EQ(lines[8], QStringLiteral("  frontierActive    = true"));
    EXPECT_EQ(frontierReads, 1);
}

// Either condition is enough for a direct build. Local builds off with no provider gives false, a
// provider alone gives true, and local builds alone give true. Index 7 is the aiDirectBuild line.
TEST(CommandLineModesTest, ANewAppRequestIsNoDirectBuildWithoutProviderOrLocalBuilds)
{
    TestHome home;
    const QString prompt = QStringLiteral("build a mac app for notes");
    // Set explicitly, so the first two results do not depend on the setting's default.
    LocalOllamaStore::Settings::aiDirectBuild.set(false);
    EXPECT_EQ(CommandLineModes::routeTestLines(prompt, [] { return false; })[7],
              QStringLiteral("  aiDirectBuild     = false"));
    EXPECT_EQ(CommandLineModes::routeTestLines(prompt, [] { return true; })[7],
              QStringLiteral("  aiDirectBuild     = true"));
    LocalOllamaStore::Settings::aiDirectBuild.set(true);
    EXPECT_EQ(CommandLineModes::routeTestLines(prompt, [] { return false; })[7],
              QStringLiteral("  aiDirectBuild     = true"));
}

// The modes through the built program, with no display to reach: a GUI object would
// end it at once, so a mode that prints and ends with 0 ran without one.
class CommandLineBinaryTest : public TestHomeFixture {
protected:
    // The defaults describe a run that never ended properly, so an outcome returned early reads as
    // a crash with status -1 and cannot pass for a success.
    struct Outcome {
        int exitCode = -1;
        bool crashed = true;
        QString out;
        QString err;
    };

    Outcome runDuzive(const QStringList& arguments)
    {
        // The child is a separate process and cannot see settings held in this one's memory, so
        // they are flushed before it starts.
        UserDefaults::standard().flush();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // Replaces any platform inherited from the test run. Under "offscreen", for instance, a
        // GUI object would start without a display and go unnoticed.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        QProcess process;
        process.setProcessEnvironment(env);
        // The program is expected one folder above the folder of this test executable, so moving
        // either in the build breaks these tests.
        process.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/../duzive"));
        process.setArguments(arguments);
        // A read from standard input meets its end at once instead of waiting for a terminal.
        process.setStandardInputFile(QProcess::nullDevice());
        process.start();
        Outcome outcome;
        // False after two minutes, and also when the program could not be started, so a missing
        // executable shows up here as a crash. The wait after the kill lets the child end before
        // its QProcess is destroyed.
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            return outcome;
        }
        outcome.exitCode = process.exitCode();
        // An exit code means something only after a normal exit, which is why the tests look at
        // this flag before the code.
        outcome.crashed = process.exitStatus() != QProcess::NormalExit;
        outcome.out = QString::fromUtf8(process.readAllStandardOutput());
        outcome.err = QString::fromUtf8(process.readAllStandardError());
        return outcome;
    }

    QString projectsRoot() const { return testHome.home() + QStringLiteral("/DUZIVE/Projects"); }
};

TEST_F(CommandLineBinaryTest, WriteScaffoldPrintsTheReportAndWritesTheProject)
{
    ASSERT_TRUE(QDir().mkpath(projectsRoot()));
    // No words follow the folder, so the parser fills in the sample request as the context.
    const Outcome done = runDuzive({"--write-scaffold", "Pong", projectsRoot()});
    ASSERT_FALSE(done.crashed) << done.err.toStdString();
    EXPECT_EQ(done.exitCode, 0) << done.err.toStdString();
    const QString project = projectsRoot() + QStringLiteral("/Pong");
    EXPECT_EQ(done.out, QStringLiteral("✅ Scaffolded apple_app 'Pong' → ") + project
                            + QStringLiteral("\n\nFiles (4):\n  • project.yml\n  • build.sh\n  • README.md\n"
                                             "  • Sources/PongApp.swift\n\nNext: bash build.sh or build_project apple_app\n"));
    EXPECT_TRUE(QFile::exists(project + QStringLiteral("/project.yml")));
}

TEST_F(CommandLineBinaryTest, WriteScaffoldPrintsTheScaffoldersErrorWithStatusZero)
{
    // The name is one argument with blanks in it, as if a chat message had been passed. The
    // refusal is expected on standard output with status 0, so a caller has to read the text to
    // learn that nothing was scaffolded.
    const Outcome done = runDuzive({"--write-scaffold", "an app named MakeItHappen", projectsRoot(), "--route-test", "hello"});
    ASSERT_FALSE(done.crashed) << done.err.toStdString();
    EXPECT_EQ(done.exitCode, 0) << done.err.toStdString();
    // The route test's flag was one of the scaffold's prompt words: only the scaffold ran.
    EXPECT_EQ(done.out, QStringLiteral("Error: invalid project name — use a short professional name (e.g. Orvane, "
                                       "RovevovovareRurEvirori), not the full chat message.\n"));
}

TEST_F(CommandLineBinaryTest, RouteTestPrintsItsNineLinesThenTheReadingForThePromptAsTyped)
{
    // The scaffold flag has one value here and does not apply, so both it and "Solo" end up in the
    // prompt.
    const Outcome done = runDuzive({"--route-test", "Hello", "THERE", "--write-scaffold", "Solo"});
    ASSERT_FALSE(done.crashed) << done.err.toStdString();
    EXPECT_EQ(done.exitCode, 0) << done.err.toStdString();
    const QStringList lines = done.out.split(QLatin1Char('\n'));
    ASSERT_GT(lines.size(), 11) << done.out.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("PROMPT: Hello THERE --write-scaffold Solo"));
    EXPECT_TRUE(lines[8].startsWith(QStringLiteral("  frontierActive    = ")));
    // The reading the run would carry, field by field, every line ended.
    EXPECT_EQ(lines[9], QStringLiteral("READING:"));
    EXPECT_EQ(lines[10], QStringLiteral("  root              = (none)"));
    EXPECT_TRUE(done.out.contains(QStringLiteral("\n  promptKind        = "))) << done.out.toStdString();
    // An empty last piece after the split means the output ended with a line break.
    EXPECT_EQ(lines.last(), QString());
}

TEST_F(CommandLineBinaryTest, CanonicalModeRepairsBrokenFolderNamesFirstAndOnlyOnce)
{
    ASSERT_TRUE(QDir().mkpath(projectsRoot() + QStringLiteral("/HabitTrackerWithDailyRemindersForMe")));
    ASSERT_TRUE(QDir().mkpath(projectsRoot() + QStringLiteral("/RunIt")));

    const Outcome first = runDuzive({"--scaffold-canonical"});
    ASSERT_FALSE(first.crashed) << first.err.toStdString();
    EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
    const QStringList lines = first.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2) << first.out.toStdString();
    // The report cuts the old name to 24 characters and adds the ellipsis even to a short name, as
    // "RunIt…" below shows. The new name is the first 28 characters of the old one.
    EXPECT_EQ(lines[0], QStringLiteral("✅ Renamed project `HabitTrackerWithDailyRem…` → **HabitTrackerWithDailyReminde**"));
    EXPECT_EQ(lines[1], QStringLiteral("✅ Renamed project `RunIt…` → **RunIt2**"));
    EXPECT_TRUE(QFileInfo::exists(projectsRoot() + QStringLiteral("/HabitTrackerWithDailyReminde")));

    // The repair is done once: a later broken folder stays as it is.
    ASSERT_TRUE(QDir().mkpath(projectsRoot() + QStringLiteral("/HelpInXcodeMakeItHappen")));
    // A new process in the same home, so the fact that the repair was done has to outlast the
    // first run.
    const Outcome second = runDuzive({"--scaffold-canonical"});
    EXPECT_FALSE(second.out.contains(QStringLiteral("Renamed project"))) << second.out.toStdString();
    EXPECT_TRUE(QFileInfo::exists(projectsRoot() + QStringLiteral("/HelpInXcodeMakeItHappen")));
}

TEST_F(CommandLineBinaryTest, FlagsWithoutValuesOrInAnotherCaseFallThroughToCanonical)
{
    // The first list is the plain mode. The others add a route test without words, a scaffold with
    // one value, and flags in another letter case, and must print exactly the same.
    for (const QStringList& arguments : QList<QStringList>{
             {"--scaffold-canonical"},
             {"--scaffold-canonical", "--route-test"},
             {"--scaffold-canonical", "--write-scaffold", "OnlyName"},
             {"--Route-Test", "hello", "--WRITE-SCAFFOLD", "A", "/tmp", "--scaffold-canonical"},
         }) {
        const Outcome done = runDuzive(arguments);
        ASSERT_FALSE(done.crashed) << arguments.join(' ').toStdString() << ": " << done.err.toStdString();
        EXPECT_EQ(done.exitCode, 0) << arguments.join(' ').toStdString() << ": " << done.err.toStdString();
        // Nothing to repair in an empty home, and no install to write samples into.
        EXPECT_EQ(done.out, QStringLiteral("⚠️ Complete install setup first (Settings → Beta → Change install location).\n"))
            << arguments.join(' ').toStdString();
    }
}

TEST_F(CommandLineBinaryTest, CanonicalModeWritesTheSamplesIntoACompleteInstall)
{
    const QString root = testHome.path(QStringLiteral("Install"));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/DUZIVE.app")));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/Projects")));
    // The Data folder is named in the layout but not created here, and the install still has to
    // count as complete.
    ASSERT_TRUE(DuziveInstallLayout::save({root, root + QStringLiteral("/DUZIVE.app"), root + QStringLiteral("/Projects"),
                                           root + QStringLiteral("/Data"), "1", 0}));

    const Outcome done = runDuzive({"--scaffold-canonical"});
    ASSERT_FALSE(done.crashed) << done.err.toStdString();
    EXPECT_EQ(done.exitCode, 0) << done.err.toStdString();
    // Each sample's line carries the start of its report, line breaks included.
    const QStringList lines = done.out.split(QStringLiteral("📦 "), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 7) << done.out.toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("MoonFlightSimulator — ✅ Scaffolded apple_app 'MoonFlightSimulator'")))
        << lines[1].toStdString();
    // A plain scaffold, as in the Pong test, writes a single source file directly under Sources.
    // These deeper files show that the samples received their own code too.
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/Projects/Bittorrent/Sources/Services/TorrentStore.swift")));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/Projects/VoiceRecorderPro/Sources/Views/WaveformView.swift")));

    // Run again: the samples are complete, only the browser sample is still the shell.
    const Outcome again = runDuzive({"--scaffold-canonical"});
    EXPECT_EQ(again.out.count(QStringLiteral("📦 ")), 1) << again.out.toStdString();
    EXPECT_TRUE(again.out.startsWith(QStringLiteral("📦 RovevovovareRurEvirori — "))) << again.out.toStdString();
}
