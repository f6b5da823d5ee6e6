/*
 * Checks the source and signing repairs by running them on small Swift, YAML and project files in
 * a throwaway project folder, then comparing the message returned and the text left on disk. Two
 * plain tests cover the pure text functions, which take a string and return a string. The fixture
 * tests write their input with put, call a repair and read the result back. The loop tests go
 * further and put a scripted xcodebuild at the front of PATH, so that numbered answer files decide
 * what each build prints and a run file counts the builds. PATH and DEVELOPMENT_TEAM belong to the
 * whole process, so they have to be put back before another test starts.
 */
#include "files/ProjectFolderFixture.h"

#include "platform/Utf8File.h"
#include "services/xcode/XcodeCommandRepair.h"
#include "services/xcode/XcodeTools.h"
#include "support/SandboxWritable.h"
#include "support/ScopedService.h"

#include <QDir>
#include <QFile>

namespace {

struct RemoveCase {
    const char* label;
    const char* source;
    const char* expected;
};

// A removal trims the end of the text and leaves one line break, while an unchanged text comes
// back as it was, without a line break added. In the stray brace row the expected text fits a
// depth running -1, 0, 1, 0: the early closing brace is counted but does not end the struct, so
// the cut falls after the inner closing brace and the outer one stays in front of "tail".
const RemoveCase kRemoveCases[] = {
    {"removesFirstDefinitionAndTrims", "import A\n\nstruct ContentView: View {\n  var b: some View { T() }\n}\n\n",
     "import A\n"},
    {"keepsWhatFollows", "struct ContentView { }\nstruct Other { }", "struct Other { }\n"},
    {"closingBraceBeforeOpeningClosesNothing", "struct ContentView } { a { } } tail", "} tail\n"},
    {"noSuchStructUnchanged", "struct Other { }", "struct Other { }"},
    {"neverClosedUnchanged", "struct ContentView { {", "struct ContentView { {"},
};

class XcodeRepairsTest : public ProjectFolderFixture {
protected:
    // A file that cannot be read gives an empty string, so a comparison with non-empty text also
    // fails when the file is missing.
    QString read(const QString& relative) const { return Utf8File::read(at(relative)).value_or(QString()); }
};

} // namespace

TEST(XcodeSourceRepairs, removeStructCountsBraces)
{
    for (const RemoveCase& row : kRemoveCases)
        EXPECT_EQ(XcodeTools::removeStruct(QStringLiteral("ContentView"), QString::fromUtf8(row.source)),
                  QString::fromUtf8(row.expected))
            << row.label;
}

TEST(XcodeSourceRepairs, injectEnvironmentObjectOnlyWhereNeeded)
{
    const QString app = QStringLiteral("struct TApp: App {\n    var body: some Scene { WindowGroup { ContentView() } }\n}\n");
    // Two edits are expected together: the property goes in right after the line that opens the
    // App struct, and the modifier follows ContentView() on a line of its own. One without the
    // other would leave the app with an unused store or an undeclared name.
    EXPECT_EQ(XcodeTools::injectEnvironmentObject(app, QStringLiteral("Store")),
              QStringLiteral("struct TApp: App {\n    @StateObject private var store = Store()\n    var body: some Scene "
                             "{ WindowGroup { ContentView()\n                .environmentObject(store) } }\n}\n"));
    // An existing @StateObject is enough to leave the text alone, even though its type here is S
    // and not the requested Store.
    const QString holding = QStringLiteral("@StateObject var s = S()\nContentView()");
    EXPECT_EQ(XcodeTools::injectEnvironmentObject(holding, QStringLiteral("Store")), holding);
    // Without a ContentView() call there is nothing to attach the modifier to, so the text comes
    // back unchanged.
    EXPECT_EQ(XcodeTools::injectEnvironmentObject(QStringLiteral("Text()"), QStringLiteral("Store")), "Text()");
}

TEST_F(XcodeRepairsTest, duplicateContentViewIsRemovedAndTheStoreInjected)
{
    // The store type is taken from this @EnvironmentObject line. Only the type carries over: the
    // view calls its property tuner, yet the app file gets one named store.
    put(at("Sources/ContentView.swift"),
        "struct ContentView: View {\n    @EnvironmentObject var tuner: TunerStore\n    var body: some View { Text(\"\") }\n}\n");
    // This one text holds both the ContentView() call that needs the store and the second
    // definition that has to go. It is written to two files, so the only difference between the
    // repaired and the untouched one is the file name.
    const QByteArray app = "@main\nstruct DemoApp: App {\n    var body: some Scene { WindowGroup { ContentView() } }\n}\n\n"
                           "struct ContentView: View {\n    var body: some View { Text(\"x\") }\n}\n";
    put(at("Sources/DemoApp.swift"), app);
    // Named after the view: never touched, even with a second definition inside.
    put(at("Sources/ContentViewApp.swift"), app);

    EXPECT_EQ(XcodeTools::fixDuplicateContentView(project).text, "✅ Removed duplicate ContentView from DemoApp.swift");
    // The blank line that stood before the removed struct goes too, leaving a single line break at
    // the end.
    EXPECT_EQ(read("Sources/DemoApp.swift"),
              "@main\nstruct DemoApp: App {\n    @StateObject private var store = TunerStore()\n    var body: some Scene "
              "{ WindowGroup { ContentView()\n                .environmentObject(store) } }\n}\n");
    EXPECT_EQ(read("Sources/ContentViewApp.swift"), QString::fromUtf8(app));
    // Nothing left to remove the second time.
    EXPECT_EQ(XcodeTools::fixDuplicateContentView(project).text, "Error: duplicate ContentView not found in *App.swift");
}

TEST_F(XcodeRepairsTest, duplicateContentViewRefusals)
{
    // The app file holds the only definition of the view here. Removing it would leave the project
    // with none, so the repair refuses until a real one exists elsewhere.
    put(at("Sources/DemoApp.swift"), "struct DemoApp: App { }\nstruct ContentView: View { }\n");
    EXPECT_EQ(XcodeTools::fixDuplicateContentView(project).text, "Error: no real ContentView.swift in project");
    // The file now exists but does not define the struct, and the answer stays the same: the
    // content counts, not just the file name.
    put(at("Sources/ContentView.swift"), "// the view is elsewhere\n");
    EXPECT_EQ(XcodeTools::fixDuplicateContentView(project).text, "Error: no real ContentView.swift in project");
    const QString missing = inHome(QStringLiteral("DUZIVE/Projects/Gone"));
    EXPECT_EQ(XcodeTools::fixDuplicateContentView(missing).text, "Error: project folder missing — " + missing);
}

TEST_F(XcodeRepairsTest, signingFixWritesTheTeamIntoBothProjectFiles)
{
    put(at("project.yml"), "name: Demo\ntargets:\n  Demo:\n    settings:\n        DEVELOPMENT_TEAM: OLD\n");
    // One build configuration names an old team and the other holds an empty quoted value. Both
    // forms must be replaced, or one configuration would go on without the new team.
    put(at("Demo.xcodeproj/project.pbxproj"),
        "A = {\n\t\t\t\tDEVELOPMENT_TEAM = OLDTEAM;\n};\nB = {\n\t\t\t\tDEVELOPMENT_TEAM = \"\";\n};\n");
    // The spaces and the line break around the given team are trimmed before it is checked, so
    // this is accepted as the ten characters ABCDE12345.
    const ToolResult fixed = XcodeTools::fixSigning(project, QStringLiteral("  ABCDE12345\n"));
    EXPECT_TRUE(fixed.ok);
    const QString& result = fixed.text;

    // No xcodegen on this machine: the regeneration is not claimed.
    EXPECT_EQ(result, "✅ Signing fix applied — Using DEVELOPMENT_TEAM=ABCDE12345; Updated project.yml; "
                      "Patched Demo.xcodeproj/project.pbxproj");
    // The single old line becomes two, the team in quotes and the automatic signing style.
    EXPECT_EQ(read("project.yml"), "name: Demo\ntargets:\n  Demo:\n    settings:\n    DEVELOPMENT_TEAM: \"ABCDE12345\"\n"
                                   "    CODE_SIGN_STYLE: Automatic\n");
    EXPECT_EQ(read("Demo.xcodeproj/project.pbxproj"), "A = {\n\t\t\t\tDEVELOPMENT_TEAM = ABCDE12345;\n};\nB = {\n"
                                                      "\t\t\t\tDEVELOPMENT_TEAM = ABCDE12345;\n};\n");
}

TEST_F(XcodeRepairsTest, signingFixAddsTheSettingsBlockOrFindsNoTeam)
{
    // Neither file has a team line to replace, so both must gain one: a settings block at the end
    // of project.yml, and a line after CODE_SIGN_STYLE in the project file.
    put(at("project.yml"), "name: Demo\n");
    put(at("Demo.xcodeproj/project.pbxproj"), "CODE_SIGN_STYLE = Automatic;\n");
    qputenv("DEVELOPMENT_TEAM", "ZYXWV98765");
    // A team made up of blanks counts as none given, so the value comes from the environment
    // instead of being refused as invalid.
    const QString result = XcodeTools::fixSigning(project, QStringLiteral("   ")).text;
    // Cleared before the checks, since the second call below must find no team in the environment.
    qunsetenv("DEVELOPMENT_TEAM");
    EXPECT_TRUE(result.startsWith("✅ Signing fix applied — Using DEVELOPMENT_TEAM=ZYXWV98765;")) << result.toStdString();
    EXPECT_EQ(read("project.yml"),
              "name: Demo\n\nsettings:\n  base:\n    DEVELOPMENT_TEAM: \"ZYXWV98765\"\n    CODE_SIGN_STYLE: Automatic\n");
    EXPECT_EQ(read("Demo.xcodeproj/project.pbxproj"),
              "CODE_SIGN_STYLE = Automatic;\n\t\t\t\tDEVELOPMENT_TEAM = ZYXWV98765;\n");

    // Nowhere to find a team (no keychain tool here): nothing changes.
    const QString before = read("project.yml");
    const ToolResult noTeam = XcodeTools::fixSigning(project);
    EXPECT_FALSE(noTeam.ok);
    EXPECT_EQ(noTeam.text,
              "Error: no Development Team found. Set DEVELOPMENT_TEAM in project.yml or sign in to Xcode once.\n"
              "Run: security find-identity -p codesigning -v");
    EXPECT_EQ(read("project.yml"), before);
}

TEST_F(XcodeRepairsTest, signingFixRefusesATeamThatIsNotTenCapitalsOrDigits)
{
    struct Case {
        const char* label;
        const char* given;       // nullptr: none given
        const char* environment; // nullptr: unset
    };
    // The last row is the subtle one. A given team may end in a line break, because it is trimmed
    // first, but the same text from the environment is refused: ABCDE12345 plus the line break is
    // eleven characters. A break inside the value is refused from either source, as the text after
    // it would become a setting of its own in project.yml.
    const Case cases[] = {
        {"lowerCase", "abcde12345", nullptr},
        {"nineCharacters", "ABCDE1234", nullptr},
        {"elevenCharacters", "ABCDE123456", nullptr},
        {"lineBreakInside", "ABCDE12345\n  OTHER_SETTING: x", nullptr},
        {"environmentTooShort", nullptr, "ABCDE1234"},
        {"environmentWithLineBreak", nullptr, "ABCDE12345\n"},
    };
    // Both files already hold a team line that a repair would rewrite, so a refusal that came too
    // late would show in the comparisons below.
    const QByteArray yml = "name: Demo\nsettings:\n  base:\n    DEVELOPMENT_TEAM: \"OLD\"\n";
    const QByteArray pbxproj = "DEVELOPMENT_TEAM = OLD;\n";
    put(at("project.yml"), yml);
    put(at("Demo.xcodeproj/project.pbxproj"), pbxproj);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The variable is set or cleared for every row, so neither the row before nor the
        // machine's own environment can supply a team.
        if (c.environment)
            qputenv("DEVELOPMENT_TEAM", c.environment);
        else
            qunsetenv("DEVELOPMENT_TEAM");
        // nullopt means that no team was given and sends the search to the environment. A given
        // but invalid text must not fall through to it, which is why the error names its source.
        const ToolResult refused = XcodeTools::fixSigning(
            project, c.given ? std::optional<QString>(QString::fromUtf8(c.given)) : std::nullopt);
        EXPECT_FALSE(refused.ok);
        const QString& result = refused.text;
        EXPECT_TRUE(result.startsWith(c.given ? "Error: invalid Development Team ID given"
                                              : "Error: invalid Development Team ID in DEVELOPMENT_TEAM"))
            << result.toStdString();
        // The files are written once, before the loop, so a row that changed them would make the
        // later rows fail as well.
        EXPECT_EQ(read("project.yml").toUtf8(), yml);
        EXPECT_EQ(read("Demo.xcodeproj/project.pbxproj").toUtf8(), pbxproj);
    }
    // The last row leaves the variable set, and later tests in this process would pick it up.
    qunsetenv("DEVELOPMENT_TEAM");
}

namespace {

// A scripted xcodebuild first on the search path: run N prints answer file N (from 0),
// or the last one written.
class BuildFixLoopTest : public XcodeRepairsTest {
protected:
    void SetUp() override
    {
        XcodeRepairsTest::SetUp();
        // The loop's own wrong-scheme rebuild is under test, not the runner's retry.
        m_noRunnerRepair.emplace(nullptr);
        m_savedPath = qgetenv("PATH");
        bin = inHome(QStringLiteral("fakebin"));
        runsFile = sandboxWritableFile(QStringLiteral("xcodebuild-runs"));
        // The script counts the lines in the run file before adding its own, so the first run sees
        // 0 and prints answer0. With only answer0 and answer1 present, a third run looks for
        // answer2, misses it and falls back to answer1; sort -V keeps answer10 behind answer2. The
        // exit status is that of cat, so a printed failure still exits with 0 and the loop has to
        // judge by the text.
        put(bin + "/xcodebuild", QStringLiteral("#!/bin/sh\nn=$(cat '%2' 2>/dev/null | wc -l)\necho run >> '%2'\n"
                                                "f='%1/answer'$n\n[ -f \"$f\" ] || f=$(ls '%1'/answer* | sort -V | tail -1)\n"
                                                "cat \"$f\"\n")
                                     .arg(bin, runsFile)
                                     .toUtf8());
        // Without the execute bit the path search would pass over the script.
        QFile::setPermissions(bin + "/xcodebuild", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The old path stays behind the fake folder because the script itself needs cat, wc, ls,
        // sort and tail.
        qputenv("PATH", bin.toUtf8() + ":" + m_savedPath);
        put(at("Sources/ContentView.swift"), "struct ContentView: View { var body: some View { Text(\"\") } }\n");
        put(at("Sources/DemoApp.swift"), "@main struct DemoApp: App { var body: some Scene { WindowGroup { ContentView() } } }\n");
        put(at("Sources/Model.swift"), "struct Model { }\n");
        put(at("Demo.xcodeproj/project.pbxproj"), "// project\n");
    }
    void TearDown() override
    {
        qputenv("PATH", m_savedPath);
        XcodeRepairsTest::TearDown();
    }
    void answer(int run, const QByteArray& text) { put(bin + "/answer" + QString::number(run), text + "\n"); }
    // Counts one line break per run. Before the first build there is no file, which reads as empty
    // and gives 0.
    int runs() const { return int(Utf8File::read(runsFile).value_or(QString()).count(u'\n')); }

    QString bin;
    QString runsFile; // where the stand-in counts its runs (SandboxWritable.h)

private:
    // Optional so that SetUp can choose when it takes effect. It lives until the fixture object is
    // destroyed, which is after TearDown.
    std::optional<ScopedService<ToolExecutor::XcodeRunRepair>> m_noRunnerRepair;
    QByteArray m_savedPath;
};

} // namespace

TEST_F(BuildFixLoopTest, aFailureWithoutRepairIsRebuiltUntilTheAttemptsRunOut)
{
    // Only answer 0 exists, so all three builds print the same failure. The closing BUILD FAILED
    // line is not counted as an error, hence ERRORS (1).
    answer(0, "Sources/Model.swift:1:1: error: expected declaration\n** BUILD FAILED **");
    const XcodeTools::BuildFixResult result = XcodeTools::buildFixLoop(project, 3);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.attempts, 3);
    EXPECT_EQ(runs(), 3);
    EXPECT_TRUE(result.output.startsWith("ERRORS (1):\nSources/Model.swift:1:1: error: expected declaration\n\n"
                                         "(full log tail)\n"))
        << result.output.toStdString();
}

TEST_F(BuildFixLoopTest, aWrongSchemeIsRebuiltAtOnceWithoutCountingAnAttempt)
{
    // Run 0 names the wrong scheme and run 1 succeeds. That makes two builds, yet attempts stays
    // at 1 because the rebuild belongs to the same attempt.
    answer(0, "xcodebuild: error: The project named \"Demo\" does not contain a scheme named \"demo\".");
    answer(1, "** BUILD SUCCEEDED **");
    const XcodeTools::BuildFixResult result = XcodeTools::buildFixLoop(project, 3);
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.attempts, 1);
    EXPECT_TRUE(result.output.endsWith("\n\n(recovered from wrong Xcode scheme)"));
}

TEST_F(BuildFixLoopTest, aRepairOnTheLastAttemptIsNotVerified)
{
    answer(0, "Sources/DemoApp.swift:3:8: error: invalid redeclaration of 'ContentView'");
    // Replaces the app file from SetUp with one that defines the view twice over. The real
    // definition is still in ContentView.swift, so the repair is allowed to remove this one.
    put(at("Sources/DemoApp.swift"), "@main struct DemoApp: App { }\nstruct ContentView: View { }\n");
    const XcodeTools::BuildFixResult result = XcodeTools::buildFixLoop(project, 1);
    // The limit is one attempt, so the repair is made but no build follows to confirm it. The
    // result stays a failure although the file on disk is already changed.
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.attempts, 1);
    EXPECT_EQ(runs(), 1);
    EXPECT_FALSE(read("Sources/DemoApp.swift").contains("struct ContentView"));
}

TEST_F(BuildFixLoopTest, aRefusedTeamEndsTheLoopWithTheRefusalAndTheSummary)
{
    answer(0, "error: Signing for \"Demo\" requires a development team.");
    // Ten characters long, so the length is right and the lower case letters and hyphens are what
    // get it refused.
    qputenv("DEVELOPMENT_TEAM", "not-a-team");
    const XcodeTools::BuildFixResult result = XcodeTools::buildFixLoop(project, 3);
    qunsetenv("DEVELOPMENT_TEAM");
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.attempts, 1);
    // Two more attempts were allowed, but another build without a valid team would fail in the
    // same way.
    EXPECT_EQ(runs(), 1);
    EXPECT_TRUE(result.output.startsWith("Error: invalid Development Team ID in DEVELOPMENT_TEAM")) << result.output.toStdString();
    EXPECT_TRUE(result.output.endsWith("\n\nERRORS (1):\nerror: Signing for \"Demo\" requires a development team."))
        << result.output.toStdString();
}
