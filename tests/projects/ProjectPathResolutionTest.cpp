#include "services/projects/ProjectNameSanitizer.h"
#include "services/projects/ShellAppContent.h"

#include "ProjectsRootFixture.h"

#include <QDir>
#include <QDateTime>
#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>
#include <gtest/gtest.h>

namespace {

namespace PNS = ProjectNameSanitizer;

class ProjectPathResolutionTest : public ProjectsRootFixture {
protected:
    QString xcodeFolder(const QString& name)
    {
        EXPECT_TRUE(writeTestFile(root + "/" + name + "/" + name + ".xcodeproj/project.pbxproj", "x"));
        return root + "/" + name;
    }

    // Folders too, which QFile cannot open to set the time.
    static void setModified(const QString& path, const QDateTime& time)
    {
        const timespec times[2] = {{time_t(time.toSecsSinceEpoch()), 0}, {time_t(time.toSecsSinceEpoch()), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0) << path.toStdString();
    }
};

TEST_F(ProjectPathResolutionTest, IntendedPaths)
{
    struct Case {
        const char* prompt;
        std::optional<const char*> folder;
    };
    const Case cases[] = {
        {"build a new app called Moon Base", "MoonBase"},
        {"make the torrent client show upload speed", "Bittorrent"},
        {"add history to the business calculator", "BusinessCalculator"},
        {"fix the fan speed slider", "MacFanControl"},
        {"create a todo app in swift", "TodoApp"},
        {"what is the weather", std::nullopt},
        {"make a notes app in swift", "Notes"},
        {"make a music player like the classic winamp", "ClassicWinamp"}, // the reference product
        {"build a web browser", "RovevovovareRurEvirori"},
        {"a web browsing app", std::nullopt}, // the browser's folder needs the word "browser"
        {"fix the voice recorder", std::nullopt}, // a sample project that is not there
        {"make it in swift", std::nullopt},       // the slug "makeitinswift" is a broken name
    };
    for (const Case& c : cases) {
        const auto expected = c.folder ? std::optional<QString>(root + "/" + *c.folder) : std::nullopt;
        EXPECT_EQ(PNS::intendedProjectPath(QString::fromUtf8(c.prompt), root), expected) << c.prompt;
    }
    ASSERT_TRUE(QDir().mkpath(root + "/VoiceRecorder"));
    EXPECT_EQ(PNS::intendedProjectPath("fix the voice recorder", root), root + "/VoiceRecorder");
    ASSERT_TRUE(QDir().mkpath(root + "/MoonBase"));
    EXPECT_EQ(PNS::intendedProjectPath("build another app called Moon Base", root), root + "/MoonBase2");
    EXPECT_EQ(PNS::intendedProjectPath("build a new app called Moon Base", root), root + "/MoonBase");
    // A root given in another form is normalised; the default root is the install's.
    EXPECT_EQ(PNS::intendedProjectPath("build a new app called Moon Base", root + "/./"), root + "/MoonBase");
    EXPECT_EQ(PNS::intendedProjectPath("build a new app called Moon Base"), root + "/MoonBase");

    // The newest fan folder with an Xcode project; one without is passed over.
    ASSERT_TRUE(QDir().mkpath(root + "/FanControlOld"));
    ASSERT_TRUE(writeTestFile(root + "/MyFanApp/project.yml", "name: MyFanApp"));
    EXPECT_EQ(PNS::intendedProjectPath("fix the fan speed slider", root), root + "/MyFanApp");
    // Of two fan projects the one changed last wins; a file named like one is passed over.
    ASSERT_TRUE(writeTestFile(root + "/FanSpeedPro/Package.swift", "// swift-tools-version:5.9"));
    ASSERT_TRUE(writeTestFile(root + "/fan-notes.xcodeproj", "not a folder"));
    setModified(root + "/MyFanApp", QDateTime::fromSecsSinceEpoch(1'700'000'000));
    setModified(root + "/FanSpeedPro", QDateTime::fromSecsSinceEpoch(1'600'000'000));
    EXPECT_EQ(PNS::intendedProjectPath("fix the fan speed slider", root), root + "/MyFanApp");
    setModified(root + "/FanSpeedPro", QDateTime::fromSecsSinceEpoch(1'800'000'000));
    EXPECT_EQ(PNS::intendedProjectPath("fix the fan speed slider", root), root + "/FanSpeedPro");
}

TEST_F(ProjectPathResolutionTest, OpenProjectMatchesAndLockedPaths)
{
    EXPECT_TRUE(PNS::openProjectMatchesPrompt("/p/Anything", "add a dark mode"));
    EXPECT_FALSE(PNS::openProjectMatchesPrompt("/p/RovevovovareRurEvirori", "a tool to browse the web"));
    EXPECT_TRUE(PNS::openProjectMatchesPrompt("/p/MyCalculator", "fix the calculator"));

    EXPECT_EQ(PNS::resolveLockedSessionPath("   "), std::nullopt);
    EXPECT_EQ(PNS::resolveLockedSessionPath(root + "/OldTorrent"), std::nullopt);
    const QString torrent = xcodeFolder("Bittorrent");
    EXPECT_EQ(PNS::resolveLockedSessionPath(root + "/OldTorrent"), torrent);
    ASSERT_TRUE(QDir().mkpath(root + "/Plain"));
    EXPECT_EQ(PNS::resolveLockedSessionPath(root + "/Plain"), root + "/Plain");
    EXPECT_FALSE(PNS::shouldPreserveLockedProjectPath(root + "/Plain", "add a dark mode"));
    EXPECT_TRUE(PNS::shouldPreserveLockedProjectPath(torrent, "add a dark mode"));
    EXPECT_TRUE(PNS::shouldPreserveLockedProjectPath(torrent, "make the torrent client faster"));
    EXPECT_TRUE(PNS::shouldPreserveLockedProjectPath(torrent, "add tabs to the web browser")); // browsers keep any lock
    EXPECT_FALSE(PNS::shouldPreserveLockedProjectPath(torrent, "build a new mac app called Notes"));
    EXPECT_FALSE(PNS::shouldPreserveLockedProjectPath(std::nullopt, "add a dark mode"));
    EXPECT_FALSE(PNS::shouldPreserveLockedProjectPath(QString(), "add a dark mode"));
}

TEST_F(ProjectPathResolutionTest, OpenProjectMatchesTable)
{
    struct Case {
        const char* folder;
        const char* prompt;
        bool matches;
    };
    const Case cases[] = {
        {"MacFanControl", "fix the fan speed slider", true},
        {"Weather", "fix the fan speed slider", false},
        {"Old Calculator", "add history to the business calculator", true},
        {"BusinessCal", "open the texas cal", true},
        {"Bit-Torrent", "make the torrent client faster", true},
        {"WebBrowserOld", "add tabs to the browser", true},
        {"Notes", "add tabs to the browser", false},
        {"Voice Recorder 2", "fix the voice recorder", true},
        {"Notes", "fix the voice recorder", false},
        {"Anything", "add a dark mode", true},        // an ordinary edit fits any project
        {"Notes", "build a new mac app called X", true},
        {"OldTorrent", "build a new mac app called X", false},
        {"MyCalculator", "build a new mac app called X", false},
        {"MyCalculator", "build a new mac app called X with a calculator", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PNS::openProjectMatchesPrompt(root + "/" + c.folder, c.prompt), c.matches) << c.folder << " / " << c.prompt;
}

TEST_F(ProjectPathResolutionTest, ReconcileSections)
{
    const QString torrentPrompt = "make the torrent client faster";
    // A torrent request: a projects folder passes on to the later sections.
    EXPECT_EQ(PNS::reconcileProjectPath(root, torrentPrompt), root);
    EXPECT_EQ(PNS::reconcileProjectPath(root + "/AllFeaturesApp", torrentPrompt), root + "/AllFeaturesApp");
    EXPECT_EQ(PNS::reconcileProjectPath(root + "/Weather", torrentPrompt), root + "/Bittorrent");
    const QString torrent = xcodeFolder("Bittorrent");
    EXPECT_EQ(PNS::reconcileProjectPath(root + "/OldTorrentThing", torrentPrompt), torrent); // a stale path
    EXPECT_EQ(PNS::reconcileProjectPath(root, torrentPrompt), torrent); // the sample project now exists

    // A fan-control request keeps a fan folder, with or without a project in it.
    const QString fanPrompt = "fix the fan speed slider";
    ASSERT_TRUE(QDir().mkpath(root + "/OldFan"));
    EXPECT_EQ(PNS::reconcileProjectPath(root + "/OldFan", fanPrompt), root + "/OldFan");
    EXPECT_EQ(PNS::reconcileProjectPath(root + "/Weather", fanPrompt), root + "/MacFanControl");
    EXPECT_EQ(PNS::reconcileProjectPath(std::nullopt, fanPrompt), root + "/MacFanControl");

    // A calculator request: the right name, beside the candidate when it is a calculator.
    const QString calculatorPrompt = "add history to the business calculator";
    EXPECT_EQ(PNS::reconcileProjectPath(root + "/BusinessCalculator", calculatorPrompt), root + "/BusinessCalculator");
    EXPECT_EQ(PNS::reconcileProjectPath(root + "/Work/OldCalculator", calculatorPrompt),
              root + "/Work/BusinessCalculator");
    EXPECT_EQ(PNS::reconcileProjectPath(std::nullopt, "make a calculator"), root + "/BusinessCalculator");
    // Falls through to the end, where the projects folder resolves to its one Xcode project.
    EXPECT_EQ(PNS::reconcileProjectPath(root, "make a calculator"), torrent);

    // A sample project that exists wins over a folder without a project; a folder
    // with a project that matches the request is kept.
    const QString recorderPrompt = "fix the voice recorder";
    ASSERT_TRUE(QDir().mkpath(root + "/VoiceRecorder"));
    ASSERT_TRUE(QDir().mkpath(root + "/VoiceRecorderOld"));
    EXPECT_EQ(PNS::reconcileProjectPath(root + "/VoiceRecorderOld", recorderPrompt), root + "/VoiceRecorder");
    ASSERT_TRUE(writeTestFile(root + "/VoiceRecorderOld/project.yml", "name: VoiceRecorderOld"));
    EXPECT_EQ(PNS::reconcileProjectPath(root + "/VoiceRecorderOld", recorderPrompt), root + "/VoiceRecorderOld");
    ASSERT_TRUE(writeTestFile(root + "/Weather/project.yml", "name: Weather"));
    EXPECT_EQ(PNS::reconcileProjectPath(root + "/Weather", recorderPrompt), root + "/VoiceRecorder");
}

TEST_F(ProjectPathResolutionTest, ReconcileFallsBackToTheAppleProjectFolder)
{
    // The projects folder holds two projects: the request's sample project picks one,
    // a request without one keeps the folder.
    ASSERT_TRUE(writeTestFile(root + "/Notes/project.yml", "name: Notes"));
    ASSERT_TRUE(writeTestFile(root + "/Voice-Recorder/project.yml", "name: VoiceRecorder"));
    EXPECT_EQ(PNS::reconcileProjectPath(root, "fix the voice recorder"), root + "/Voice-Recorder");
    EXPECT_EQ(PNS::reconcileProjectPath(root, "add a dark mode"), root);
    // A locked project folder that holds its project stays.
    EXPECT_EQ(PNS::reconcileProjectPath(root + "/Notes", "add a dark mode"), root + "/Notes");
    EXPECT_EQ(PNS::reconcileProjectPath(QString(), "add a dark mode"), QString()); // as passed
}

TEST_F(ProjectPathResolutionTest, ShellApps)
{
    struct Case {
        const char* name;
        std::vector<const char*> sources; // one text per Swift file under Sources
        bool shell;
    };
    const char* plain = "struct A {}";
    const Case cases[] = {
        {"NoSources", {}, true},
        {"TwoFiles", {plain, plain}, true},
        {"ThreeFiles", {plain, plain, plain}, false},
        {"Marker", {plain, plain, "// placeholder bootstrap"}, true},
        {"Footer", {plain, plain, "Text(\"Built with DUZIVE\")"}, true},
        {"FooterInBrowser", {plain, plain, "Text(\"Built with DUZIVE\") // BrowserStore"}, false},
        {"FooterInCalculator", {plain, plain, "let e = CalculatorEngine() // Built with DUZIVE"}, false},
    };
    for (const Case& c : cases) {
        const QString folder = root + "/" + c.name;
        ASSERT_TRUE(QDir().mkpath(folder));
        int n = 0;
        for (const char* text : c.sources)
            ASSERT_TRUE(writeTestFile(folder + "/Sources/App/Deep/F" + QString::number(n++) + ".swift", text));
        EXPECT_EQ(PNS::isShellAppContent(folder), c.shell) << c.name;
    }
}

TEST_F(ProjectPathResolutionTest, Reconcile)
{
    EXPECT_EQ(PNS::reconcileProjectPath(std::nullopt, "make the torrent client faster"), root + "/Bittorrent");
    EXPECT_EQ(PNS::reconcileProjectPath(root + "/MyCalculatorApp", "add history to the business calculator"),
              root + "/BusinessCalculator");
    EXPECT_EQ(PNS::reconcileProjectPath(root + "/Weather", "add history to the business calculator"),
              root + "/BusinessCalculator");
    EXPECT_EQ(PNS::reconcileProjectPath(std::nullopt, "add a dark mode"), std::nullopt);
    EXPECT_EQ(PNS::reconcileProjectPath(root + "/Weather", "add a dark mode"), root + "/Weather");
}

} // namespace
