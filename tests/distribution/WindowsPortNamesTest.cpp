/*
 * Pins how a folder name becomes an identifier and a display name, and how a name is escaped for
 * the formats the port writes. The cases are tables or literal texts that need no project on disk,
 * so a failure points straight at the conversion.
 */
#include "services/distribution/WindowsPortEscaping.h"
#include "services/distribution/WindowsPortNames.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowsPortNames, IdentifierAndDisplayNameOfFolderNames)
{
    struct Case {
        const char* folder;
        const char* id;
        const char* displayName;
    };
    // The two conversions fall back separately: "---" has nothing left for an identifier but is
    // still a display name, while blanks alone are trimmed away and need both defaults.
    const Case cases[] = {
        {"my cool-app 2", "Mycoolapp2", "my cool-app 2"},
        {"über-app", "Überapp", "über-app"},
        {"3d racer", "3dracer", "3d racer"},
        {"---", "DuziveWindows", "---"},
        {"   ", "DuziveWindows", "DUZIVE Windows"},
        {"DUZIVE Windows", "DUZIVEWindows", "DUZIVE Windows"},
        {"  Notes\n", "Notes", "Notes"},
        {"ßig", "SSig", "ßig"},          // the first character upper-cased as text
        {"e\u0301clair", "E\u0301clair", "e\u0301clair"}, // a combining mark stays with its letter
        {"日本 アプリ", "日本アプリ", "日本 アプリ"},
        {"a\"b&c$d", "Abcd", "a\"b&c$d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(WindowsPortNames::sanitizeIdentifier(QString::fromUtf8(c.folder)), QString::fromUtf8(c.id));
        EXPECT_EQ(WindowsPortNames::sanitizeDisplayName(QString::fromUtf8(c.folder)), QString::fromUtf8(c.displayName));
    }
    // Upper-casing the first letter works beyond ASCII and can be undone by toLower for this name.
    EXPECT_EQ(WindowsPortNames::sanitizeIdentifier("überapp").toLower(), QString::fromUtf8("überapp"));
}

TEST(WindowsPortEscaping, EachTargetTakesTheNameAsPlainText)
{
    const QString name = QString::fromUtf8("Tom's \"Q&A\" <$5>\n\tShop ü");
    EXPECT_EQ(WindowsPortEscaping::withoutControls(name), QString::fromUtf8("Tom's \"Q&A\" <$5>Shop ü"));
    EXPECT_EQ(WindowsPortEscaping::xml(name), QString::fromUtf8("Tom&apos;s &quot;Q&amp;A&quot; &lt;$5&gt;Shop ü"));
    // The dollar that escapes a quote is not doubled itself; only the one from the name becomes
    // "$$".
    EXPECT_EQ(WindowsPortEscaping::nsis(name), QString::fromUtf8("Tom's $\\\"Q&A$\\\" <$$5>Shop ü"));
    EXPECT_EQ(WindowsPortEscaping::inno(name), QString::fromUtf8("Tom's Q&A <$5>Shop ü"));
    // JSON can express control characters, so the line break and the tab are kept as escapes here
    // where the other formats drop them.
    EXPECT_EQ(WindowsPortEscaping::json(name), QString::fromUtf8("Tom's \\\"Q&A\\\" <$5>\\n\\tShop ü"));
    EXPECT_EQ(WindowsPortEscaping::json("a\\b\x01"), "a\\\\b\\u0001");

    // Ordinary names pass every target unchanged.
    for (const QString& plain : {QStringLiteral("my cool-app 2"), QString::fromUtf8("über-app")}) {
        EXPECT_EQ(WindowsPortEscaping::xml(plain), plain);
        EXPECT_EQ(WindowsPortEscaping::nsis(plain), plain);
        EXPECT_EQ(WindowsPortEscaping::inno(plain), plain);
        EXPECT_EQ(WindowsPortEscaping::json(plain), plain);
    }
}

} // namespace
