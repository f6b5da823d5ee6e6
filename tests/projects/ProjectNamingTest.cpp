#include "services/projects/ProjectNameSanitizer.h"

#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

namespace PNS = ProjectNameSanitizer;

TEST(ProjectNaming, Sanitize)
{
    struct Case {
        const char* raw;
        std::optional<const char*> context;
        const char* expected;
    };
    const Case cases[] = {
        {"", std::nullopt, "MyApp"},
        {"   ", std::nullopt, "MyApp"},
        {"run it", std::nullopt, "MyApp"}, // only stop words; "runit" is a command word
        {"build a web browser", std::nullopt, "RovevovovareRurEvirori"},
        {"build a moon landing game for mac", std::nullopt, "MoonLandingGame"},
        {"ab", std::nullopt, "MyApp"}, // slug too short
        // The semantic name comes from the context; the slug from the raw name.
        {"Pocket Ledger", "make a desktop folder called Pocket Ledger", "PocketLedger"},
        {"Space Blaster", "Space Blaster shooter", "SpaceBlaster"},
        {"Pocket Ledger", "a business calculator called Pocket Ledger", "BusinessCalculator"},
        {"Pocket Ledger", "", "MyApp"}, // a present but empty context
        {"", "habit tracker", "HabitTracker"},
        {"Weather", "  \n ", "MyApp"},
        {"orbit torrent viewer", std::nullopt, "Bittorrent"}, // "bit" inside "orbit"
        // Cut to 28 characters before the broken test (34 would be broken).
        {"Big Red Extraordinarilycomprehensive", std::nullopt, "BigRedExtraordinarilycompreh"},
        // Cut to 28, the cut name is still broken: too few capitals for its length.
        {"Extraordinarilycomprehensiveness", std::nullopt, "MyApp"},
        {"build a new thing: run", std::nullopt, "Thing"},
        {"fix the run", std::nullopt, "Fix"},
    };
    for (const Case& c : cases) {
        const auto context = c.context ? std::optional<QString>(QString::fromUtf8(*c.context)) : std::nullopt;
        const QString expected = QString::fromUtf8(c.expected);
        EXPECT_EQ(PNS::sanitize(QString::fromUtf8(c.raw), context), expected) << c.raw;
    }
}

TEST(ProjectNaming, Slugs)
{
    struct Case {
        const char* text;
        const char* slug;
    };
    const Case cases[] = {
        {"build a moon landing game for mac", "MoonLandingGame"},
        {"one two three four", "OneTwoThree"}, // four words: the first three
        {"BIG red", "BigRed"},
        {"MyGame maze", "MyGameMaze"}, // a name cased on purpose keeps its case
        {"make RecipeBox pro", "RecipeBoxPro"},
        {"make it so", "So"},                   // 2-character words are kept, 1-character ones dropped
        {"run it!", "runit"},                   // only stop words: the ASCII letters and digits
        {"\u00e9t\u00e9 caf\u00e9", "\u00c9t\u00e9Caf\u00e9"}, // Unicode letters stay in the slug
        // A combining accent and a letter outside the basic plane belong to their words.
        {"cafe\u0301 \U0001D400bc", "Cafe\u0301\U0001D400bc"},
        {"x-ray, y", "Ray"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PNS::pascalCaseSlug(QString::fromUtf8(c.text)), QString::fromUtf8(c.slug)) << c.text;
}

TEST(ProjectNaming, BrokenFolderNames)
{
    struct Case {
        const char* name;
        bool broken;
    };
    const Case cases[] = {
        {"RovevovovareRurEvirori", false}, // known good
        {"MyWebBrowser", true},            // names the browser project differently
        {"HelpInXcodeApp", true},          // prompt fragment
        {"RunIt", true},                   // command word
        {"ThisIsAVeryLongProjectNameOverLimit", true},
        {"Abcdefghijklmnopqrstuv", true},         // 22 characters, one capital
        {"one_two_three_four_fiv", true},         // 22 characters, no capital
        {"Alpha-Beta-Gamma-Delt", false},         // 21 characters, only 4 long pieces
        {"Alp-Bet-Gam-Del-Eps1", true},           // 20 characters, 5 long pieces
        {"Pocket-Ledger-Pro", false},             // under 20 characters
        {"Weather", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PNS::isBrokenFolderName(QString::fromUtf8(c.name)), c.broken) << c.name;
}

TEST(ProjectNaming, SemanticNamesAndFamilies)
{
    struct Case {
        const char* text;
        std::optional<const char*> name;
    };
    const Case cases[] = {
        {"a scheduling app for my calendar", std::nullopt},
        {"business calendar", "BusinessCal"},
        {"make a torrent client", "Bittorrent"},
        {"orbit of the earth and moon", "MoonOrbitSimulator"},
        {"a tool for fan speed", "MacFanControl"},
        {"a helper to browse the web", "RovevovovareRurEvirori"},
        {"moon animation with play button", "MoonFlightSimulator"},
        {"a simulation in xcode", "SimulationApp"},
        {"a weather app", std::nullopt},
        // Keywords are substrings, not words.
        {"a happy todo list", "TodoApp"},          // "app" inside "happy"
        {"satellite orbit and torrent", "Bittorrent"}, // "bit" inside "orbit"
        {"a business calendar", "BusinessCal"},    // "cal" inside "calendar"
        {"mac fan", "MacFanControl"},
        {"a voice recorder pro", "VoiceRecorderPro"},
        {"a voice recorder", "VoiceRecorder"},
        {"the earth moon orbit", "MoonOrbitSimulator"},
        {"moon orbit", "MoonFlightSimulator"},     // no rule without "earth"; the later moon test
        {"frp tunnel", "FRPServerSetup"},
        {"pocket rangefinder", "PocketRanger"},
        {"Norton", "InternetSecurity"},
        {"Scientific Calculator", "AdvancedCalculator"},
        {"a calculator", std::nullopt},            // calculators without a kind are not sample projects
    };
    for (const Case& c : cases) {
        const auto expected = c.name ? std::optional<QString>(QString::fromUtf8(*c.name)) : std::nullopt;
        EXPECT_EQ(PNS::inferSemanticName(QString::fromUtf8(c.text)), expected) << c.text;
    }
    EXPECT_EQ(PNS::fanControlFolderName("show the cpu temperature of the fan"), "MacFanControl");
    EXPECT_EQ(PNS::fanControlFolderName("a fancy app"), std::nullopt);
    EXPECT_EQ(PNS::torrentFolderName("all features liek that"), "Bittorrent");
    EXPECT_TRUE(PNS::userWantsNewProject("Start a NEW app"));
    EXPECT_FALSE(PNS::looksLikeExistingProjectEdit("add a button to a new project"));
    EXPECT_TRUE(PNS::looksLikeExistingProjectEdit("add a dark mode"));
}

TEST(ProjectNaming, RunCommandPhrases)
{
    for (const char* text : {"run it", "Just please run!", "okay launch the app now", "run it in xcode", "RUN."})
        EXPECT_TRUE(PNS::isRunLaunchCommandPhrase(text)) << text;
    for (const char* text : {"please just run", "run the tests", "runner", "build it"})
        EXPECT_FALSE(PNS::isRunLaunchCommandPhrase(text)) << text;
}

TEST(ProjectNaming, ExplicitAndReferenceNames)
{
    struct Case {
        const char* prompt;
        std::optional<const char*> name;
    };
    const Case explicitCases[] = {
        {"build an app called \u201cMoon Base\u201d", "MoonBase"},
        {"make an app named 'pocket ledger' please", "PocketLedger"},
        {"create a project `iPhone`", "iPhone"},
        {"build an app called Pocket Ledger that tracks money", "PocketLedger"},
        {"create a new app Weather Station.", "WeatherStation"},
        {"make a tool called calc", "Calc"},
        {"an app named \u2018pocket ledger\u2019", "PocketLedger"}, // typographic single quotes
        {"name it \"Star Map\" now", "StarMap"},
        // Unquoted names are taken as short as an end allows.
        {"build an app called Moon Base and with dark mode", "MoonBase"},
        {"an app called moon base, with tabs", "MoonBase"},
        // End words must be whole words.
        {"an app called Moon Thatcher please", "MoonThatcher"},
        {"create a new app Solar Nowcast", "SolarNowcast"},
        {"create a new app Solar app tracker", "SolarAppTracker"}, // "app" ends only names after a naming word
        {"it was recalled Retro Pad.", "RetroPad"}, // no word boundary before the naming word
        {"an app called 42", std::nullopt},          // a name starts with a letter
        {"an app called run", std::nullopt}, // a command word is no name
        {"make a timer", std::nullopt},
    };
    for (const Case& c : explicitCases) {
        const auto expected = c.name ? std::optional<QString>(QString::fromUtf8(*c.name)) : std::nullopt;
        EXPECT_EQ(PNS::explicitName(QString::fromUtf8(c.prompt)), expected) << c.prompt;
    }
    EXPECT_EQ(PNS::cleanExplicitName("the calculator app"), "Calculator");
    EXPECT_EQ(PNS::cleanExplicitName("it"), std::nullopt);
    EXPECT_EQ(PNS::cleanExplicitName("run"), std::nullopt);
    EXPECT_EQ(PNS::cleanExplicitName("one two three four five six"), "OneTwoThreeFour");

    EXPECT_EQ(PNS::referenceProductName("just like the classic notepad."), "ClassicNotepad");
    EXPECT_EQ(PNS::referenceProductName("a retro-style player"), "Retro");
    EXPECT_EQ(PNS::referenceProductName("make it like this app"), std::nullopt); // "App" is generic
    EXPECT_EQ(PNS::referenceProductName("a player like Winamp, but modern"), "Winamp");
    // A generic first answer gives way to the second pattern.
    EXPECT_EQ(PNS::referenceProductName("make it like the Software. a retro-style one"), "Retro");
}

TEST(ProjectNaming, Proposals)
{
    const QString question = PNS::nameQuestion();
    EXPECT_TRUE(question.startsWith("Before I create this project, what **short professional name** should I use?\n"));
    EXPECT_TRUE(question.endsWith("\nReply with just the name (PascalCase, no spaces)."));

    EXPECT_EQ(PNS::propose("build an app called HelpInXcode", "MyProject"),
              (PNS::Proposal{"HelpInXcode", false, std::nullopt})); // an explicit name never asks
    EXPECT_EQ(PNS::propose("please run it", "MyProject"), (PNS::Proposal{"MyApp", true, question}));
    EXPECT_EQ(PNS::propose("  ", "MyProject"), (PNS::Proposal{"MyProject", true, question}));
    EXPECT_EQ(PNS::propose("make a habit tracker", "MyProject"), (PNS::Proposal{"HabitTracker", false, std::nullopt}));
    const QString longRequest = QString("I would like something that helps me keep track of ") + "all my plants "
                                + "and reminds me when to water them";
    ASSERT_GT(longRequest.size(), 80);
    const auto asked = PNS::propose(longRequest, "MyProject");
    EXPECT_TRUE(asked.needsName);
    EXPECT_EQ(asked.question, question);
    // A naming hint keeps a long request from asking even when no explicit name is found.
    const QString hinted = "please make the thing called 42 for me and do it quickly and well thanks";
    EXPECT_EQ(PNS::propose(hinted, "Thing42Do"), (PNS::Proposal{"Thing42Do", false, std::nullopt}));
    QString unhinted = hinted;
    unhinted.replace("called", "titled");
    EXPECT_EQ(PNS::propose(unhinted, "ThingTitled42"), (PNS::Proposal{"ThingTitled42", true, question}));
    EXPECT_EQ(PNS::propose(unhinted, "Other"), (PNS::Proposal{"ThingTitled42", false, std::nullopt}));
    EXPECT_EQ(PNS::propose("just like the classic notepad.", "X"), (PNS::Proposal{"ClassicNotepad", false, std::nullopt}));
    EXPECT_EQ(PNS::propose("okay launch the app in xcode", "X"), (PNS::Proposal{"MyApp", true, question}));
    EXPECT_FALSE(PNS::propose("build me a professional web browser with tabs, bookmarks, history, downloads and a "
                              "reader view please",
                              "MyProject")
                     .needsName); // long, but a known sample project
}

TEST_F(TestHomeFixture, UniqueFolderNames)
{
    const QString root = testHome.path("Projects");
    EXPECT_EQ(PNS::uniqueFolderName("MoonBase", root), "MoonBase");
    ASSERT_TRUE(QDir().mkpath(root + "/MoonBase"));
    ASSERT_TRUE(writeTestFile(root + "/MoonBase2", "a file counts too"));
    EXPECT_EQ(PNS::uniqueFolderName("MoonBase", root), "MoonBase3");
    EXPECT_EQ(PNS::uniqueFolderName("MoonBase", root, {"MoonBase3", "MoonBase4"}), "MoonBase5");
    EXPECT_EQ(PNS::uniqueFolderName("MoonBase", root, {"MoonBase"}), "MoonBase3"); // excluded, then taken
    // A dangling link takes its name too: nothing could be created there.
    ASSERT_TRUE(QFile::link(root + "/nowhere", root + "/MoonBase3"));
    EXPECT_EQ(PNS::uniqueFolderName("MoonBase", root), "MoonBase4");
    ASSERT_TRUE(QFile::remove(root + "/MoonBase3"));
    for (int n = 3; n <= 98; ++n)
        ASSERT_TRUE(QDir().mkpath(root + "/MoonBase" + QString::number(n)));
    const QString last = PNS::uniqueFolderName("MoonBase", root);
    EXPECT_TRUE(last.startsWith("MoonBase") && last.size() == 12 && last != "MoonBase99") << last.toStdString();
}

} // namespace
