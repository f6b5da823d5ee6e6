/*
 * Checks three text rules of ProjectNameSanitizer, mostly through tables of inputs: which names
 * are nothing but a command, which requests ask for a new app, and which folder a calculator
 * request gets.
 */
#include "services/projects/ProjectNameSanitizer.h"

#include <gtest/gtest.h>

namespace {

TEST(ProjectNameSanitizer, CommandOnlyNames)
{
    struct Case {
        const char* name;
        bool commandOnly;
    };
    // Case, blanks and punctuation do not count, so "Run It!" is judged as runit; a name with no
    // letters or digits left is command-only.
    const Case cases[] = {
        {"", true},           {"  !!  ", true},       {"Run It!", true},       {"run", true},
        {"BUILD", true},      {"just-launch", true},  {"Product Run", true},   {"go", true},
        {"runner12", true},   // starts with "run", 8 characters
        {"runner123", false}, // 9 characters
        {"launchpad2", true}, // starts with "launch", 10 characters
        {"launchpad22", false},
        {"Weather", false},   {"Pocket Relay", false}, {"testing", false},     {"Ölmühle", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProjectNameSanitizer::isCommandOnlyName(QString::fromUtf8(c.name)), c.commandOnly) << c.name;
    // Pins the size of the word list, so adding or removing a word means changing this number.
    EXPECT_EQ(ProjectNameSanitizer::commandOnlyNames().size(), 19);
}

TEST(ProjectNameSanitizer, NewAppBuildRequestsAndCalculatorFolders)
{
    using ProjectNameSanitizer::looksLikeNewAppBuildRequest;
    EXPECT_TRUE(looksLikeNewAppBuildRequest(QStringLiteral("make a macos timer")));
    // "build" is found inside "rebuild" and "app" inside "happy".
    EXPECT_TRUE(looksLikeNewAppBuildRequest(QStringLiteral("rebuild the happy path"))); // substring tests
    EXPECT_FALSE(looksLikeNewAppBuildRequest(QStringLiteral("build a website")));

    struct Case {
        const char* prompt;
        const char* folder; // "" for none
    };
    // A scientific calculator becomes AdvancedCalculator, while one without a kind falls back to
    // BusinessCalculator.
    const Case cases[] = {
        {"build a Bussiness Calculator", "BusinessCalculator"},
        {"texas cal", "BusinessCal"},
        {"a scientific calculator with history", "AdvancedCalculator"},
        {"make a calculator", "BusinessCalculator"},
        {"a calendar app", ""}, // " cal" needs its blanks or the end
        // A multi-feature app that also wants a browser is no calculator project; without
        // the browser it still is.
        {"build a browser with a calculator and antivirus", ""},
        {"a Browser with a calculator", ""}, // tested lower-cased
        {"a calculator with an antivirus", "BusinessCalculator"},
    };
    for (const Case& c : cases) {
        const auto folder = ProjectNameSanitizer::calculatorFolderName(QString::fromUtf8(c.prompt));
        // No folder becomes a null QString, which Qt treats as equal to the empty text in the
        // table.
        EXPECT_EQ(folder.value_or(QString()), QString::fromUtf8(c.folder)) << c.prompt;
    }
}

} // namespace
