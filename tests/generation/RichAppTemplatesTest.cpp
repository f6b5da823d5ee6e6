/*
 * Runs the project scaffolder and the template generators in a test home and checks what comes
 * out. Some tests call a template or a chooser directly and inspect the returned file set in
 * memory; others write a project to disk, read it back and pass its folder to the smoke test
 * audit. The choosers' answers are told apart by marker files and by the product name in
 * project.yml. Install layout, project registry and sub-project store are shared by the whole
 * process, so the fixture resets them before and after each test.
 */
#include "support/TestClock.h"
#include "support/TestHome.h"

#include "platform/PathText.h"
#include "platform/Utf8File.h"
#include "services/foundation/DuziveInstallLayout.h"
#include "services/generation/AdvancedCalculatorTemplate.h"
#include "services/generation/BitTorrentTemplate.h"
#include "services/generation/MinimalXcodeBootstrap.h"
#include "services/generation/MoonFlightSimulatorTemplate.h"
#include "services/generation/ProjectScaffolder.h"
#include "services/generation/ToneGeneratorTemplate.h"
#include "services/generation/VoiceRecorderProTemplate.h"
#include "services/projects/ProjectRegistry.h"
#include "services/projects/SmokeTestProtocol.h"
#include "services/projects/SubProjectStore.h"

#include <QDirIterator>

namespace {

// The first file with an equal path wins. An absent path gives a marker text instead of stopping
// the test, so a later contains or startsWith check fails on it and the failure shows which lookup
// went wrong.
QString fileText(const ProjectFileSet& files, const QString& path)
{
    for (const ProjectFile& file : files) {
        if (file.path == path)
            return file.content;
    }
    return QStringLiteral("<missing>");
}

// Keeps the order of the file set. The tests depend on that, since they look at the first, fourth
// and last path by position.
QStringList pathsOf(const ProjectFileSet& files)
{
    QStringList paths;
    for (const ProjectFile& file : files)
        paths.append(file.path);
    return paths;
}

// Which template a file set is, told by the file or token only it has.
QString templateOf(const std::optional<ProjectFileSet>& files)
{
    // No file set at all is kept apart from a set that is not recognised, which ends up as "other"
    // below.
    if (!files)
        return QStringLiteral("none");
    const QStringList paths = pathsOf(*files);
    if (paths.contains(QStringLiteral("Sources/Views/TrajectoryView.swift")))
        return QStringLiteral("moon");
    if (paths.contains(QStringLiteral("Sources/Services/ToneEngine.swift")))
        return QStringLiteral("tone");
    if (paths.contains(QStringLiteral("Sources/Services/TorrentStore.swift")))
        return QStringLiteral("torrent");
    if (paths.contains(QStringLiteral("Sources/FRPConfig.swift")))
        return QStringLiteral("frp");
    // Both calculators contain CalculatorEngine.swift, so the path alone cannot separate them. The
    // "Tax+" key has to be looked for before the plain path check; in the opposite order a
    // business calculator would be reported as "advanced".
    if (fileText(*files, QStringLiteral("Sources/Services/CalculatorEngine.swift")).contains(QLatin1String("Tax+")))
        return QStringLiteral("business");
    if (paths.contains(QStringLiteral("Sources/Services/CalculatorEngine.swift")))
        return QStringLiteral("advanced");
    return QStringLiteral("other");
}

// The PRODUCT_NAME of a file set's project.yml.
QString productName(const std::optional<ProjectFileSet>& files)
{
    // A missing file set gives an empty name, which is what the tables hold in their "shown"
    // column for rows that choose "none".
    if (!files)
        return QString();
    for (const QString& line : fileText(*files, QStringLiteral("project.yml")).split(QLatin1Char('\n'))) {
        // The prefix is eight spaces of indentation plus the 14 characters of "PRODUCT_NAME: ",
        // which is where the 22 comes from. A line ending in "PRODUCT_NAME: BitTorrent" gives
        // "BitTorrent". If the indentation in the templates changes, both the prefix and the
        // number must follow.
        if (line.startsWith(QLatin1String("        PRODUCT_NAME: ")))
            return line.mid(22);
    }
    return QString();
}

// Gives each test empty shared stores and a reset install layout. The constructor and the
// destructor do the same clearing, so neither an earlier test nor this one can leak projects into
// the next.
class RichAppTemplatesTest : public TestHomeFixture {
protected:
    RichAppTemplatesTest()
    {
        DuziveInstallLayout::resetForTesting();
        ProjectRegistry::shared().setProjects({});
        SubProjectStore::shared().setSubProjects({});
        SubProjectStore::shared().setActiveSubProject(std::nullopt);
    }
    ~RichAppTemplatesTest() override
    {
        // This body runs before the base fixture is destroyed, so the shared objects are cleared
        // while the test home object still exists.
        SubProjectStore::shared().setSubProjects({});
        SubProjectStore::shared().setActiveSubProject(std::nullopt);
        ProjectRegistry::shared().setProjects({});
        DuziveInstallLayout::resetForTesting();
    }

    // Asks the layout on every call instead of keeping the path, so the answer follows the layout
    // as it stands at that moment.
    static QString projects() { return DuziveInstallLayout::projectsRoot(); }
    // A file that cannot be read becomes the same marker text that fileText uses, so a token check
    // on it fails instead of dereferencing an empty optional.
    static QString read(const QString& path) { return Utf8File::read(path).value_or(QStringLiteral("<missing>")); }

    // As a member it is built before the constructor body and destroyed after the destructor body,
    // so it covers the resets as well as the test itself.
    TestClock::Scope clockScope;
};

TEST_F(RichAppTemplatesTest, EveryTemplateScaffoldsAWorkingAppThatTheAuditAccepts)
{
    // One scaffold run: the type and name handed to the scaffolder, the folder expected under the
    // projects root, and what must be found there.
    struct Case {
        const char* type;
        const char* name;
        const char* folder;
        // Expected paths in the order in which the report lists them. "%1" stands for the folder
        // name.
        QStringList files;
        // Texts that must be in the named files: "path: token".
        QStringList tokens;
    };
    // Shared by the two calculator cases, which have the same files and differ only in content.
    // That is why their token lists look into the engine and the content view.
    const QStringList calculatorFiles{"project.yml", "build.sh", "Sources/%1App.swift", "Sources/Models/CalculatorMode.swift",
                                      "Sources/Models/HistoryEntry.swift", "Sources/Services/CalculatorEngine.swift",
                                      "Sources/Views/KeypadView.swift", "Sources/ContentView.swift"};
    const QList<Case> cases{
        {"apple_app", "AdvancedCalculator", "AdvancedCalculator", calculatorFiles,
         {"Sources/Services/CalculatorEngine.swift: final class CalculatorEngine",
          "Sources/ContentView.swift: Text(\"Advanced Calculator\")",
          "Sources/AdvancedCalculatorApp.swift: struct AdvancedCalculatorApp: App",
          "build.sh: xcodebuild -scheme AdvancedCalculator -destination 'platform=macOS' -configuration Release build"}},
        {"apple_app", "BusinessCalculator", "BusinessCalculator", calculatorFiles,
         {"Sources/Services/CalculatorEngine.swift: case \"Tax+\"", "Sources/ContentView.swift: BA II PLUS",
          "Sources/ContentView.swift: .navigationTitle(\"Business Calculator\")"}},
        {"apple_app", "Bittorrent", "Bittorrent",
         {"project.yml", "build.sh", "README.md", "Sources/%1App.swift", "Sources/Models/TorrentItem.swift",
          "Sources/Services/TorrentStore.swift", "Sources/Views/DownloadRowView.swift", "Sources/ContentView.swift"},
         {"Sources/ContentView.swift: Text(\"BitTorrent\")", "Sources/Services/TorrentStore.swift: class TorrentStore",
          "build.sh: echo \"✅ Build OK\"", "README.md: # BitTorrent\n\nmacOS torrent client UI"}},
        {"apple_app", "MoonFlightSimulator", "MoonFlightSimulator",
         {"project.yml", "build.sh", "README.md", "Sources/%1App.swift", "Sources/ContentView.swift",
          "Sources/Views/TrajectoryView.swift"},
         {"Sources/ContentView.swift: Text(\"Moon Flight Simulator\")",
          "Sources/Views/TrajectoryView.swift: dash: [6, 4]", "README.md: # Moon Flight Simulator\n"}},
        {"apple_app", "ToneGenerator", "ToneGenerator",
         {"project.yml", "Sources/%1App.swift", "Sources/Models/Waveform.swift", "Sources/Models/AudioFilterKind.swift",
          "Sources/Services/ToneEngine.swift", "Sources/Views/ToneChannelView.swift", "Sources/ContentView.swift",
          "build.sh"},
         {"project.yml: PRODUCT_BUNDLE_IDENTIFIER: com.vodozev.tonegenerator", "project.yml: bundleIdPrefix: com.vodozev",
          "build.sh: echo \"✅ Dual Tone Generator build OK\"", "Sources/ContentView.swift: ToneChannelView(title: \"Tone B\""}},
        {"apple_app", "FRPServerSetup", "FRPServerSetup",
         {"project.yml", "build.sh", "Sources/%1App.swift", "Sources/ContentView.swift", "Sources/FRPConfig.swift"},
         {"Sources/ContentView.swift: Section(\"FRP Server (frps)\")", "Sources/FRPConfig.swift: struct FRPConfig"}},
        {"voice_recorder_pro", "VoiceRecorderPro", "VoiceRecorderPro",
         {"project.yml", "build.sh", "README.md", "Sources/VoiceRecorderProApp.swift", "Sources/ContentView.swift",
          "Sources/Models/RecordingQuality.swift", "Sources/Models/RecordingItem.swift",
          "Sources/Models/RecordingBookmark.swift", "Sources/Services/ProRecordingEngine.swift",
          "Sources/Services/PlaybackEngine.swift", "Sources/Services/AudioEditor.swift",
          "Sources/Services/ExportService.swift", "Sources/Services/VADMonitor.swift",
          "Sources/Services/AIAnalysisBridge.swift", "Sources/Services/LibraryStore.swift",
          "Sources/Views/WaveformView.swift", "Sources/Views/TransportBar.swift", "Sources/Views/LibrarySidebar.swift",
          "Sources/Views/InspectorPanel.swift", "Sources/Views/InputLevelBarView.swift"},
         {"project.yml: INFOPLIST_KEY_NSMicrophoneUsageDescription: \"Records audio for professional voice capture and export.\"",
          "project.yml: PRODUCT_BUNDLE_IDENTIFIER: com.duzive.voicerecorderpro",
          "build.sh: xcodegen generate && xcodebuild -scheme VoiceRecorderPro -destination 'platform=macOS' -configuration Release build",
          "Sources/Services/VADMonitor.swift: thresholdDecibels: Double = -40",
          "Sources/Services/AIAnalysisBridge.swift: \"Transcribe this audio recording.\\n[Audio placeholder: "}},
    };
    for (const Case& c : cases) {
        // Names the case in any failure message inside the loop, since all cases share the same
        // lines of code.
        SCOPED_TRACE(c.name);
        const QString report = ProjectScaffolder::scaffold(QLatin1String(c.type), QLatin1String(c.name), projects(), {}).text;
        // The outcome is judged by the start of the report text. A failed assertion ends the whole
        // test, so the cases after it are not run.
        ASSERT_TRUE(report.startsWith(QStringLiteral("✅ Scaffolded "))) << report.toStdString();
        const QString folder = PathText::join(projects(), QLatin1String(c.folder));
        QStringList expected;
        // The replacement changes a string in place, so it works on a copy and leaves the case
        // table as it is. For the business case "Sources/%1App.swift" becomes
        // "Sources/BusinessCalculatorApp.swift".
        for (const QString& file : c.files)
            expected.append(QString(file).replace(QStringLiteral("%1"), QLatin1String(c.folder)));
        QStringList reported;
        for (const QString& line : report.split(QLatin1Char('\n'))) {
            // A file line starts with two spaces, a bullet and one more space. These are four
            // UTF-16 units, so mid(4) leaves the bare path; the other lines of the report are
            // passed over.
            if (line.startsWith(QStringLiteral("  • ")))
                reported.append(line.mid(4));
        }
        // Comparing the lists checks the order too, and it catches an extra file as well as a
        // missing one.
        EXPECT_EQ(reported, expected);
        for (const QString& token : c.tokens) {
            // Only the first ": " separates path and text, so the text may hold more of them.
            // "Sources/Views/TrajectoryView.swift: dash: [6, 4]" splits into the path and "dash:
            // [6, 4]"; the 2 added below skips the separator.
            const qsizetype colon = token.indexOf(QStringLiteral(": "));
            EXPECT_TRUE(read(PathText::join(folder, token.left(colon))).contains(token.mid(colon + 2)))
                << token.toStdString();
        }
        // No placeholder is left anywhere.
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        // Goes through the subfolders too, so files that no token names are checked as well. Any
        // double underscore counts as a leftover, which means a template cannot use one in its
        // ordinary text either.
        while (it.hasNext()) {
            const QString path = it.next();
            EXPECT_FALSE(read(path).contains(QLatin1String("__"))) << path.toStdString();
        }
        const SmokeTestProtocol::AuditResult audit = SmokeTestProtocol::audit(folder);
        EXPECT_FALSE(audit.isShell);
        // The issues are joined into the failure message, so a rejected template shows the audit's
        // reasons directly.
        EXPECT_TRUE(audit.isFunctional) << audit.issues.join(QStringLiteral("; ")).toStdString();
    }
}

// The counterpart of the test above: scaffolding succeeds here as well, but the result is only a
// stub. A report with a check mark therefore says that files were written, not that the app does
// anything.
TEST_F(RichAppTemplatesTest, ANameWithoutATemplateGetsTheBootstrapShellWhichTheAuditRejects)
{
    const QString report = ProjectScaffolder::scaffold(QStringLiteral("apple_app"), QStringLiteral("Pong"), projects(), {}).text;
    ASSERT_TRUE(report.startsWith(QStringLiteral("✅ Scaffolded apple_app 'Pong'"))) << report.toStdString();
    const SmokeTestProtocol::AuditResult audit = SmokeTestProtocol::audit(PathText::join(projects(), QStringLiteral("Pong")));
    EXPECT_TRUE(audit.isShell);
    EXPECT_FALSE(audit.isFunctional);
    // Has to stop the test when the list is empty, because first() on an empty list is not
    // allowed.
    ASSERT_FALSE(audit.issues.isEmpty());
    // Fixes both the wording and the position: the placeholder issue must come before whatever
    // else the audit finds.
    EXPECT_EQ(audit.issues.first(), QStringLiteral("placeholder shell — bootstrap stub not replaced with real UI"));
}

TEST_F(RichAppTemplatesTest, NamesAndDisplaysReachTheProjectFiles)
{
    // The name and the display travel separately. "moonFlight" becomes the target "MoonFlight"
    // with its first letter raised and the bundle suffix "moonflight" in lower case, while the
    // display goes unchanged into PRODUCT_NAME.
    const ProjectFileSet moon = MoonFlightSimulatorTemplate::files(QStringLiteral("moonFlight"), QStringLiteral("Lunar \"Hop\""));
    // Index 3 follows project.yml, build.sh and README.md, so this pins the order of the set along
    // with the derived file name.
    EXPECT_EQ(pathsOf(moon).at(3), QStringLiteral("Sources/MoonFlightApp.swift"));
    // Compares the complete text, so indentation, key order and the absence of a final line break
    // are all fixed. Any edit to this template's project.yml has to be repeated here.
    EXPECT_EQ(fileText(moon, QStringLiteral("project.yml")),
              QStringLiteral("name: MoonFlight\noptions:\n  bundleIdPrefix: com.duzive\n  deploymentTarget:\n"
                             "    macOS: \"14.0\"\ntargets:\n  MoonFlight:\n    type: application\n    platform: macOS\n"
                             "    sources:\n      - path: Sources\n    settings:\n      base:\n"
                             "        PRODUCT_BUNDLE_IDENTIFIER: com.duzive.moonflight\n        PRODUCT_NAME: Lunar \"Hop\"\n"
                             "        GENERATE_INFOPLIST_FILE: YES\n        SWIFT_VERSION: \"5.9\"\nschemes:\n  MoonFlight:\n"
                             "    build:\n      targets:\n        MoonFlight: all"));
    // The title is the template's own; the display reaches only the project and read-me.
    EXPECT_TRUE(fileText(moon, QStringLiteral("README.md")).startsWith(QStringLiteral("# Lunar \"Hop\"\n\n")));
    // The read-me ends directly after the closing fence, without a line break.
    EXPECT_TRUE(fileText(moon, QStringLiteral("README.md")).endsWith(QStringLiteral("```bash\nbash build.sh\n```")));

    // A display inside Swift source is a safe string literal.
    const ProjectFileSet calc = AdvancedCalculatorTemplate::files(QStringLiteral("calc"), QStringLiteral("My \"Calc\" \\o/"));
    // Each quote and each backslash of the display gains a backslash in the Swift source. The
    // display My "Calc" \o/ has to appear there as My \"Calc\" \\o/, and the C++ literal escapes
    // that once more.
    EXPECT_TRUE(fileText(calc, QStringLiteral("Sources/ContentView.swift"))
                    .contains(QStringLiteral("Text(\"My \\\"Calc\\\" \\\\o/\")")));

    const ProjectFileSet torrent = BitTorrentTemplate::files(QStringLiteral("swarm"), QString());
    // With an empty display the template falls back to its own title, not to the name "swarm". The
    // line break in the token makes the match reach the end of the line, so a longer product name
    // would not pass.
    EXPECT_TRUE(fileText(torrent, QStringLiteral("project.yml")).contains(QStringLiteral("PRODUCT_NAME: BitTorrent\n")));
    EXPECT_TRUE(fileText(torrent, QStringLiteral("README.md")).startsWith(QStringLiteral("# BitTorrent\n")));
    EXPECT_TRUE(fileText(torrent, QStringLiteral("Sources/ContentView.swift")).contains(QStringLiteral("Text(\"BitTorrent\")")));

    const ProjectFileSet tone = ToneGeneratorTemplate::files(QStringLiteral("beeper"), QStringLiteral("Beeper"));
    EXPECT_EQ(pathsOf(tone).first(), QStringLiteral("project.yml"));
    // This template puts its build script last, whereas the expected lists of the other templates
    // have it second. The order belongs to each template.
    EXPECT_EQ(pathsOf(tone).last(), QStringLiteral("build.sh"));

    const ProjectFileSet bootstrap = MinimalXcodeBootstrap::files(QStringLiteral("Notes"), QString());
    // The bootstrap has no title of its own to fall back on, so an empty display yields the
    // project name.
    EXPECT_TRUE(fileText(bootstrap, QStringLiteral("project.yml")).contains(QStringLiteral("PRODUCT_NAME: Notes\n")));

    // The voice recorder keeps its fixed paths and build script whatever the name.
    const ProjectFileSet studio = VoiceRecorderProTemplate::files(QStringLiteral("VoiceRecorderPro"), QStringLiteral("Studio Rec"));
    EXPECT_EQ(studio.size(), 20);
    // Only the display differs from the default here: the project keeps its name while the product
    // and the read-me take "Studio Rec".
    EXPECT_TRUE(fileText(studio, QStringLiteral("project.yml")).contains(QStringLiteral("name: VoiceRecorderPro\n")));
    EXPECT_TRUE(fileText(studio, QStringLiteral("project.yml")).contains(QStringLiteral("PRODUCT_NAME: Studio Rec\n")));
    EXPECT_TRUE(fileText(studio, QStringLiteral("README.md")).startsWith(QStringLiteral("# Studio Rec\n")));
    const ProjectFileSet memo = VoiceRecorderProTemplate::files(QStringLiteral("memo"), QStringLiteral("Memo"));
    EXPECT_TRUE(fileText(memo, QStringLiteral("project.yml")).contains(QStringLiteral("name: Memo\n")));
    EXPECT_TRUE(fileText(memo, QStringLiteral("project.yml")).contains(QStringLiteral("PRODUCT_BUNDLE_IDENTIFIER: com.duzive.memo\n")));
    // The name reaches the type inside the file even though the path of the file does not change,
    // so path and type may differ.
    EXPECT_TRUE(fileText(memo, QStringLiteral("Sources/VoiceRecorderProApp.swift")).contains(QStringLiteral("struct MemoApp: App")));
    EXPECT_TRUE(fileText(memo, QStringLiteral("build.sh")).contains(QStringLiteral("-scheme VoiceRecorderPro ")));
}

// Looks at the choice made from the folder name alone. The display does not influence which
// template is taken, only the product name that comes out.
TEST_F(RichAppTemplatesTest, TheFolderNameChooserPicksByItsKeyAndShowsADefaultWithoutARealDisplay)
{
    struct Case {
        const char* slug;
        const char* display;
        const char* chosen;
        const char* shown;
    };
    // The first two rows share a folder name. A display equal to that name counts as no display
    // and gives the default title, while "Lunar Lander Pro" is kept. Near misses are included on
    // purpose: "BusinessCal" selects a template, "BusinessCalc" does not.
    const Case cases[] = {
        {"MoonFlightSim", "MoonFlightSim", "moon", "Moon Flight Simulator"},
        {"MoonFlightSim", "Lunar Lander Pro", "moon", "Lunar Lander Pro"},
        {"Moon-Simulator", "", "moon", "Moon Flight Simulator"},
        {"advanced_calc", "", "advanced", "Advanced Calculator"},
        {"BusinessCal", "", "business", "Business Calculator"},
        {"BusinessCalc", "", "none", ""},
        {"TorrentClient", "Torrent Client", "torrent", "Torrent Client"},
        {"FRPSetup", "", "frp", "FRP Server Setup"},
        // The tone generator shows the folder name rather than a default.
        {"ToneGenerator", "", "tone", "ToneGenerator"},
        {"MyCalc", "", "none", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slug);
        const std::optional<ProjectFileSet> files
            = ProjectScaffolder::richTemplateFiles(QLatin1String(c.slug), QString::fromUtf8(c.display));
        EXPECT_EQ(templateOf(files), QLatin1String(c.chosen));
        // Checked for the "none" rows too, where a missing file set and an empty expected name
        // compare as equal.
        EXPECT_EQ(productName(files), QString::fromUtf8(c.shown));
    }
}

// Here the request text can decide by itself: "Swarm" says nothing about torrents, yet
// "all-features client" selects that template. A display is still preferred as product name, and
// without one the template's default is shown, not the folder name.
TEST_F(RichAppTemplatesTest, TheKeywordChooserReadsFolderDisplayAndRequestTogether)
{
    struct Case {
        const char* slug;
        const char* display;
        const char* request;
        const char* chosen;
        const char* shown;
    };
    // Rows that choose nothing mark the limits of the matching: "moon flight" selects the
    // simulator, but "to the moon" does not. The tone row shows "Tone Generator", unlike the
    // folder name chooser, which shows the folder name for that template.
    const Case cases[] = {
        {"MyCalc", "", "build me a calculator like the texas 90 one", "business", "Business Calculator"},
        {"Ledger", "", "a calculator from 1990", "business", "Business Calculator"},
        {"Ledger", "Desk Calc", "Business-Calculator", "business", "Desk Calc"},
        {"Beeper", "", "tone gen please", "tone", "Tone Generator"},
        {"Trip", "Lunar", "moon flight", "moon", "Lunar"},
        {"Tunnel", "", "frp tunnel", "frp", "FRP Server Setup"},
        {"Swarm", "", "all-features client", "torrent", "BitTorrent"},
        // The advanced calculator is chosen by its folder name only.
        {"AdvancedCalculator", "", "", "none", ""},
        {"Trip", "", "to the moon", "none", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        const std::optional<ProjectFileSet> files = ProjectScaffolder::richTemplateFromKeywords(
            QLatin1String(c.slug), QString::fromUtf8(c.display), QString::fromUtf8(c.request));
        EXPECT_EQ(templateOf(files), QLatin1String(c.chosen));
        EXPECT_EQ(productName(files), QString::fromUtf8(c.shown));
    }
}

// An upgrade returns a report when it replaced a shell and nullopt when it left the folder alone.
// The steps build on each other, because each successful upgrade changes the folder that the next
// check looks at.
TEST_F(RichAppTemplatesTest, OnlyABootstrapShellIsUpgradedToItsTemplate)
{
    // The bootstrap files are written directly, so the folder surely starts as a shell and the
    // scaffolder has not yet had a say in it.
    const QString shell = PathText::join(projects(), QStringLiteral("BitTorrentClient"));
    for (const ProjectFile& file : MinimalXcodeBootstrap::files(QStringLiteral("BitTorrentClient"), QString()))
        ASSERT_TRUE(writeTestFile(PathText::join(shell, file.path), file.content.toUtf8()));

    // With an empty context the folder name is all there is to choose by, and "BitTorrentClient"
    // is enough.
    const std::optional<QString> report = ProjectScaffolder::upgradeShellIfNeeded(shell, QString());
    ASSERT_TRUE(report);
    EXPECT_TRUE(report->startsWith(QStringLiteral("✅ Scaffolded apple_app 'BitTorrentClient' → ") + shell))
        << report->toStdString();
    EXPECT_TRUE(read(shell + QStringLiteral("/project.yml")).contains(QStringLiteral("PRODUCT_NAME: BitTorrent\n")));
    EXPECT_TRUE(SmokeTestProtocol::audit(shell).isFunctional);

    // Now implemented: a second upgrade changes nothing.
    const QString view = read(shell + QStringLiteral("/Sources/ContentView.swift"));
    // The context "moon flight" would select a template, as the keyword table shows. The nullopt
    // therefore comes from the folder no longer being a shell, and not from a lack of a match.
    EXPECT_EQ(ProjectScaffolder::upgradeShellIfNeeded(shell, QStringLiteral("moon flight")), std::nullopt);
    EXPECT_EQ(read(shell + QStringLiteral("/Sources/ContentView.swift")), view);

    // A shell whose name and context select nothing stays a shell; the context can select.
    const QString notes = PathText::join(projects(), QStringLiteral("Notes"));
    for (const ProjectFile& file : MinimalXcodeBootstrap::files(QStringLiteral("Notes"), QString()))
        ASSERT_TRUE(writeTestFile(PathText::join(notes, file.path), file.content.toUtf8()));
    // Has to come before the call with a context: it proves that nothing was selected and leaves
    // the shell in place, which the next call then replaces.
    EXPECT_EQ(ProjectScaffolder::upgradeShellIfNeeded(notes, QString()), std::nullopt);
    EXPECT_TRUE(ProjectScaffolder::upgradeShellIfNeeded(notes, QStringLiteral("a tone generator")));
    EXPECT_TRUE(QFileInfo::exists(notes + QStringLiteral("/Sources/Services/ToneEngine.swift")));

    // A missing folder, or one outside the workspace, is left alone.
    EXPECT_EQ(ProjectScaffolder::upgradeShellIfNeeded(PathText::join(projects(), QStringLiteral("Gone")), QString()),
              std::nullopt);
    // Uses the same folder name and the same files as the successful upgrade above, so the
    // location is the only thing left that can explain the nullopt.
    const QString outside = testHome.path(QStringLiteral("elsewhere/BitTorrentClient"));
    for (const ProjectFile& file : MinimalXcodeBootstrap::files(QStringLiteral("BitTorrentClient"), QString()))
        ASSERT_TRUE(writeTestFile(PathText::join(outside, file.path), file.content.toUtf8()));
    EXPECT_EQ(ProjectScaffolder::upgradeShellIfNeeded(outside, QString()), std::nullopt);
}

} // namespace
