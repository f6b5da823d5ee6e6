#include "services/projects/ProjectNameSanitizer.h"

#include "support/TestHome.h"

#include <QDir>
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
        {"Pocket Ledger", "a business calculator called Pocket Ledger", "BusinessCalculator"},
        {"Pocket Ledger", "", "MyApp"}, // a present but empty context
        {"", "habit tracker", "HabitTracker"},
        // Cut to 28 characters before the broken test (34 would be broken).
        {"Big Red Extraordinarilycomprehensive", std::nullopt, "BigRedExtraordinarilycompreh"},
    };
    for (const Case& c : cases) {
        const auto context = c.context ? std::optional<QString>(QString::fromUtf8(*c.context)) : std::nullopt;
        const QString expected = QString::fromUtf8(c.expected);
        EXPECT_EQ(PNS::sanitize(QString::fromUtf8(c.raw), context), expected) << c.raw;
    }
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
    for (int n = 3; n <= 98; ++n)
        ASSERT_TRUE(QDir().mkpath(root + "/MoonBase" + QString::number(n)));
    const QString last = PNS::uniqueFolderName("MoonBase", root);
    EXPECT_TRUE(last.startsWith("MoonBase") && last.size() == 12 && last != "MoonBase99") << last.toStdString();
}

} // namespace
